// The home menu's screens and what their business classes ask of the till,
// answered by the real implementers as the home wires them: every entry of
// the drawer opens its screen, the cash box books and opens the drawer, a
// failed call is told over its screen and an expired login ends on the login
// screen, the handover ends on the login screen, the bill query opens the
// member and reprints on the till's printer, a recharge sets the missing
// payment password and tells the sale screens, a points exchange of goods
// sends its goods bill, the manual sync runs the data sync dialog, the update
// button shows the offer, the settings screen shows the till's cards and
// tabs, and the requisition screen picks among a code's goods and tells its
// save.
#include "EscPosDecoder.h"
#include "RecordingDisplay.h"
#include "SentRequests.h"
#include "TestSupport.h"
#include "TillWiring.h"

#include "backend/HttpInterceptor.h"
#include "backend/VersionCheck.h"
#include "backendsim/Store.h"
#include "billquery/BillDetailPane.h"
#include "billquery/BillList.h"
#include "billquery/BillQueryPage.h"
#include "checkout/CashBoxDialog.h"
#include "checkout/MemberPaymentPage.h"
#include "checkout/PaymentPanel.h"
#include "checkout/SettlementKeypad.h"
#include "checkout/ShiftChangesPage.h"
#include "checkout/ShiftViews.h"
#include "checkout/StoredValueCheck.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/KitRequestUi.h"
#include "kit/widgets/ZeltoButton.h"
#include "goods/PtypeModel.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/GoodsDownload.h"
#include "localdb/PtypeDbManager.h"
#include "login/LoginPage.h"
#include "login/sync/InfoSyncRun.h"
#include "member/CreditsExchangePage.h"
#include "member/VipRechargePage.h"
#include "member/VipSearchDialogs.h"
#include "sale/SaleEventBus.h"
#include "settings/PermissionDto.h"
#include "settings/PreferenceKeys.h"
#include "shell/home/HomeAppBar.h"
#include "shell/StartUp.h"
#include "shell/display/ScreenSettingPage.h"
#include "shell/receipt/ReceiptStylePage.h"
#include "shell/settings/PrintSettings.h"
#include "shell/settings/SystemConfigPage.h"
#include "shell/sync/SyncInfoDialog.h"
#include "shell/update/UpdateDialogs.h"
#include "sale/ScanTool.h"
#include "transfer/TenderBillPage.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace tillwiring;

namespace {

// The texts of a page that are not in the kit's look: shown in the widgets'
// default size, or a picture drawn as a text glyph (an arrow, a person: the
// kit draws those from its icon font, and the system's fonts may show an
// empty box instead).
QString unstyledTexts(const QWidget* page)
{
    const int plainSize = QFontInfo(QApplication::font()).pixelSize();
    QStringList out;
    const auto check = [&](const QWidget* w, const QString& text) {
        if (!w->isVisible() || text.trimmed().isEmpty())
            return;
        if (QFontInfo(w->font()).pixelSize() <= plainSize)
            out << QStringLiteral("\"%1\" in the default size").arg(text);
        for (const char32_t c : text.toUcs4())
            if ((c >= 0x2190 && c <= 0x2BFF) || c >= 0x1F000) {
                out << QStringLiteral("\"%1\" drawn as a glyph").arg(text);
                break;
            }
    };
    for (const QLabel* label : page->findChildren<QLabel*>())
        check(label, label->text());
    for (const QAbstractButton* button : page->findChildren<QAbstractButton*>())
        check(button, button->text());
    return out.join(QStringLiteral(", "));
}

class MenuInterfacesTest : public TillWiringTest {
protected:
    void SetUp() override
    {
        TillWiringTest::SetUp();
        // Every right of the menu.
        core::Json all = core::Json::object();
        const core::Json rights = settings::PermissionDto{}.toJson();
        for (const auto& key : rights.items())
            all[key.key()] = true;
        // Read but never written back by the record: a stored map without it
        // refuses the exchange.
        all["recordsheetSaleChangeBillcreate"] = true;
        grant(all);
        ASSERT_TRUE(printerDir.isValid());
        sinkPath = printerDir.filePath(QStringLiteral("printer.bin"));
        ASSERT_TRUE(testsupport::waitFor(settings::prefs::save(settings::keys::printerFileSink, sinkPath)));
        login::InfoSyncRun::setDefaultCloseDelayMsForTests(10);
        frame = openHome();
    }
    void TearDown() override
    {
        login::InfoSyncRun::setDefaultCloseDelayMsForTests(3000);
        TillWiringTest::TearDown();
    }

