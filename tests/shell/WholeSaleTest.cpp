// The first whole sale as a cashier makes it: the till started against the
// simulator, the demo cashier's password login, the sync into the local
// database, the normal sale screen of the home, three codes typed into the
// scan field, the checkout from its button and cash 100. Online the bill is
// saved at once; offline it waits in the offline bill store across a restart
// and is uploaded once back online.
#include "EscPosDecoder.h"
#include "StartedTill.h"

#include "backendsim/Store.h"
#include "billquery/BillQueryPage.h"
#include "billquery/BillQueryRules.h"
#include "localdb/BillDBManager.h"
#include "localdb/DatabaseConfig.h"
#include "login/offline/OfflineDialog.h"
#include "login/sync/InfoSyncDialog.h"
#include "sale/BillSubmitCheckout.h"
#include "settings/PermissionDto.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

using core::Decimal;
using namespace logintest;

namespace wholesaletest {

const QString kProfile = QStringLiteral("100001");
const QString kSprite = QStringLiteral("6900000000028");
const QString kShirt = QStringLiteral("6900000000059");

// The sales, worked out by hand. Online: a sprite, a T-shirt and the sprite
// again, paid with a 100 note; the demo store sells the second sprite at half
// price on a line of its own, and the order discount (10 off from 100) is not
// reached. Offline no promotion may be used, so the offline sale is the
// T-shirt alone.
struct Line {
    const char* ptypeId;
    const char* qty;
    const char* paid; // what the customer pays for the line
};
struct Sale {
    std::vector<Line> lines;
    const char* total;
    const char* change; // from 100
};
const Sale kOnlineSale{{
                           {"500002", "1", "3"},   // sprite 3.00
                           {"500002", "1", "1.5"}, // the second sprite at half price
                           {"500005", "1", "59"},  // T-shirt 59.00
                       },
                       "63.5",
                       "36.5"};
const Sale kOfflineSale{{{"500005", "1", "59"}}, "59", "41"};

Decimal amountOf(const core::Json& v)
{
    return Decimal::parseOr0(v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump()));
}

class WholeSaleTest : public testsupport::StartedTillTest {
protected:
    // The three codes, the sprite twice.
    void ringUp()
    {
        scan(kSprite);
        scan(kShirt);
        scan(kSprite);
        expectOnScreen(kOnlineSale);
    }
    void expectOnScreen(const Sale& sale)
    {
        ASSERT_EQ(lines().size(), sale.lines.size()) << describeLines();
        ASSERT_EQ(Decimal::parseOr0(saleScreen()->business().goodsBillDto.currencyBillTotal), Decimal::parseOr0(sale.total))
            << describeLines();
    }
    std::string describeLines()
    {
        std::string out;
        for (const auto& l : lines())
            out += l.toJson().dump() + "\n";
        return out;
    }

    // The saved bills of the simulator with their lines and payments.
    struct SavedBill {
        core::Json head;
        core::Json lines;
        core::Json payments;
    };
    std::vector<SavedBill> savedBills(const std::vector<std::string>& vchcodes)
    {
        std::vector<SavedBill> out;
        sim().withStore([&](backendsim::Store& s) {
            for (const auto& code : vchcodes) {
                SavedBill b;
                b.head = s.query("SELECT pay_state, head FROM sim_bill WHERE vchcode = ?", {code});
                b.lines = s.query("SELECT ptype_id, unit_qty, line FROM sim_bill_detail WHERE vchcode = ? "
                                  "AND side = 'outDetail' ORDER BY row_no",
                                  {code});
                b.payments = s.query(
                    "SELECT payway_id, payway_type, amount FROM sim_bill_payment WHERE vchcode = ? ORDER BY row_no", {code});
                out.push_back(std::move(b));
            }
        });
        return out;
    }
    int billCount(const std::string& vchcode)
    {
        int n = 0;
        sim().withStore([&](backendsim::Store& s) {
            n = int(s.query("SELECT vchcode FROM sim_bill WHERE vchcode = ?", {vchcode}).size());
        });
        return n;
    }

