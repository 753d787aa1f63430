// A till whose preference file and its backup were both damaged while it was
// down, started without a network: the cashier logs in offline and sells,
// through the program's own start and the program's own screens. What the
// sale needs of the lost preferences (the store and its ways of payment, the
// cash register, the rights, the configuration, where the local goods are)
// comes back from the copy kept with the offline login. Back online, the
// bill kept offline reaches the back end once.
#include "DamagedFile.h"
#include "OfflineLoginOnScreen.h"
#include "StartedTill.h"

#include "backend/Connectivity.h"
#include "backend/OfflineMode.h"
#include "backendsim/Store.h"
#include "billquery/BillQueryPage.h"
#include "billquery/BillQueryRules.h"
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "localdb/BillDBManager.h"
#include "localdb/DatabaseConfig.h"
#include "login/offline/OfflineDialog.h"
#include "settings/PermissionDto.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"
#include "shell/TillSeams.h"
#include "shell/home/HomeAppBar.h"
#include "shell/home/HomeMenu.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

using settings::SpCustomUtil;
using logintest::waitUntil;

namespace offlinesaleafterdamagetest {

const QString kProfile = QStringLiteral("100001");
const QString kShirt = QStringLiteral("6900000000059"); // 纯棉T恤, 59.00, no promotion

class OfflineSaleAfterDamagedPreferences : public testsupport::StartedTillTest {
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

    // "使用本地缓存商品信息" with its download at the login: offline, the
    // codes are found there.
    static void useLocalGoods()
    {
        core::Json config = core::Json::object();
        config["enableLocalPtype"] = true;
        config["loginSync"] = true;
        ASSERT_TRUE(testsupport::waitFor(SpCustomUtil::putObject(QStringLiteral("database_config") + kProfile, config)));
    }
    // What the network switch file says ("offline" or "online"); the till
    // watches it.
    void setNetwork(const QByteArray& state)
    {
        QFile f(switchDir.filePath(QStringLiteral("network")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(state + '\n');
        f.close();
        if (!net) {
            net = std::make_unique<backend::SwitchFileConnectivity>(f.fileName());
            backend::setConnectivity(net.get());
        }
    }
    // The program started with every screen it wires (the request layer's
    // own dialogs among them: an expired login asks for a new one).
    void openWiredTill()
    {
        openTill();
        ASSERT_FALSE(HasFatalFailure());
        shell::installAppScreens();
    }
    // A shown widget of type W for which `is` holds, once there is one.
    template <class W, class Is>
    W* shown(Is is, int ms = 20000)
    {
        W* found = nullptr;
        waitUntil(
            [&] {
                for (auto* w : window->findChildren<W*>())
                    if (w->isVisible() && is(w))
                        found = w;
                return found != nullptr;
            },
            ms);
        return found;
    }
    static bool says(QWidget* w, const QString& text)
    {
        for (auto* label : w->findChildren<QLabel*>())
            if (label->text() == text)
                return true;
        return false;
    }
    login::OfflineDialog* offlineNotice(login::OfflineDialogType type, int ms = 20000)
    {
        return shown<login::OfflineDialog>(
            [&](login::OfflineDialog* d) { return says(d, login::OfflineDialog::content(type)); }, ms);
    }
    login::LoginPage* loginPage()
    {
        return window ? qobject_cast<login::LoginPage*>(window->navigator()->topPage()) : nullptr;
    }
    // The password login on the login screen shown, through the store choice
    // and the sync, up to the home.
    void logInOnline()
    {
        QPointer<login::LoginPage> page;
        ASSERT_TRUE(waitUntil([&] { return (page = loginPage()) != nullptr; }, 20000));
        page->tab()->passwordItem()->tapped();
        QApplication::processEvents();
        if (page->form()->offLine)
            click(page->offlineSwitch());
        ASSERT_FALSE(page->form()->offLine);
        fill(page->companyEdit(), QStringLiteral("演示超市"));
        fill(page->userEdit(), QStringLiteral("zhangsan"));
        fill(page->pwdEdit(), QStringLiteral("demo123"));
        if (!page->form()->privacyCheck)
            click(page->privacyBox());
        click(page->loginButton());
        login::StoreSelector* selector = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (selector = window->findChild<login::StoreSelector*>()) != nullptr; }))
            << toastTexts().join(u'|').toStdString();
        ASSERT_TRUE(waitUntil([&] { return !selector->cashierFieldText().isEmpty(); }));
        click(selector->saveButton());
        ASSERT_TRUE(waitUntil([&] { return home() && saleScreen(); }, 30000)) << toastTexts().join(u'|').toStdString();
    }
    // "报表" → "销售单据查询" in the menu, then "同步离线单据"; the screen's
    // words afterwards.
    void uploadFromTheMenu()
    {
        click(home()->appBar()->menuButton());
        ASSERT_TRUE(waitUntil([&] { return home()->drawer() != nullptr; }));
        QWidget* entry = home()->drawer()->entryCell(QStringLiteral("销售单据查询"));
        ASSERT_NE(entry, nullptr);
        click(entry);
        QPushButton* upload = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            auto* page = qobject_cast<billquery::BillQueryPage*>(window->navigator()->topPage());
            return page && (upload = page->findChild<QPushButton*>(QStringLiteral("uploadOffline"))) && upload->isVisible();
        })) << toastTexts().join(u'|').toStdString();
        click(upload);
    }
    std::vector<model::GoodsBillDto> offlineBills()
    {
        QSqlDatabase db = localdb::DatabaseHelper::instance().database(kProfile);
        auto kept = localdb::BillDBManager::selectSaleBill(db, kProfile);
        EXPECT_TRUE(kept.ok());
        return kept.ok() ? kept.value() : std::vector<model::GoodsBillDto>{};
    }
    int billsAtTheBackEnd(const std::string& vchcode)
    {
        int n = 0;
        sim().withStore([&](backendsim::Store& s) {
            n = int(s.query("SELECT vchcode FROM sim_bill WHERE vchcode = ?", {vchcode}).size());
        });
        return n;
    }

    QTemporaryDir switchDir;
    std::unique_ptr<backend::SwitchFileConnectivity> net;
};

