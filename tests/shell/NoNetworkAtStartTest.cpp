// A till logged in before, started while the network switch file already
// says "offline": no change of the network ever comes, yet the cashier is
// offered offline work before the saved login goes out, through the
// program's own start.
#include "OfflineLoginOnScreen.h"
#include "StartedTill.h"

#include "backend/Connectivity.h"
#include "backend/OfflineMode.h"
#include "login/offline/OfflineDialog.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

namespace nonetworkatstarttest {

class NoNetworkAtStart : public testsupport::StartedTillTest {
protected:
    void SetUp() override
    {
        StartedTillTest::SetUp();
        ASSERT_TRUE(switchDir.isValid());
    }
    void TearDown() override
    {
        closeTill();
        backend::ConnectTool::removeConnectListen();
        backend::setConnectivity(nullptr);
        net.reset();
        StartedTillTest::TearDown();
    }
    // The program ended and started again with the switch file saying
    // `content`: a new process reads it afresh and starts online.
    void restartWithSwitch(const QByteArray& content)
    {
        closeTill();
        backend::setConnectivity(nullptr);
        net.reset();
        QFile f(switchDir.filePath(QStringLiteral("network")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        backend::OfflineMode::setOffline(false);
        net = std::make_unique<backend::SwitchFileConnectivity>(f.fileName());
        backend::setConnectivity(net.get());
        openTill();
    }
    // The shown "无网络连接，是否使用离线收银" dialogs.
    QList<login::OfflineDialog*> offlineOffers() const
    {
        QList<login::OfflineDialog*> out;
        for (auto* d : window->findChildren<login::OfflineDialog*>())
            if (d->isVisible() && d->cancelButton())
                out << d;
        return out;
    }
    std::size_t loginCalls() { return sim().requestsTo("/sale/shopsale/systemConfig/getModelSwitchAndVersion").size(); }

    QTemporaryDir switchDir;
    std::unique_ptr<backend::SwitchFileConnectivity> net;
};

TEST_F(NoNetworkAtStart, TheSavedLoginWaitsForTheCashiersAnswer)
{
    startAndLogIn();
    ASSERT_FALSE(HasFatalFailure());

    // "取消": the saved login goes on, online, and the home screen does not
    // ask again about the same loss.
    restartWithSwitch("offline\n");
    ASSERT_FALSE(HasFatalFailure());
    std::size_t calls = loginCalls();
    ASSERT_TRUE(logintest::waitUntil([&] { return offlineOffers().size() == 1; }, 20000))
        << "no offer of offline work at the start";
    QPointer<login::OfflineDialog> offer = offlineOffers().front();
    EXPECT_EQ(loginCalls(), calls) << "the saved login waits for the answer";
    EXPECT_EQ(home(), nullptr);
    click(offer->cancelButton());
    ASSERT_TRUE(logintest::waitUntil([&] { return home() && saleScreen(); }, 20000)) << toastTexts().join(u'|').toStdString();
    EXPECT_GT(loginCalls(), calls);
    EXPECT_FALSE(backend::OfflineMode::isOffline());
    EXPECT_TRUE(offlineOffers().isEmpty());

    // "确定": the offline switch is on and nothing goes out; the remembered
    // account logs in offline.
    restartWithSwitch("offline\n");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(logintest::waitUntil([&] { return offlineOffers().size() == 1; }, 20000))
        << "no offer of offline work at the start";
    offer = offlineOffers().front();
    const std::size_t sent = sim().requests().size();
    click(offer->submitButton());
    QPointer<login::LoginPage> page = qobject_cast<login::LoginPage*>(window->navigator()->topPage());
    ASSERT_TRUE(page);
    EXPECT_TRUE(backend::OfflineMode::isOffline());
    EXPECT_TRUE(page->form()->offLine) << "the switch shows it";
    EXPECT_EQ(page->form()->pwd, QStringLiteral("demo123")) << "the remembered account is in the fields";
    testsupport::logInOffline(page, QStringLiteral("演示超市"), QStringLiteral("zhangsan"), QStringLiteral("demo123"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(logintest::waitUntil([&] { return home() != nullptr; }, 20000)) << toastTexts().join(u'|').toStdString();
    EXPECT_TRUE(offlineOffers().isEmpty()) << "offline already: nothing more to offer";
    EXPECT_EQ(sim().requests().size(), sent) << "nothing sent: no online login, no goods download";
}

} // namespace nonetworkatstarttest
