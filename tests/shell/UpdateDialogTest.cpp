/*
 * Follows the update offer from a version record to the dialogs, toasts and browser address it
 * leads to. check() hands a record straight to VersionCheck::checkVersion, while serve() writes
 * one into the simulator for the checks that fetch it. Offers and notices are read from the top of
 * the window's navigator, so a test closes one before it looks for the next. The application
 * version, the update UI and the URL opener are process-wide: SetUp replaces them, and TearDown
 * restores or clears them once open dialogs are gone.
 */
#include "LoginSimFixture.h"
#include "TestSupport.h"

#include "backend/VersionCheck.h"
#include "backendsim/Store.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/ZeltoWebViewWidget.h"
#include "kit/theme/PlatformUtil.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "settings/SpTool.h"
#include "shell/StartUp.h"
#include "shell/settings/NormalSettingPage.h"
#include "shell/settings/SettingsContent.h"
#include "shell/settings/SystemConfigPage.h"
#include "shell/settings/VersionSettings.h"
#include "shell/update/HtmlText.h"
#include "shell/update/UpdateDialogs.h"

#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

using backend::UpdateOutcome;
using backend::VersionCheck;

TEST(HtmlText, OnlyTopLevelBreaksBreakTheLine)
{
    // A br counts when no text element encloses it: inside a paragraph "a", br, "b" becomes "ab",
    // while the bare breaks between 一, 二 and 三 give three lines. A closing paragraph adds no line
    // of its own, so a br between two paragraphs yields exactly one newline. Entities come out as
    // plain characters and an image leaves nothing.
    struct Case {
        const char* html;
        const char* text;
    } cases[] = {
        {"<p>修复</p><br><p>新增</p>", "修复\n新增"},
        {"<p>a<br>b</p>", "ab"},
        {"一<br/>二<br />三", "一\n二\n三"},
        {"<html><body><b>x</b> &amp; <i>y&lt;z</i></body></html>", "x & y<z"},
        {"<div><p>deep <span>text</span></p></div><img src=a.png>tail", "deep texttail"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::HtmlText::plainText(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
}

namespace {

// A shown till window over the simulator, the update offer installed, the
// local version 1.2.0 and the system browser replaced by a recorder.
class UpdateWindow : public logintest::SimTest {
protected:
    kit::MainWindow window;
    QWidget* home = new QWidget;
    QStringList opened;
    // Read while the fixture is constructed, before SetUp sets 1.2.0, so that TearDown can put the
    // old value back.
    QString previousVersion = QCoreApplication::applicationVersion();
    // A check still waiting when its test ends is finished by TearDown: what
    // it sets then must still be there.
    bool forcedDone = false;
    std::vector<QCoro::Task<void>> tasks;

    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        // The version the records are measured against: 2.0.1 is newer and 1.2.0 equal, a minimum
        // of 1.5 forces the update and one of 1.0.0 leaves it optional.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.0"));
        shell::installUpdateUi();
        // Returning true reports the page as opened, so the caller goes on as if a browser had
        // started.
        kit::ZeltoWebViewWidget::setUrlOpener([this](const QUrl& url) {
            opened << url.toString(QUrl::FullyEncoded);
            return true;
        });
        kit::ZeltoScreenUtil::resetForTests();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        window.navigator()->push(home);
        window.resize(1920, 1080);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // Popping an open offer ends the check that waits on it. The loop stops at home, or when
        // pop refuses, so it cannot spin forever.
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        // Lets the ended checks resume and write their results before the opener, the UI and the
        // fixture go.
        settle();
        kit::ZeltoWebViewWidget::setUrlOpener({});
        backend::VersionCheck::setUi(nullptr);
        QCoreApplication::setApplicationVersion(previousVersion);
        SimTest::TearDown();
    }
    static void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    // Builds a record whose middle field, 2.0.1, is the offered version and whose third field is
    // the HTML of the notes. With `forced` left false, the minimum version alone decides whether
    // the offer can be declined.
    static core::VersionInfo record(const char* updateUrl, const char* minVersion, bool forced = false)
    {
        core::VersionInfo v;
        v.updateUrl = QString::fromUtf8(updateUrl);
        v.fullVersionAndroid = QStringLiteral("a|2.0.1|<p>x</p>#");
        v.minVersion = QString::fromUtf8(minVersion);
        v.forceUpdateAndroid = forced;
        return v;
    }
    // Starts the login's or the button's check; `done` turns true when it has ended.
    void check(const core::VersionInfo& v, bool silent, bool* done)
    {
        // The lambda captures nothing: the coroutine can outlive this temporary closure, whose
        // captures would then be gone, while parameters are copied into the coroutine's frame. Of
        // `done` only the pointer is copied, so the variable behind it must live until the check
        // ends.
        tasks.push_back([](QWidget* context, core::VersionInfo v, bool silent, bool* done) -> QCoro::Task<void> {
            co_await VersionCheck::checkVersion(context, v, silent);
            *done = true;
        }(home, v, silent, done));
        settle();
    }
    shell::UpdateDialog* offer() const { return qobject_cast<shell::UpdateDialog*>(window.navigator()->top()); }
    void tap(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
    void pressBack()
    {
        QTest::keyClick(window.navigator()->top(), Qt::Key_Escape);
        settle();
    }
    void tapBeside()
    {
        QTest::mouseClick(window.navigator()->top()->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
        settle();
    }
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }
    // Replaces the version record of company 100001 in the simulator, which the next
    // runUpdateCheck reads. The text null stands for a company without a record.
    void serve(const std::string& versionJson)
    {
        sim().withStore([&](backendsim::Store& s) {
            s.run("UPDATE company SET version_info = ? WHERE profile_id = '100001'", {backendsim::Json(versionJson)});
        });
    }
};

} // namespace

TEST_F(UpdateWindow, AForcedOfferCannotBeClosedAndTheLoginWaitsForIt)
{
    bool& done = forcedDone;
    // The force flag is false here; the minimum of 1.5 above the local 1.2.0 is what forces the
    // offer and takes away its cancel button.
    check(record("https://dl.example/till", "1.5"), true, &done);
    ASSERT_NE(offer(), nullptr);
    EXPECT_TRUE(offer()->forceUpdate());
    EXPECT_EQ(offer()->cancelButton(), nullptr);
    EXPECT_EQ(offer()->updateButton()->caption(), QStringLiteral(" 立即更新 "));
    EXPECT_EQ(offer()->notes()->text(), QStringLiteral("x"));
    pressBack();
    tapBeside();
    EXPECT_NE(offer(), nullptr);
    EXPECT_FALSE(done);
}

TEST_F(UpdateWindow, AnOptionalOfferClosesByCancelOrTheBackKey)
{
    for (int viaBack = 0; viaBack < 2; ++viaBack) {
        bool done = false;
        check(record("https://dl.example/till", "1.0.0"), false, &done);
        ASSERT_NE(offer(), nullptr);
        ASSERT_NE(offer()->cancelButton(), nullptr);
        tapBeside();
        ASSERT_NE(offer(), nullptr); // a tap beside never closes it
        if (viaBack)
            pressBack();
        else
            tap(offer()->cancelButton());
        EXPECT_EQ(offer(), nullptr) << viaBack;
        EXPECT_TRUE(done) << viaBack;
    }
}

TEST_F(UpdateWindow, UpdatingOpensOnlyAnHttpsInstallerInTheBrowser)
{
    bool done = false;
    check(record("https://dl.example/till", "1.5"), true, &done);
    tap(offer()->updateButton());
    // The address is the record's URL, an underscore, the version and the installer's ending:
    // till, _2.0.1, .exe.
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://dl.example/till_2.0.1.exe")});
    EXPECT_NE(offer(), nullptr); // the offer stays under the browser

    window.navigator()->pop();
    settle();
    // Refused in turn for plain http, for a local file and for https without a host.
    for (const char* address : {"http://dl.example/till", "file:///tmp/till", "https:///till"}) {
        opened.clear();
        check(record(address, "1.5"), true, &done);
        ASSERT_NE(offer(), nullptr) << address;
        tap(offer()->updateButton());
        EXPECT_TRUE(opened.isEmpty()) << address;
        EXPECT_TRUE(toasts().contains(shell::kUnsafeUpdateMessage)) << address;
        window.navigator()->pop();
        settle();
    }
}

TEST_F(UpdateWindow, NoUpdateDueIsSaidOnlyAfterARecordCame)
{
    std::optional<backend::UpdateCheck> result;
    // Runs the check until it ends, or until the offer it shows is open.
    auto run = [&] {
        // Cleared first, or the wait below would end at once on the previous check's result.
        result.reset();
        tasks.push_back([](QWidget* context, std::optional<backend::UpdateCheck>* out) -> QCoro::Task<void> {
            *out = co_await shell::runUpdateCheck(context);
        }(home, &result));
        // Waits for either sign: an offer keeps its check unfinished until it closes, while the
        // newest-version notice lets the check end with the notice still open.
        logintest::waitUntil([&] { return result.has_value() || offer() != nullptr; });
        settle();
        return result;
    };
    auto newest = [this] { return qobject_cast<shell::NewestVersionDialog*>(window.navigator()->top()); };

    serve(R"({"updateUrl":"https://dl.example/till","fullVersionAndroid":"a|1.2.0|n#","minVersion":"1.0.0"})");
    auto r = run();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome, UpdateOutcome::UpToDate);
    ASSERT_NE(newest(), nullptr);
    EXPECT_EQ(newest()->findChild<QLabel*>(QStringLiteral("newestVersionText"))->text(),
              QStringLiteral("当前已是最新版本，无需更新"));
    window.navigator()->pop();
    settle();

    // Without a record nothing can be said about versions, so the outcome is NotRun with a toast
    // instead of the up-to-date notice.
    serve("null");
    r = run();
    EXPECT_EQ(r->outcome, UpdateOutcome::NotRun);
    EXPECT_EQ(newest(), nullptr);
    EXPECT_TRUE(toasts().contains(shell::kCheckNotRunMessage));

    serve(R"({"updateUrl":"https://dl.example/till","fullVersionAndroid":"a|2.0.1|n#","minVersion":"1.0.0"})");
    r = run();
    // The offer is open: the check ends when it closes, with no other message.
    EXPECT_FALSE(r.has_value());
    ASSERT_NE(offer(), nullptr);
    tap(offer()->cancelButton());
    // `r` is the copy taken while the offer was open; `result` is what the coroutine filled in
    // after the cancel.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, UpdateOutcome::Offered);
    EXPECT_EQ(newest(), nullptr);
}

// The general tab's version card, as start-up installs it: the local version
// in its title, the red dot while the stored record names a newer version,
// and "检查更新" running the cashier's check.
TEST_F(UpdateWindow, TheVersionCardOfTheGeneralTab)
{
    shell::installAppScreens();
    for (auto slot : {shell::GeneralSettingCard::localGoods, shell::GeneralSettingCard::voice,
                      shell::GeneralSettingCard::barcodeScale, shell::GeneralSettingCard::scale,
                      shell::GeneralSettingCard::version})
        EXPECT_TRUE(shell::generalSettingCard(slot)) << int(slot);

    const struct {
        const char* stored; // the version record kept from an earlier check
        bool dot;
    } cases[] = {{nullptr, false}, {"a|2.0.1|n#", true}, {"a|1.2.0|n#", false}};
    // The case with nothing stored has to run first, since a saved record stays for the rounds
    // after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none stored");
        if (c.stored) {
            core::VersionInfo stored = record("https://dl.example/till", "1.0.0");
            stored.fullVersionAndroid = QString::fromLatin1(c.stored);
            ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveVersionInfo(stored)));
        }
        shell::NormalSettingPage tab(std::nullopt, {});
        auto* card = tab.findChild<shell::VersionSettingCard*>();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->titleText(), QStringLiteral("系统检查更新(当前版本 V1.2.0)"));
        EXPECT_EQ(card->newVersionDot() != nullptr, c.dot);
    }

    // The back end offers nothing newer: "no update due"; the dot stays as it was.
    serve(R"({"updateUrl":"https://dl.example/till","fullVersionAndroid":"a|1.2.0|n#","minVersion":"1.0.0"})");
    // The stored record is newer than the served one, so the dot is there before the check, yet
    // the check itself finds nothing due.
    core::VersionInfo stored = record("https://dl.example/till", "1.0.0");
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveVersionInfo(stored))); // names 2.0.1
    // On the settings screen, as the cashier reaches it.
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::savePermission(core::Json{{"shopsalesettingedit", true}})));
    auto* screen = new shell::SystemConfigPage;
    window.navigator()->push(screen);
    screen->ensureBuilt();
    settle();
    auto* card = screen->findChild<shell::VersionSettingCard*>();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->newVersionDot(), nullptr);
    for (QWidget* w = card; w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            scroll->ensureWidgetVisible(card);
            break;
        }
    settle();
    EXPECT_TRUE(window.grab().save(QDir(testsupport::artefactDir()).filePath(QStringLiteral("settings-general-1920x1080.png"))));
    QTest::mouseClick(card->checkButton(), Qt::LeftButton);
    ASSERT_TRUE(logintest::waitUntil(
        [&] { return qobject_cast<shell::NewestVersionDialog*>(window.navigator()->top()) != nullptr; }));
    // The check does not refresh the card on screen: its dot remains although the stored record
    // now names 1.2.0, which is not newer.
    EXPECT_NE(card->newVersionDot(), nullptr);
    EXPECT_FALSE(VersionCheck::haveNewVersion()); // the fresh record was stored
}