    // The drawer from the app bar's menu icon, and a tap on the entry.
    void tapMenuEntry(const QString& title)
    {
        tap(frame->appBar()->menuButton());
        ASSERT_NE(frame->drawer(), nullptr);
        QWidget* cell = frame->drawer()->entryCell(title);
        ASSERT_NE(cell, nullptr) << title.toStdString();
        tap(cell);
    }
    // The newest shown widget whose class is `className` (or derives from it).
    QWidget* shownOf(const char* className) const
    {
        const auto all = window->findChildren<QWidget*>();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)->isVisible() && (*it)->inherits(className))
                return *it;
        return nullptr;
    }
    void backToHome()
    {
        while (window->navigator()->top() != frame && window->navigator()->depth() > 1 && window->navigator()->pop()) {
        }
        settle();
    }
    // The question on screen answered with its action `index`.
    void answer(const QString& content, int index)
    {
        kit::CustomDialog* question = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (question = shown<kit::CustomDialog>()) != nullptr; }));
        EXPECT_TRUE(question->descLabel()->text().contains(content)) << question->descLabel()->text().toStdString();
        tap(question->actions().at(std::size_t(index)));
    }
    // The member search of a menu entry answered with a phone.
    void searchMember(const QString& phone)
    {
        auto* dialog = waitFor<member::SearchVipDialog>();
        ASSERT_NE(dialog, nullptr);
        dialog->phoneField()->setText(phone);
        QTest::keyClick(dialog->phoneField(), Qt::Key_Return);
        settle();
    }
    // The store's goods downloaded into the local database and switched on,
    // as a login's sync leaves them.
    void useLocalGoods()
    {
        localdb::DatabaseConfig config = localdb::DatabaseConfig::load();
        config.enableLocalPtype = true;
        ASSERT_TRUE(testsupport::waitFor(config.save()));
        const auto downloaded = testsupport::waitFor(localdb::GoodsDownload::startSync({}, {}));
        ASSERT_TRUE(downloaded.ok()) << downloaded.error.toStdString();
        ASSERT_TRUE(goods::PtypeModel::useLocal());
    }
    // The local stock of goods in the store's warehouse.
    static double localStock(const QString& ptypeId)
    {
        const auto g = localdb::PtypeDbManager::currentGeneration();
        if (!g)
            return -1;
        QSqlQuery q(g->db);
        q.prepare(QStringLiteral("SELECT qty FROM \"%1\" WHERE ptype_id = ? AND ktype_id = ?").arg(g->table(localdb::GoodsTable::Stock)));
        q.addBindValue(ptypeId);
        q.addBindValue(QStringLiteral("600001"));
        return q.exec() && q.next() ? q.value(0).toDouble() : -1;
    }
    testsupport::VirtualPaper printed() const
    {
        QFile f(sinkPath);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return testsupport::decodeEscPos(f.readAll());
    }

    QTemporaryDir printerDir;
    QString sinkPath;
    shell::HomeFrame* frame = nullptr;
};

} // namespace

TEST_F(MenuInterfacesTest, EveryMenuEntryOpensItsScreen)
{
    struct Entry {
        const char* title;
        const char* screen; // the class of what shows first
    };
    const Entry entries[] = {
        {"打开钱箱", "checkout::CashBoxDialog"},
        {"退货单", "sale::SaleBillToSaleBackBillDialog"},
        {"换货单", "sale::SaleBillToSaleBackBillDialog"},
        {"全渠道订单", "channel::BillChannelOrdersQuery"},
        {"库存查询", "stock::InventoryQuery"},
        {"要货申请", "transfer::TenderBillPage"},
        {"调货管理", "transfer::TenderManagePages"},
        {"要货管理", "transfer::TransferRequestManagePage"},
        {"库存调拨", "transfer::TenderBillPage"},
        {"新增商品", "goods::AddGoodsPage"},
        {"库存盘点", "stock::StockCheckRecord"},
        {"新增会员", "member::VipAddPage"},
        // The member entries search for the member first.
        {"积分兑换", "member::SearchVipDialog"},
        {"会员储值", "member::SearchVipDialog"},
        {"会员储值记录", "member::recharge::RechargeRecordPage"},
        {"销售单据查询", "billquery::BillQueryPage"},
        {"系统配置", "shell::SystemConfigPage"},
        {"打印模版配置", "shell::ReceiptStylePage"},
        {"交接班", "checkout::ShiftChangesPage"},
        {"快捷键设置", "shell::HotkeyManagerPage"},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.title);
        tapMenuEntry(QString::fromUtf8(e.title));
        EXPECT_TRUE(waitUntil([&] { return shownOf(e.screen) != nullptr; }))
            << toasts().join(u'|').toStdString() << " top: " << top()->metaObject()->className();
        backToHome();
    }
}