    // The bill as the simulator keeps it equals the hand-computed sale.
    void expectTheHandComputedBill(const std::string& vchcode, const Sale& sale)
    {
        const SavedBill saved = savedBills({vchcode})[0];
        ASSERT_EQ(saved.head.size(), 1u) << vchcode;
        EXPECT_EQ(saved.head[0]["pay_state"], "Paied");
        const core::Json head = core::Json::parse(saved.head[0]["head"].get<std::string>());
        EXPECT_EQ(amountOf(head["currencyBillTotal"]), Decimal::parseOr0(sale.total));
        EXPECT_EQ(amountOf(head["pettyCash"]), Decimal::parseOr0(sale.change));
        ASSERT_EQ(saved.lines.size(), sale.lines.size());
        for (size_t i = 0; i < sale.lines.size(); ++i) {
            SCOPED_TRACE(i);
            const core::Json line = core::Json::parse(saved.lines[i]["line"].get<std::string>());
            EXPECT_EQ(saved.lines[i]["ptype_id"], sale.lines[i].ptypeId);
            EXPECT_EQ(amountOf(saved.lines[i]["unit_qty"]), Decimal::parseOr0(sale.lines[i].qty));
            EXPECT_EQ(amountOf(line["currencyDisedTaxedTotal"]), Decimal::parseOr0(sale.lines[i].paid));
        }
        ASSERT_EQ(saved.payments.size(), 1u);
        EXPECT_EQ(saved.payments[0]["payway_type"], 0); // cash
        EXPECT_EQ(amountOf(saved.payments[0]["amount"]), Decimal::parseOr0(sale.total));
    }

    // The drawer pulses the file printer took.
    int drawerPulses() const
    {
        QFile f(sinkPath);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        const testsupport::VirtualPaper paper = testsupport::decodeEscPos(f.readAll());
        int n = 0;
        for (const auto& line : paper.lines)
            n += line.kind == testsupport::PaperLine::Kind::drawer;
        return n;
    }

    std::vector<model::GoodsBillDto> offlineBills()
    {
        QSqlDatabase db = localdb::DatabaseHelper::instance().database(kProfile);
        auto kept = localdb::BillDBManager::selectSaleBill(db, kProfile);
        EXPECT_TRUE(kept.ok());
        return kept.ok() ? kept.value() : std::vector<model::GoodsBillDto>{};
    }

};

TEST_F(WholeSaleTest, FromStartUpToTheSavedBillOnline)
{
    startAndLogIn();
    ASSERT_FALSE(HasFatalFailure());
    // The login's sync stored the chosen store with its ways of payment and
    // the cashier's rights.
    const auto store = settings::SpTool::getStoreInfo();
    ASSERT_TRUE(store.has_value());
    EXPECT_EQ(store->otypeId, QStringLiteral("300001"));
    EXPECT_FALSE(store->paywayList.value_or(std::vector<settings::StorePayway>{}).empty());
    EXPECT_TRUE(settings::PermissionDto::granted(settings::SpTool::getPermission().recordsheetSaleBillcreate));

    ringUp();
    ASSERT_FALSE(HasFatalFailure());
    payCash100();
    ASSERT_FALSE(HasFatalFailure());
    waitForNewBill();
    ASSERT_FALSE(HasFatalFailure());

    const auto saves = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill");
    ASSERT_EQ(saves.size(), 1u);
    const std::string vchcode = saves[0].json()["goodsBill"]["vchcode"].get<std::string>();
    expectTheHandComputedBill(vchcode, kOnlineSale);
    EXPECT_EQ(drawerPulses(), 1);
    // A new, empty bill under another number.
    EXPECT_EQ(saleScreen()->business().goodsBillDto.currencyBillTotal.isEmpty()
                  ? Decimal()
                  : Decimal::parseOr0(saleScreen()->business().goodsBillDto.currencyBillTotal),
              Decimal());
    EXPECT_NE(saleScreen()->business().goodsBillDto.vchcode.value_or(QString()), QString::fromStdString(vchcode));
    EXPECT_TRUE(offlineBills().empty());
}

