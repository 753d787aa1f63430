/*
 * Pins down which addresses BrowserPage accepts, how it adds a value to a query, and what the
 * cashier and the log get to see when an address is opened. The first two tests call static
 * helpers and need no window. The last one swaps the process-wide URL opener and Qt message
 * handler for recorders and puts both back before it reads the results.
 */
#include "kit/dialogs/ZeltoToast.h"
#include "kit/pages/ZeltoWebViewWidget.h"
#include "shell/BrowserPage.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using shell::BrowserPage;

namespace {

QStringList& browserLog()
{
    // qInstallMessageHandler takes a plain function pointer, which can capture nothing, so the
    // lines are kept in a static list. It outlives a test and has to be cleared before use.
    static QStringList lines;
    return lines;
}

void keepBrowserLog(QtMsgType, const QMessageLogContext&, const QString& message) { browserLog() << message; }

} // namespace

TEST(BrowserPage, TakesOnlyHttpAndHttpsWithAHost)
{
    struct Case {
        const char* address;
        bool taken;
    } cases[] = {
        {"https://bo.example/login", true}, {"http://127.0.0.1:18080/backoffice/", true}, {"HTTPS://bo.example", true},
        {"file:///etc/passwd", false},      {"javascript:alert(1)", false},              {"ftp://bo.example/x", false},
        {"https:///nohost", false},         {"bo.example/login", false},                 {"", false},
        {"null", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrowserPage::checkedAddress(QString::fromUtf8(c.address)).has_value(), c.taken) << c.address;
}

TEST(BrowserPage, ATokenIsPercentEncodedInTheQuery)
{
    // A bare plus would be read as a space by form decoding, so it has to become %2B.
    EXPECT_EQ(BrowserPage::withQueryValue("https://bo.example/login", "accesstoken", "a+b/c=d&e f"),
              QStringLiteral("https://bo.example/login?accesstoken=a%2Bb%2Fc%3Dd%26e%20f"));
    EXPECT_EQ(BrowserPage::withQueryValue("https://bo.example/login?x=1", "accesstoken", "abc"),
              QStringLiteral("https://bo.example/login?x=1&accesstoken=abc"));
}

TEST(BrowserPage, OpensCheckedAddressesAndNeverLogsThem)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QList<QUrl> opened;
    bool browserStarts = true;
    // browserStarts is captured by reference, so setting it to false later makes this same opener
    // report failure.
    kit::ZeltoWebViewWidget::setUrlOpener([&](const QUrl& url) {
        opened << url;
        return browserStarts;
    });
    browserLog().clear();
    const QtMessageHandler previous = qInstallMessageHandler(&keepBrowserLog);

    const QString secret = QStringLiteral("s3cr3t+token");
    const QString address = BrowserPage::withQueryValue("https://bo.example/login", "accesstoken", secret);
    EXPECT_TRUE(BrowserPage::open(&window, address));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), QStringLiteral("https://bo.example/login?accesstoken=s3cr3t%2Btoken"));

    EXPECT_FALSE(BrowserPage::open(&window, QStringLiteral("file:///tmp/x?accesstoken=") + secret));
    browserStarts = false;
    EXPECT_FALSE(BrowserPage::open(&window, address));
    EXPECT_EQ(opened.size(), 2); // the refused address never reached the browser

    qInstallMessageHandler(previous);
    kit::ZeltoWebViewWidget::setUrlOpener({});
    QStringList toasts;
    for (auto* t : window.findChildren<kit::ZeltoToastView*>())
        toasts << t->spec().message;
    // One toast for each failed open, in call order; the successful open adds none.
    EXPECT_EQ(toasts, (QStringList{BrowserPage::kRefusedMessage, BrowserPage::kNoBrowserMessage}));
    // An empty log would let the loop below pass without checking anything.
    EXPECT_FALSE(browserLog().isEmpty());
    // The part of the token before its plus sign reads the same raw and percent-encoded, so one
    // search covers both forms.
    for (const QString& line : browserLog())
        EXPECT_FALSE(line.contains(QStringLiteral("s3cr3t"))) << line.toStdString();
}