// "存入" books the amount on the back end and opens the drawer of the till's
// printer.
TEST_F(MenuInterfacesTest, TheCashBoxBooksTheMoneyAndOpensTheDrawer)
{
    tapMenuEntry(QStringLiteral("打开钱箱"));
    auto* dialog = waitFor<checkout::CashBoxDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->field()->setFocus();
    QTest::keyClicks(dialog->field(), QStringLiteral("20"));
    tap(dialog->depositButton());
    ASSERT_TRUE(waitUntil([&] { return sim().requestsTo("/sale/shopsale/cashbox/insertPayment").size() == 1; }));
    EXPECT_EQ(testsupport::requestTo(sim(), "/sale/shopsale/cashbox/insertPayment", 0).json()["amount"], 20);
    ASSERT_TRUE(waitUntil([&] {
        const auto paper = printed();
        return std::any_of(paper.lines.begin(), paper.lines.end(),
                           [](const auto& l) { return l.kind == testsupport::PaperLine::Kind::drawer; });
    }));
}

// The request layer's screens as the program installs them: a failed call of
// a screen is told in a toast over it and leaves it open; a call refused for
// an expired login asks for a new one and ends on the login screen alone.
TEST_F(MenuInterfacesTest, AFailedCallIsToldAndAnExpiredLoginEndsOnTheLoginScreen)
{
    login::LoginPage::setShowPrivacyNotice(false);
    const std::shared_ptr<void> restore(nullptr, [](void*) { login::LoginPage::setShowPrivacyNotice(true); });
    const std::string path = "/sale/shopsale/cashbox/insertPayment";

    tapMenuEntry(QStringLiteral("打开钱箱"));
    auto* dialog = waitFor<checkout::CashBoxDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->field()->setFocus();
    QTest::keyClicks(dialog->field(), QStringLiteral("20"));
    backendsim::Fault gone;
    gone.status = 404;
    gone.body = "no such route";
    gone.times = 1;
    sim().setFault(path, gone);
    tap(dialog->depositButton());
    EXPECT_TRUE(waitUntil([&] {
        return toasts().contains(QString::fromUtf8(backend::kNotFoundMessage) + QStringLiteral("no such route"));
    })) << toasts().join(u'|').toStdString();
    EXPECT_EQ(shown<checkout::CashBoxDialog>(), dialog) << "the screen stays as it was";

    sim().revokeTokens();
    tap(dialog->depositButton());
    QWidget* ask = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        ask = top();
        auto* title = ask ? ask->findChild<QLabel*>(QStringLiteral("title")) : nullptr;
        return title && title->property("plainText").toString() == QStringLiteral("重新登录");
    })) << top()->metaObject()->className();
    tap(ask->findChild<QAbstractButton*>(QStringLiteral("action0")));
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<login::LoginPage*>(top()) != nullptr; }));
    EXPECT_EQ(window->navigator()->depth(), 1);
}

// After the handover every way out ends on the login screen.
TEST_F(MenuInterfacesTest, TheHandoverEndsOnTheLoginScreen)
{
    login::LoginPage::setShowPrivacyNotice(false);
    const std::shared_ptr<void> restore(nullptr, [](void*) { login::LoginPage::setShowPrivacyNotice(true); });
    tapMenuEntry(QStringLiteral("交接班"));
    checkout::ShiftChangesPage* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = qobject_cast<checkout::ShiftChangesPage*>(top())) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return page->handover().loaded(); }));
    tap(page->handOverButton());
    auto* done = waitFor<checkout::LoginOutDialog>();
    ASSERT_NE(done, nullptr);
    tap(done->exitButton());
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<login::LoginPage*>(top()) != nullptr; }));
    EXPECT_EQ(window->navigator()->depth(), 1);
}