TEST_F(WholeSaleTest, OfflineSaleWaitsAcrossARestartAndIsUploadedOnce)
{
    startAndLogIn();
    ASSERT_FALSE(HasFatalFailure());
    // The connection drops with the goods on the bill. The sprites carry the
    // store's promotion, which an offline bill may not use: the checkout
    // refuses and the bill stays as it was.
    ringUp();
    ASSERT_FALSE(HasFatalFailure());
    backend::OfflineMode::setOffline(true);
    payCash100();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitUntil([&] { return toastTexts().contains(sale::CheckoutSubmit::kOfflinePromotion); }))
        << toastTexts().join(u'|').toStdString();
    EXPECT_EQ(lines().size(), kOnlineSale.lines.size());
    EXPECT_TRUE(offlineBills().empty());
    EXPECT_EQ(drawerPulses(), 0);

    // Started again, the cashier rings up the T-shirt alone and the
    // connection drops before the checkout.
    closeTill();
    backend::OfflineMode::setOffline(false);
    startAndLogIn(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(lines().empty()) << describeLines();
    scan(kShirt);
    ASSERT_FALSE(HasFatalFailure());
    expectOnScreen(kOfflineSale);
    ASSERT_FALSE(HasFatalFailure());
    backend::OfflineMode::setOffline(true);
    payCash100();
    ASSERT_FALSE(HasFatalFailure());
    waitForNewBill();
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").empty());
    auto kept = offlineBills();
    ASSERT_EQ(kept.size(), 1u);
    const std::string vchcode = kept[0].vchcode.value_or(QString()).toStdString();
    ASSERT_FALSE(vchcode.empty());
    EXPECT_EQ(kept[0].payState, QStringLiteral("Paied"));
    EXPECT_EQ(Decimal::parseOr0(kept[0].pettyCash), Decimal::parseOr0(kOfflineSale.change));

    // The till is closed and started again; back online, the cashier logs in.
    closeTill();
    backend::OfflineMode::setOffline(false);
    startAndLogIn(true);
    ASSERT_FALSE(HasFatalFailure());
    kept = offlineBills();
    ASSERT_EQ(kept.size(), 1u) << "the offline bill did not survive the restart";
    EXPECT_EQ(kept[0].vchcode.value_or(QString()).toStdString(), vchcode);

    QSqlDatabase db = localdb::DatabaseHelper::instance().database(kProfile);
    const auto cashier = settings::SpTool::getCashierInfo().id;
    EXPECT_EQ(testsupport::waitFor(billquery::uploadOfflineBills(window.get(), db, kProfile, cashier)), billquery::kUploadDone);
    EXPECT_EQ(testsupport::waitFor(billquery::uploadOfflineBills(window.get(), db, kProfile, cashier)),
              billquery::kNoOfflineBills);
    EXPECT_TRUE(offlineBills().empty());
    EXPECT_EQ(billCount(vchcode), 1);
    expectTheHandComputedBill(vchcode, kOfflineSale);
}