TEST_F(OfflineSaleAfterDamagedPreferences, TheCashierSellsOfflineAndTheBillIsUploadedOnce)
{
    // A first login online, which downloads the goods; then the till is down
    // while both preference files are damaged and the network goes.
    useLocalGoods();
    startAndLogIn();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(localdb::DatabaseConfig::load().useLocalGoods());
    closeTill();
    SpCustomUtil::close();
    testsupport::damageFile(SpCustomUtil::preferencesPath(), testsupport::Damage::RandomBytes);
    testsupport::damageFile(SpCustomUtil::backupPath(), testsupport::Damage::RandomBytes);
    ASSERT_FALSE(HasFatalFailure());
    setNetwork("offline");
    ASSERT_FALSE(HasFatalFailure());

    openWiredTill();
    ASSERT_FALSE(HasFatalFailure());
    auto* alert = shown<kit::ZeltoPosAlertDialog>(
        [](kit::ZeltoPosAlertDialog* a) { return a->messageLabel()->text() == SpCustomUtil::kDefaultsInUseMessage; });
    ASSERT_NE(alert, nullptr) << toastTexts().join(u'|').toStdString();
    click(alert->submitButton());
    login::OfflineDialog* offer = offlineNotice(login::OfflineDialogType::useOffline);
    ASSERT_NE(offer, nullptr) << "no offer of offline work at the start";
    click(offer->submitButton());
    ASSERT_TRUE(backend::OfflineMode::isOffline());
    const std::size_t sent = sim().requests().size();
    testsupport::logInOffline(loginPage(), QStringLiteral("演示超市"), QStringLiteral("zhangsan"),
                              QStringLiteral("demo123"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] { return home() && saleScreen(); }, 20000)) << toastTexts().join(u'|').toStdString();
    screenshot(QStringLiteral("offline-after-damage-1-home.png"));

    // The home as the last online login left it: the register, the store,
    // the cashier and the right to make bills.
    EXPECT_EQ(home()->appBar()->registerText(), QStringLiteral("收银机:一号收银台"));
    EXPECT_EQ(home()->appBar()->cashierText(), QStringLiteral("收银员:张三"));
    EXPECT_EQ(home()->appBar()->storeText(), QStringLiteral("门店:演示超市一店"));
    const QWidget* refusal = saleScreen()->findChild<QWidget*>(QStringLiteral("noSaleRightText"));
    EXPECT_TRUE(refusal == nullptr || !refusal->isVisible()) << "the sale screen refuses to make bills";

    // The T-shirt, found in the local goods, paid in cash and kept offline.
    scan(kShirt);
    ASSERT_FALSE(HasFatalFailure());
    payCash100();
    ASSERT_FALSE(HasFatalFailure());
    waitForNewBill();
    ASSERT_FALSE(HasFatalFailure());
    login::OfflineDialog* kept = offlineNotice(login::OfflineDialogType::syncBill);
    ASSERT_NE(kept, nullptr) << toastTexts().join(u'|').toStdString();
    screenshot(QStringLiteral("offline-after-damage-2-kept.png"));
    click(kept->submitButton());
    const auto bills = offlineBills();
    ASSERT_EQ(bills.size(), 1u);
    const std::string vchcode = bills[0].vchcode.value_or(QString()).toStdString();
    ASSERT_FALSE(vchcode.empty());
    EXPECT_EQ(core::Decimal::parseOr0(bills[0].currencyBillTotal), core::Decimal(59));
    EXPECT_EQ(bills[0].otypeId, QStringLiteral("300001")) << "the bill names the store";
    EXPECT_EQ(sim().requests().size(), sent) << "nothing sent while offline";

    // The network comes back and the cashier says so.
    setNetwork("online");
    login::OfflineDialog* back = offlineNotice(login::OfflineDialogType::onlineBill);
    ASSERT_NE(back, nullptr);
    click(back->submitButton());
    ASSERT_FALSE(backend::OfflineMode::isOffline());

    // An offline login holds no token: the back end asks for a login, and
    // the bill waits meanwhile.
    uploadFromTheMenu();
    ASSERT_FALSE(HasFatalFailure());
    // The re-login alert: its title, the back end's words, and only its
    // button ends it.
    QWidget* relogin = nullptr;
    waitUntil(
        [&] {
            QWidget* top = window->navigator()->top();
            auto* title = top ? top->findChild<QLabel*>(QStringLiteral("title")) : nullptr;
            if (title && title->property("plainText").toString() == QStringLiteral("重新登录"))
                relogin = top;
            return relogin != nullptr;
        },
        20000);
    ASSERT_NE(relogin, nullptr) << toastTexts().join(u'|').toStdString();
    auto* ok = relogin->findChild<QAbstractButton*>(QStringLiteral("action0"));
    ASSERT_NE(ok, nullptr);
    click(ok);
    EXPECT_EQ(offlineBills().size(), 1u);
    EXPECT_EQ(billsAtTheBackEnd(vchcode), 0);

    // The damaged preferences took the login address with them; the till's
    // own default names the real back end, here the simulator stands in.
    testsupport::waitFor(settings::SpTool::saveLoginCenterUrl(simUrl()));
    logInOnline();
    ASSERT_FALSE(HasFatalFailure());
    const std::size_t uploadsBefore = sim().requestsTo("/sale/shopsale/bill/submitGoodsBillList").size();
    uploadFromTheMenu();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] { return offlineBills().empty(); }, 20000)) << toastTexts().join(u'|').toStdString();
    EXPECT_TRUE(waitUntil([] { return toastTexts().contains(billquery::kUploadDone); }, 5000))
        << toastTexts().join(u'|').toStdString();
    screenshot(QStringLiteral("offline-after-damage-3-uploaded.png"));
    EXPECT_EQ(billsAtTheBackEnd(vchcode), 1);
    // One upload for the one press after the login (the press before it was
    // turned away for want of a login, and booked nothing).
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/submitGoodsBillList").size(), uploadsBefore + 1);
}