// The bill query's member row opens the member's detail page, and the
// reprint prints on the till's printer.
TEST_F(MenuInterfacesTest, TheBillQueryOpensTheMemberAndReprints)
{
    tapMenuEntry(QStringLiteral("销售单据查询"));
    billquery::BillQueryPage* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = qobject_cast<billquery::BillQueryPage*>(top())) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return !page->list()->isLoading() && !page->rows().empty(); }));
    int sale = -1;
    for (size_t i = 0; i < page->rows().size(); ++i)
        if (page->rows()[i].vchcode == QStringLiteral("870002"))
            sale = int(i);
    ASSERT_GE(sale, 0);
    page->list()->tapRow(sale);
    ASSERT_TRUE(waitUntil([&] { return page->detail().shownVchcode() == QStringLiteral("870002") && !page->detail().isLoading(); }));
    settle();

    tap(page->pane()->findChild<QWidget*>(QStringLiteral("memberRow")));
    member::VipDetailPage* detail = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (detail = qobject_cast<member::VipDetailPage*>(top())) != nullptr; }));
    window->navigator()->pop();
    settle();

    tap(page->pane()->findChild<QPushButton*>(QStringLiteral("reprint")));
    answer(QStringLiteral("确认补打小票？"), 1);
    EXPECT_TRUE(waitUntil([&] { return !printed().lines.empty(); }, 15000)) << toasts().join(u'|').toStdString();
}

// A recharge for a member without a payment password: the password is set
// in the stored-value dialog before the money is taken; once recorded the
// gift goods leave the local stock and the sale screens hear "updateVip".
// The customer display follows the recharge page from its start to its end;
// the recharge page and its payment page are in the kit's look.
TEST_F(MenuInterfacesTest, ARechargeSetsTheMissingPasswordAndTellsTheSaleScreens)
{
    testsupport::ScopedRecordingDisplay display;
    useLocalGoods();
    ASSERT_FALSE(HasFatalFailure());
    const double water = localStock(QStringLiteral("500003"));
    ASSERT_GT(water, 0);
    int memberUpdates = 0;
    sale::SaleEventBus::listen(sale::SaleEvents::updateVip, frame, [&] { ++memberUpdates; });
    tapMenuEntry(QStringLiteral("会员储值"));
    searchMember(QStringLiteral("13800000002")); // 李强: no payment password yet
    member::recharge::VipRechargePage* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = qobject_cast<member::recharge::VipRechargePage*>(top())) != nullptr; }));
    // The gear of 200 gives a bottle of water.
    ASSERT_TRUE(waitUntil([&] { return page->gearList()->count() >= 2; }));
    QListWidget* gears = page->gearList();
    QListWidgetItem* gear200 = nullptr;
    for (int i = 0; i < gears->count() && !gear200; ++i)
        if (gears->item(i)->text().contains(QStringLiteral("200")))
            gear200 = gears->item(i);
    ASSERT_NE(gear200, nullptr);
    QTest::mouseClick(gears->viewport(), Qt::LeftButton, {}, gears->visualItemRect(gear200).center());
    settle();
    ASSERT_EQ(page->amountField()->text(), QStringLiteral("200"));
    EXPECT_EQ(display->sent("showRecharge").size(), 1u);
    ASSERT_FALSE(display->sent("changeRechargeStrategyList").empty());
    EXPECT_GE(display->sent("changeRechargeStrategyList").back()["list"].size(), 2u);
    ASSERT_FALSE(display->sent("changeRechargeInfo").empty());
    EXPECT_EQ(display->sent("changeRechargeInfo").back()["rechargeAmount"], "200");
    window->grab().save(QDir(testsupport::artefactDir()).filePath(QStringLiteral("member-recharge-1920x1080.png")));
    EXPECT_EQ(unstyledTexts(page).toStdString(), "") << "the recharge page";
    QPushButton* confirm = nullptr;
    for (auto* b : page->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("确认充值"))
            confirm = b;
    tap(confirm);

    checkout::MemberPaymentPage* payment = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (payment = qobject_cast<checkout::MemberPaymentPage*>(top())) != nullptr; }));
    payment->ensureBuilt();
    settle();
    window->grab().save(QDir(testsupport::artefactDir()).filePath(QStringLiteral("member-recharge-payment-1920x1080.png")));
    EXPECT_EQ(unstyledTexts(payment).toStdString(), "") << "the recharge's payment page";
    // Cash (the store's first payment way) carries the amount due: the
    // keypad's "确定".
    tap(payment->panel()->wayButton(0));
    tap(payment->panel()->keypad()->key(QStringLiteral("确定")));
    auto* password = waitFor<checkout::StorePayDialog>();
    ASSERT_NE(password, nullptr) << "the missing password is asked for before the money is taken";
    password->firstField()->setFocus();
    QTest::keyClicks(password->firstField(), QStringLiteral("123456"));
    QTest::keyClick(password->firstField(), Qt::Key_Return);
    QTest::keyClicks(password->secondField(), QStringLiteral("123456"));
    QTest::keyClick(password->secondField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return sim().requestsTo("/sale/member/vipRecharge/recharge").size() == 1; }))
        << toasts().join(u'|').toStdString() << " top: " << top()->metaObject()->className();
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/baseInfo/updateVipPassword").size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return memberUpdates == 1; }));
    EXPECT_EQ(localStock(QStringLiteral("500003")), water - 1);
    backToHome();
    EXPECT_TRUE(waitUntil([&] { return display->sent("hideRecharge").size() == 1u; }));
}