// README's walk with the local goods database: "使用本地缓存商品信息" and
// its download at login are on. The login downloads the goods (the sync
// dialog's progress moves page by page), the sale of step 6 is rung up from
// the local database at ¥63.5 and paid, the network goes off and the T-shirt
// alone, still found locally, is kept as an offline bill, which
// "同步离线单据" on the bill query screen uploads once the network is back.
// Screenshots of each step go to the test artefacts.
TEST_F(WholeSaleTest, TheLocalGoodsRoadFromTheDownloadToTheUploadedOfflineBill)
{
    // More goods than one page holds, so that the download's bar moves.
    sim().seedGoods(2100);
    core::Json config = core::Json::object();
    config["enableLocalPtype"] = true;
    config["loginSync"] = true;
    ASSERT_TRUE(testsupport::waitFor(settings::SpCustomUtil::putObject(QStringLiteral("database_config") + kProfile, config)));
    // Long enough to see the finished sync dialog.
    login::InfoSyncRun::setDefaultCloseDelayMsForTests(1500);

    std::vector<int> progress;
    startAndLogIn(false, [&] {
        login::InfoSyncDialog* sync = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sync = window->findChild<login::InfoSyncDialog*>()) != nullptr; }, 20000));
        QObject::connect(sync->run(), &login::InfoSyncRun::changed, sync,
                         [&progress, sync] { progress.push_back(sync->progressBar()->value()); });
        ASSERT_TRUE(waitUntil([&] { return sync->log()->toPlainText().contains(QStringLiteral("商品信息同步完成")); }, 60000))
            << sync->log()->toPlainText().toStdString();
        screenshot(QStringLiteral("local-goods-1-download.png"));
    });
    ASSERT_FALSE(HasFatalFailure());
    // The bar moved between the start and the end of the goods table.
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](int v) { return v > 0 && v < 1000; }));
    ASSERT_TRUE(localdb::DatabaseConfig::load().useLocalGoods());

    // The sale of step 6, every code found in the local database.
    ringUp();
    ASSERT_FALSE(HasFatalFailure());
    screenshot(QStringLiteral("local-goods-2-sale-found-locally.png"));
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/bill/selectPtypeAndCombo").empty());
    payCash100();
    ASSERT_FALSE(HasFatalFailure());
    waitForNewBill();
    ASSERT_FALSE(HasFatalFailure());
    const auto saves = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill");
    ASSERT_EQ(saves.size(), 1u);
    expectTheHandComputedBill(saves[0].json()["goodsBill"]["vchcode"].get<std::string>(), kOnlineSale);

    // The network goes off: the T-shirt is still found, and its bill kept.
    backend::OfflineMode::setOffline(true);
    scan(kShirt);
    ASSERT_FALSE(HasFatalFailure());
    expectOnScreen(kOfflineSale);
    ASSERT_FALSE(HasFatalFailure());
    screenshot(QStringLiteral("local-goods-3-offline-sale.png"));
    payCash100();
    ASSERT_FALSE(HasFatalFailure());
    waitForNewBill();
    ASSERT_FALSE(HasFatalFailure());
    auto kept = offlineBills();
    ASSERT_EQ(kept.size(), 1u);
    const std::string vchcode = kept[0].vchcode.value_or(QString()).toStdString();
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/bill/selectPtypeAndCombo").empty());
    // The cashier reads the offline bill notice and closes it.
    login::OfflineDialog* notice = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto* d : window->findChildren<login::OfflineDialog*>())
            if (d->isVisible() && d->cancelButton() == nullptr)
                notice = d;
        return notice != nullptr;
    }));
    const QPointer<login::OfflineDialog> shownNotice(notice);
    click(notice->submitButton());
    ASSERT_TRUE(waitUntil([&] { return !shownNotice || !shownNotice->isVisible(); }));

    // Back online, the bill query screen's "同步离线单据" uploads it.
    backend::OfflineMode::setOffline(false);
    auto* query = new billquery::BillQueryPage(billquery::OrderBillType::OrderSaled, false);
    kit::Navigator::of(saleScreen())->push(query).then([](QVariant) {});
    QPushButton* upload = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (upload = query->findChild<QPushButton*>(QStringLiteral("uploadOffline"))) && upload->isVisible(); }));
    click(upload);
    ASSERT_TRUE(waitUntil([&] { return offlineBills().empty() && billCount(vchcode) == 1; }, 20000))
        << toastTexts().join(u'|').toStdString();
    // The picture once the screen's message has faded in.
    EXPECT_TRUE(waitUntil([] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* view = qobject_cast<kit::ZeltoToastView*>(w);
                view && view->spec().message == billquery::kUploadDone && view->opacity() >= 0.69)
                return true;
        return false;
    }, 5000)) << toastTexts().join(u'|').toStdString();
    screenshot(QStringLiteral("local-goods-4-upload.png"));
    expectTheHandComputedBill(vchcode, kOfflineSale);
}

} // namespace wholesaletest