// An offline copy kept before the copies carried what a sale reads of the
// preferences (its "settings" empty), the network off at the next start.
// With the preference file intact the offline login sells as the last
// online login left it; with the file and its backup damaged nothing can
// put back the store, the register or the rights: the login says so and
// what to do, and opens no home that would name no register and refuse
// every bill "for want of a right".
class OfflineLoginWithAnOldCopy : public OfflineSaleAfterDamagedPreferences,
                                  public ::testing::WithParamInterface<bool> {
protected:
    // The copy as an earlier version kept it.
    static void forgetWhatTheCopiesKeep()
    {
        QSqlDatabase db = localdb::DatabaseHelper::instance().database(kProfile);
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE login_user SET settings = NULL"))) << q.lastError().text().toStdString();
        ASSERT_GT(q.numRowsAffected(), 0) << "no offline copy was kept";
        localdb::DatabaseHelper::instance().close();
    }
    kit::ZeltoPosAlertDialog* alertSaying(const QString& text, int ms = 20000)
    {
        return shown<kit::ZeltoPosAlertDialog>(
            [&](kit::ZeltoPosAlertDialog* a) { return a->messageLabel()->text() == text; }, ms);
    }
};

TEST_P(OfflineLoginWithAnOldCopy, SellsOnlyWithWhatASaleNeedsAndOtherwiseSaysWhy)
{
    const bool damaged = GetParam();
    startAndLogIn();
    ASSERT_FALSE(HasFatalFailure());
    closeTill();
    forgetWhatTheCopiesKeep();
    ASSERT_FALSE(HasFatalFailure());
    if (damaged) {
        SpCustomUtil::close();
        testsupport::damageFile(SpCustomUtil::preferencesPath(), testsupport::Damage::RandomBytes);
        testsupport::damageFile(SpCustomUtil::backupPath(), testsupport::Damage::RandomBytes);
        ASSERT_FALSE(HasFatalFailure());
    }
    setNetwork("offline");
    ASSERT_FALSE(HasFatalFailure());

    openWiredTill();
    ASSERT_FALSE(HasFatalFailure());
    if (damaged) {
        auto* alert = alertSaying(SpCustomUtil::kDefaultsInUseMessage);
        ASSERT_NE(alert, nullptr) << toastTexts().join(u'|').toStdString();
        click(alert->submitButton());
    }
    login::OfflineDialog* offer = offlineNotice(login::OfflineDialogType::useOffline);
    ASSERT_NE(offer, nullptr) << "no offer of offline work at the start";
    click(offer->submitButton());
    const QPointer<login::LoginPage> page = loginPage();
    ASSERT_TRUE(page);
    testsupport::logInOffline(page, QStringLiteral("演示超市"), QStringLiteral("zhangsan"), QStringLiteral("demo123"));
    ASSERT_FALSE(HasFatalFailure());

    // The login ends on a home or on the refusal, whichever it comes to.
    const QString cannotSell = QString::fromUtf8(login::kOfflineCannotSellMessage);
    kit::ZeltoPosAlertDialog* refused = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (refused = alertSaying(cannotSell, 0)) != nullptr || home() != nullptr; }, 20000))
        << toastTexts().join(u'|').toStdString();
    if (!damaged) {
        EXPECT_EQ(refused, nullptr);
        ASSERT_TRUE(waitUntil([&] { return home() && saleScreen(); }, 20000)) << toastTexts().join(u'|').toStdString();
        EXPECT_EQ(home()->appBar()->registerText(), QStringLiteral("收银机:一号收银台"));
        const QWidget* refusal = saleScreen()->findChild<QWidget*>(QStringLiteral("noSaleRightText"));
        EXPECT_TRUE(refusal == nullptr || !refusal->isVisible()) << "the sale screen refuses to make bills";
        return;
    }
    ASSERT_NE(refused, nullptr) << "a home opened that cannot sell: "
                                << (home() ? home()->appBar()->registerText().toStdString() : std::string());
    screenshot(QStringLiteral("offline-old-copy-refused.png"));
    EXPECT_EQ(home(), nullptr) << "a home opened that cannot sell";
    click(refused->submitButton());
    // The login ends there: still the login screen, offline, and no login
    // saved in its place.
    ASSERT_TRUE(waitUntil([&] { return !page || !page->sequence()->running(); }, 20000));
    EXPECT_EQ(home(), nullptr) << "a home opened after the notice";
    EXPECT_EQ(loginPage(), page.data());
    EXPECT_TRUE(page && page->form()->offLine);
    EXPECT_TRUE(settings::SpTool::getLoginUser().user.value_or(QString()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Preferences, OfflineLoginWithAnOldCopy, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "DamagedWithTheirBackup" : "Intact");
                         });

} // namespace offlinesaleafterdamagetest