// A points exchange of goods sends the goods bill the sale folder makes,
// and the goods leave the local stock.
TEST_F(MenuInterfacesTest, APointsExchangeOfGoodsSendsItsGoodsBill)
{
    useLocalGoods();
    ASSERT_FALSE(HasFatalFailure());
    const double sprites = localStock(QStringLiteral("500002"));
    ASSERT_GT(sprites, 0);
    tapMenuEntry(QStringLiteral("积分兑换"));
    searchMember(QStringLiteral("13800000001")); // 王芳, 1200 points
    member::CreditsExchangePage* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = qobject_cast<member::CreditsExchangePage*>(top())) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return !page->state().items().empty(); }));
    int sprite = -1;
    for (size_t i = 0; i < page->state().items().size(); ++i)
        if (page->state().items()[i].promotionPtypeId == QStringLiteral("PP880001"))
            sprite = int(i);
    ASSERT_GE(sprite, 0);
    bool ended = false;
    QObject::connect(page, &member::CreditsExchangePage::exchangeEnded, [&] { ended = true; });
    page->tapCard(sprite);
    ASSERT_TRUE(waitUntil([&] { return page->commitDialog() != nullptr; }));
    tap(page->commitDialog()->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return ended; })) << toasts().join(u'|').toStdString();
    EXPECT_TRUE(toasts().contains(QStringLiteral("兑换成功")));
    const auto sent = sim().requestsTo("/sale/shopsale/promotion/exchangeCreditsGoods");
    ASSERT_EQ(sent.size(), 1u);
    const core::Json body = sent[0].json();
    const core::Json goodsBill = body.contains("goodsBill") ? body["goodsBill"] : core::Json();
    ASSERT_TRUE(goodsBill.is_object()) << body.dump();
    ASSERT_FALSE(goodsBill.value("outDetail", core::Json::array()).empty());
    EXPECT_EQ(goodsBill["outDetail"][0]["ptypeId"], "500002");
    EXPECT_EQ(localStock(QStringLiteral("500002")), sprites - 1);
}

// The app bar's sync: the ticked data go through the data sync dialog, and
// the sale screens are told afterwards.
TEST_F(MenuInterfacesTest, TheManualSyncRunsTheDataSyncDialog)
{
    QStringList events;
    sale::SaleEventBus::listen(sale::SaleEvents::updateSaleBillView, frame, [&] { events << sale::SaleEvents::updateSaleBillView; });
    const size_t storeLoads = sim().requestsTo("/sale/shopsale/store/getUsingFullStoreInfo").size();
    tap(frame->appBar()->syncButton());
    auto* dialog = waitFor<shell::SyncInfoDialog>();
    ASSERT_NE(dialog, nullptr);
    tap(dialog->row(1)); // store data and settings
    tap(dialog->syncButton());
    ASSERT_TRUE(waitUntil([&] { return shown<shell::SyncInfoDialog>() == nullptr; }, 20000)) << toasts().join(u'|').toStdString();
    EXPECT_GT(sim().requestsTo("/sale/shopsale/store/getUsingFullStoreInfo").size(), storeLoads);
    EXPECT_TRUE(waitUntil([&] { return !events.isEmpty(); }));
}

// The app bar's update button offers a newer version in the update dialog.
TEST_F(MenuInterfacesTest, TheUpdateButtonOffersANewerVersion)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.0"));
    shell::installUpdateUi();
    sim().withStore([](backendsim::Store& s) {
        s.run("UPDATE company SET version_info = ? WHERE profile_id = '100001'",
              {backendsim::Json(R"({"updateUrl":"https://dl.example/till","fullVersionAndroid":"a|2.0.1|n#","minVersion":"1.0.0"})")});
    });
    tap(frame->appBar()->updateButton());
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<shell::UpdateDialog*>(top()) != nullptr; }))
        << toasts().join(u'|').toStdString();
    backend::VersionCheck::setUi(nullptr);
}

// The settings screen shows the till's general cards and tabs; the print
// tab's link opens the receipt style editor.
TEST_F(MenuInterfacesTest, TheSettingsScreenShowsTheTillsCardsAndTabs)
{
    shell::installSettingsScreens();
    tapMenuEntry(QStringLiteral("系统配置"));
    shell::SystemConfigPage* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = qobject_cast<shell::SystemConfigPage*>(top())) != nullptr; }));
    page->ensureBuilt();
    settle();
    ASSERT_NE(page->content(), nullptr);
    for (const char* card : {"shell::LocalGoodsSettingCard", "shell::ScaleSettingCard", "shell::VersionSettingCard"}) {
        const auto all = page->content()->findChildren<QWidget*>();
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](QWidget* w) { return w->inherits(card); })) << card;
    }

    tap(page->tabRow(shell::ConfigType::SCREEN));
    EXPECT_NE(qobject_cast<shell::display::ScreenSettingPage*>(page->content()), nullptr);
    tap(page->tabRow(shell::ConfigType::PRINT));
    ASSERT_NE(qobject_cast<shell::PrintSettingPage*>(page->content()), nullptr);
    tap(page->content()->findChild<QWidget*>(QStringLiteral("receiptStyleIcon")));
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<shell::ReceiptStylePage*>(top()) != nullptr; }));
}

// The requisition screen's scan lets the cashier pick among a code's goods,
// and its save is told on the screen.
TEST_F(MenuInterfacesTest, TheRequisitionScreenPicksAmongACodesGoodsAndTellsItsSave)
{
    tapMenuEntry(QStringLiteral("要货申请"));
    auto* page = waitFor<transfer::TenderBillPage>();
    ASSERT_NE(page, nullptr) << top()->metaObject()->className();
    const auto button = [this](const QString& text) -> QPushButton* {
        for (auto* b : window->findChildren<QPushButton*>())
            if (b->isVisible() && b->text().startsWith(text))
                return b;
        return nullptr;
    };
    QPushButton* headOffice = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (headOffice = button(QStringLiteral("向总部要货"))) != nullptr; }));
    tap(headOffice);

    // P001: the cola's bottle and its case.
    page->goodsField()->setFocus();
    typeCode(page->goodsField(), QStringLiteral("P001"));
    QPushButton* cola = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (cola = button(QStringLiteral("可乐 500ml"))) != nullptr; }))
        << toasts().join(u'|').toStdString();
    tap(cola);
    ASSERT_TRUE(waitUntil([&] { return page->session().lines().size() == 1; })) << toasts().join(u'|').toStdString();
    EXPECT_EQ(page->session().lines()[0].ptypeId, QStringLiteral("500001"));

    ASSERT_NE(page->submitButton(), nullptr);
    tap(page->submitButton());
    EXPECT_TRUE(waitUntil([&] {
        const QStringList shown = toasts();
        return shown.contains(QStringLiteral("已提交要货申请")) || shown.contains(QStringLiteral("已保存要货申请"));
    })) << toasts().join(u'|').toStdString();
}

// The transfer screens' scanner sounds the failure tone for a code that finds
// no goods, and nothing for one that does.
TEST_F(MenuInterfacesTest, TheTransferScannerSoundsWhenACodeFindsNothing)
{
    tapMenuEntry(QStringLiteral("库存调拨"));
    auto* page = waitFor<transfer::TenderBillPage>();
    ASSERT_NE(page, nullptr) << top()->metaObject()->className();
    ASSERT_TRUE(waitUntil([&] { return page->goodsField() && page->goodsField()->isVisible(); }));
    page->goodsField()->setFocus();
    typeCode(page->goodsField(), QStringLiteral("0000"));
    ASSERT_TRUE(waitUntil([&] { return toasts().contains(sale::ScanTool::notFoundText); }))
        << toasts().join(u'|').toStdString();
    EXPECT_EQ(sounds, QStringList{devices::NotifyVoicePlugin::kFailureClip});

    typeCode(page->goodsField(), QStringLiteral("6900000000028"));
    ASSERT_TRUE(waitUntil([&] { return page->session().lines().size() == 1; })) << toasts().join(u'|').toStdString();
    EXPECT_EQ(sounds, QStringList{devices::NotifyVoicePlugin::kFailureClip});
}
