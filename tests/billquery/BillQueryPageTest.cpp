/*
 * Runs the bill query page inside a real main window against the simulator, from the list's
 * request to the text in the detail pane. The fixture logs in, stores rights and a store, and
 * makes the window's navigator the global one; open() then pushes a page and waits until the list
 * and the first row's bill have loaded. Tests act through clicks, dialog answers and page methods,
 * then compare widgets, toasts and the requests the simulator received. Held bills are created
 * through the back end by hold(), while offline bills go directly into the local database. Actions
 * that ask a question first are started without waiting, because their task cannot end before the
 * dialog is answered.
 */
#include "billquery/BillDetailPane.h"
#include "billquery/BillList.h"
#include "billquery/BillQueryPage.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/filters/FilterTimeRange.h"
#include "kit/nav/MainWindow.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/settings/ColumnConfigPages.h"
#include "kit/nav/Navigator.h"
#include "localdb/BillDBManager.h"
#include "localdb/DatabaseHelper.h"
#include "model/calls/BillModel.h"
#include "SimFixture.h"
#include "settings/SpTool.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using core::Json;
using namespace billquery;

namespace page_test {

// Handling one event may post others, such as a layout or paint after a change, so several rounds
// are run. It doesn't wait for answers or timers that are still to come; use waitUntil for those.
void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// The search goes through the whole subtree and takes hidden labels too, so a text found here is
// not proof that the user can see it.
QStringList labelTexts(const QWidget* in, const char* name)
{
    QStringList out;
    for (auto* l : in->findChildren<QLabel*>(QLatin1String(name)))
        out << l->text();
    return out;
}

class BillQueryPageTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        // Rights and store are saved after the login and before any page is made, so a page finds
        // them in place. A test that needs other rights overwrites them before it calls open().
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::savePermission(Json{{"recordsheetSaleBillview", true},
                                                                          {"recordsheetSaleBackBillview", true},
                                                                          {"shopsaleprintpatchworknote", true}})));
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveStoreInfo(store)));
        window = std::make_unique<kit::MainWindow>();
        window->resize(1920, 1080);
        kit::Navigator::setGlobal(window->navigator());
        // A plain widget goes to the bottom of the navigator first, so the page under test is
        // pushed on top of something, as it would be in use.
        window->navigator()->push(new QWidget).then([](const QVariant&) {});
        window->show();
        settle();
    }

    void TearDown() override
    {
        // The opener is held outside the fixture, and the one set by a test captures that test's
        // local list by reference. It is cleared first so that it can't be called once the list is
        // gone.
        setMemberDetailOpener({});
        window.reset();
        kit::Navigator::setGlobal(nullptr);
        settle();
        // Closed after the window and its pages are destroyed, since the pages work with the local
        // database, and before the base class takes the simulator setup down.
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }

    // The page pushed as the cashier opens it, once its first row's bill is shown.
    BillQueryPage* open(OrderBillType mode, bool crossCashBill)
    {
        auto* page = new BillQueryPage(mode, crossCashBill);
        window->navigator()->push(page).then([](const QVariant&) {});
        page->ensureBuilt();
        // Both flags are needed: the list answers first, and only then does the first row's bill
        // load. Waiting for the list alone would let a test read a detail that is still on its
        // way.
        EXPECT_TRUE(waitUntil([&] { return !page->list()->isLoading() && !page->detail().isLoading(); }));
        settle();
        return page;
    }

    // Holds a sale of one line of `total` and gives its code.
    QString hold(const char* total)
    {
        // The bill goes out without a vchcode; the code that identifies it from here on is the one
        // in the back end's answer.
        model::GoodsBillDto bill;
        bill.vchtype = QStringLiteral("SaleBill");
        bill.businessType = QStringLiteral("SaleNormal");
        bill.otypeId = QStringLiteral("300001");
        bill.payState = QStringLiteral("UnPay");
        bill.currencyBillTotal = QString::fromUtf8(total);
        model::GoodsDetailDto l;
        l.ptypeId = QStringLiteral("500001");
        l.pFullName = QStringLiteral("矿泉水");
        l.skuId = QStringLiteral("0");
        l.unitQty = core::Decimal(1);
        // With a quantity of 1 the price equals the bill's total, so line and total agree.
        l.currencyPrice = *core::Decimal::parse(total);
        bill.outDetail.push_back(l);
        auto held = run(model::BillModel::saveGoodsBill(nullptr, bill, model::PaySaveBillEnum::COMMON));
        EXPECT_TRUE(held.ok());
        // An empty string stands for a failed save, which callers can test with isEmpty() before
        // they use the code.
        return held.ok() && held.value().resultDTO ? held.value().resultDTO->vchcode.value_or(QString()) : QString();
    }

    // Gives -1 when no row has the code. Indexes go stale once rows are deleted or reloaded, so
    // look them up again afterwards.
    static int indexOf(const BillQueryPage* page, const QString& vchcode)
    {
        const auto& rows = page->rows();
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.vchcode == vchcode; });
        return it == rows.end() ? -1 : int(it - rows.begin());
    }

    // Dialogs that were already answered may still be children of the window, so only a visible
    // one counts as the question being asked.
    kit::CustomDialog* question() const
    {
        for (auto* d : window->findChildren<kit::CustomDialog*>())
            if (d->isVisible())
                return d;
        return nullptr;
    }

    // Answers the question shown (its content must be `content`) with action i.
    void answer(const QString& content, int i)
    {
        // The question may appear some time after the action was started, hence the wait. A failed
        // ASSERT here leaves this helper but not the calling test, which goes on with its next
        // line.
        ASSERT_TRUE(waitUntil([&] { return question() != nullptr; }));
        EXPECT_TRUE(question()->descLabel()->text().contains(content)) << question()->descLabel()->text().toStdString();
        // Checked before the click so that a dialog with fewer buttons fails the test instead of
        // reading past the end. In these tests action 0 cancels and action 1 confirms.
        ASSERT_LT(std::size_t(i), question()->actions().size());
        QTest::mouseClick(question()->actions()[std::size_t(i)], Qt::LeftButton);
        settle();
    }

    // Collects the messages of all toast views that still exist under the window, earlier ones
    // included. That allows a test to count how often a message came up.
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window->findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }

    // Looks at the latest list request, so the one sent while the page opened doesn't get in the
    // way of a later search. Gives a null value when nothing was sent.
    Json lastQueryParams()
    {
        auto sent = sim().requestsTo("/sale/shopsale/orderbill/getAllBillList");
        return sent.empty() ? Json() : Json::parse(sent.back().body)["queryParams"];
    }

    std::unique_ptr<kit::MainWindow> window;
};

TEST_F(BillQueryPageTest, HeldBillsAreTakenBackAndDeleted)
{
    const QString first = hold("8");
    const QString second = hold("9");
    ASSERT_FALSE(first.isEmpty());
    BillQueryPage* page = open(OrderBillType::OrderSelling, true);
    // Held mode has the delete button and no filter bar; TheFilterGoesOutAsTyped checks the lack
    // of the button in the other mode.
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("filterBar")), nullptr);
    ASSERT_NE(page->findChild<QPushButton*>(QStringLiteral("deleteHeld")), nullptr);
    EXPECT_EQ(page->selectedRow(), 0);
    EXPECT_EQ(page->detail().shownVchcode(), page->rows().front().vchcode);

    // The row is found by its code, because the simulator has a held bill of its own and the order
    // of the list is not assumed.
    const int row = indexOf(page, first);
    ASSERT_GE(row, 0);
    run(page->selectRow(row));
    // Held as "8", the total comes back written with one decimal place.
    EXPECT_EQ(page->detail().bill().currencyBillTotal, "8.0");
    EXPECT_EQ(page->pane()->findChildren<QWidget*>(QStringLiteral("lineRow")).size(), 1);
    const QStringList info = labelTexts(page->pane(), "infoText");
    EXPECT_TRUE(info.contains(QStringLiteral("支付流水号：暂无"))) << info.join('|').toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("支付状态：未支付")));
    // The button exists in held mode but stays hidden, although the fixture grants the reprint
    // right.
    EXPECT_FALSE(page->pane()->findChild<QPushButton*>(QStringLiteral("reprint"))->isVisibleTo(page->pane()));
    // "取单" sits on the selected row only.
    EXPECT_EQ(page->list()->findChildren<QPushButton*>(QStringLiteral("takeBack")).size(), 1);

    // A refused delete leaves the row and shows the back end's reason.
    sim().setFault("/sale/shopsale/billcore/check/deleteBill",
                   {200, R"({"code":200,"data":{"success":false,"errorDetail":[{"message":"单据已被取走"}]}})"});
    // Not awaited, since the task can't end until answer() has pressed a button in its dialog.
    page->deleteSelected().then([] {});
    answer(QStringLiteral("确定删除该单据？"), 1);
    ASSERT_TRUE(waitUntil([&] { return toasts().contains(QStringLiteral("单据已被取走")); }));
    // The same index as before shows that the row was neither removed nor moved by the refusal.
    EXPECT_EQ(indexOf(page, first), row);
    sim().clearFaults();

    // A delete that goes through drops the row and shows the new first row.
    page->deleteSelected().then([] {});
    answer(QStringLiteral("确定删除该单据？"), 1);
    // The row disappears before the new first row's bill has loaded, so both conditions are waited
    // for before the detail is compared.
    ASSERT_TRUE(waitUntil([&] { return indexOf(page, first) < 0 && !page->detail().isLoading(); }));
    EXPECT_EQ(page->selectedRow(), 0);
    EXPECT_EQ(page->detail().shownVchcode(), page->rows().front().vchcode);

    // "取消" sends nothing.
    sim().clearRequests();
    page->deleteSelected().then([] {});
    answer(QStringLiteral("确定删除该单据？"), 0);
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/billcore/check/deleteBill").empty());

    // Looked up now, as the delete above has shifted the rows.
    const int other = indexOf(page, second);
    ASSERT_GE(other, 0);
    // The load must be finished before the take-back, which hands on a bill only when the loaded
    // one belongs to the selected row.
    run(page->selectRow(other));
    ASSERT_TRUE(page->takeBackSelected());
    ASSERT_TRUE(page->takenBill().has_value());
    EXPECT_EQ(page->takenBill()->vchcode, second);
    EXPECT_EQ(page->takenBill()->outDetail.size(), 1u);
}

TEST_F(BillQueryPageTest, TheOfflineUploadRunsOnceAtATime)
{
    // The bills must be stored under the logged-in user's profile, because that is the store the
    // page's upload button reads.
    const QString profile = settings::SpTool::getLoginUser().profileId.value_or(QString());
    QSqlDatabase db = localdb::DatabaseHelper::instance().database(profile);
    for (const char* code : {"OFF-7", "OFF-8"}) {
        model::GoodsBillDto bill;
        bill.vchcode = QString::fromUtf8(code);
        bill.vchtype = QStringLiteral("SaleBill");
        bill.businessType = QStringLiteral("SaleNormal");
        bill.currencyBillTotal = QStringLiteral("5");
        ASSERT_TRUE(localdb::BillDBManager::insertSaleBill(db, bill, profile).ok());
    }
    BillQueryPage* page = open(OrderBillType::OrderSaled, false);
    auto* upload = page->findChild<QPushButton*>(QStringLiteral("uploadOffline"));
    ASSERT_NE(upload, nullptr);
    // The path is shared by the checks below. Two bills are kept but one request is expected, so
    // they travel together in a single list.
    const std::string path = "/sale/shopsale/bill/submitGoodsBillList";

    // A second press while the bills are on their way sends nothing more.
    QTest::mouseClick(upload, Qt::LeftButton);
    // The click is handled before mouseClick returns, so the button is already disabled here
    // without any waiting.
    EXPECT_FALSE(upload->isEnabled());
    QTest::mouseClick(upload, Qt::LeftButton);
    // The toast alone is not enough: the running flag must also be down, or the last press of this
    // test could be taken for a second upload and ignored.
    ASSERT_TRUE(waitUntil([&] { return !offlineUploadRunning() && toasts().contains(kUploadDone); }));
    settle();
    EXPECT_EQ(sim().requestsTo(path).size(), 1u);
    // Exactly one notice shows that the second press neither sent the bills nor announced a result
    // of its own.
    EXPECT_EQ(toasts().count(kUploadDone), 1);
    EXPECT_TRUE(upload->isEnabled());
    const auto kept = localdb::BillDBManager::selectSaleBill(db, profile);
    ASSERT_TRUE(kept.ok());
    EXPECT_TRUE(kept.value().empty());

    // Afterwards a press uploads again.
    QTest::mouseClick(upload, Qt::LeftButton);
    // The store is empty by now, so this press ends in the notice that there is nothing to upload,
    // and the number of requests stays at one.
    ASSERT_TRUE(waitUntil([&] { return toasts().contains(kNoOfflineBills); }));
    EXPECT_EQ(sim().requestsTo(path).size(), 1u);
}

TEST_F(BillQueryPageTest, HeldBillsComeTwentyAPage)
{
    // A page holds 20 rows. The 21 bills made here and the one already present give 22, so the
    // first page is full and the second brings the remaining 2.
    for (int i = 0; i < 21; ++i)
        ASSERT_FALSE(hold("1").isEmpty());
    BillQueryPage* page = open(OrderBillType::OrderSelling, true);
    // 21 held here and the demo's one.
    EXPECT_EQ(page->rows().size(), 20u);
    EXPECT_TRUE(page->list()->hasMore);
    // Kept to show that loading more rows appends to the list without moving the selection or
    // loading a different bill.
    const QString firstShown = page->detail().shownVchcode();
    run(page->list()->onLoadMore());
    EXPECT_EQ(page->rows().size(), 22u);
    // One request for the opening of the page and one for the further rows.
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/orderbill/getAllBillList").size(), 2u);
    EXPECT_FALSE(page->list()->hasMore);
    EXPECT_EQ(page->selectedRow(), 0);
    ASSERT_TRUE(waitUntil([&] { return !page->detail().isLoading(); }));
    EXPECT_EQ(page->detail().shownVchcode(), firstShown);

    // Without the cross-register flag only this till's register is asked for.
    open(OrderBillType::OrderSelling, false);
    const auto cashier = settings::SpTool::getCashierInfo().id;
    // The register's id is sent when the till has one, and null otherwise, so the expected value
    // is built from the same setting.
    EXPECT_EQ(lastQueryParams()["cashierId"], cashier ? Json(cashier->toStdString()) : Json(nullptr));
}

TEST_F(BillQueryPageTest, QueryWithoutViewRightsAsksNothing)
{
    // Replaces the two view rights granted in SetUp. This must come before open(), as the page
    // asks for its list while it is being opened.
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::savePermission(
        Json{{"recordsheetSaleBillview", false}, {"recordsheetSaleBackBillview", false}})));
    // Drops what the setup sent, so the empty request list below speaks for this page alone.
    sim().clearRequests();
    BillQueryPage* page = open(OrderBillType::OrderSaled, false);
    // An explicit reload must keep to the same rule as the opening: no right, no request, and the
    // page settles in its empty state with -1 as the selected row.
    run(page->reload());
    EXPECT_TRUE(page->rows().empty());
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/orderbill/getAllBillList").empty());
    EXPECT_TRUE(page->detail().isEmpty());
    EXPECT_TRUE(page->pane()->findChild<QWidget*>(QStringLiteral("detailEmpty"))->isVisibleTo(page->pane()));
    EXPECT_EQ(page->selectedRow(), -1);
    EXPECT_FALSE(page->takeBackSelected());
}

TEST_F(BillQueryPageTest, TheFilterGoesOutAsTyped)
{
    BillQueryPage* page = open(OrderBillType::OrderSaled, false);
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("deleteHeld")), nullptr);
    // Before the first "查询" the list's own 30 days, the texts not yet set.
    Json sent = lastQueryParams();
    EXPECT_EQ(sent["billNumber"], nullptr);
    EXPECT_EQ(sent["phone"], nullptr);
    EXPECT_EQ(sent["payOutNo"], nullptr);
    // The page's own default start carries milliseconds, unlike the times read from the filter
    // later. The value moves with the clock, so its form is checked and not its content.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}$)"))
                    .match(QString::fromStdString(sent["startTime"].get<std::string>()))
                    .hasMatch());

    kit::FilterTimeRange* range = page->timeRange();
    ASSERT_NE(range, nullptr);
    const QString start = range->startText();
    const QString end = range->endText();
    // Counted from the end back to the start, hence negative: 30 days of 86,400 seconds are
    // 2,592,000.
    EXPECT_EQ(kit::FilterRangeRule::read(end)->secsTo(*kit::FilterRangeRule::read(start)), -2592000);
    // A start after the end is refused; one equal to the end is taken.
    EXPECT_FALSE(range->pickStart(kit::FilterRangeRule::read(end)->addSecs(1)));
    EXPECT_EQ(range->startText(), start);
    EXPECT_TRUE(range->pickStart(*kit::FilterRangeRule::read(end)));
    EXPECT_EQ(range->startText(), end);
    // The accepted pick above has moved the start onto the end. The old texts are put back so that
    // the search covers the full 30 days again.
    range->setTexts(start, end);

    page->findChild<QLineEdit*>(QStringLiteral("phone"))->setText(QStringLiteral("13900000001"));
    run(page->reload());
    sent = lastQueryParams();
    EXPECT_EQ(sent["startTime"], start.toStdString());
    EXPECT_EQ(sent["endTime"], end.toStdString());
    // A field left blank goes out as empty text after a search, where it was null before the first
    // one.
    EXPECT_EQ(sent["billNumber"], "");
    EXPECT_EQ(sent["phone"], "13900000001");
    EXPECT_EQ(sent["payOutNo"], "");
    QStringList numbers;
    for (const auto& r : page->rows())
        numbers << r.billNumber.value_or(QString());
    EXPECT_EQ(numbers, QStringList({"XSTH-20261211-0001", "XSD-20261210-0002"}));

    // A search without result: the detail's empty state. The search it
    // overtook answers late; its row must not come back as the selection.
    sim().setFault("/sale/shopsale/orderbill/getAllBillList",
                   {200,
                    R"({"code":200,"data":{"total":"1","list":[{"vchcode":"870003","vchtype":2100,"billNumber":"OLD"}]}})",
                    300, 1});
    // The overtaken search must reach the simulator first (it takes the
    // slow answer), whatever the machine's load.
    const size_t before = sim().requestsTo("/sale/shopsale/orderbill/getAllBillList").size();
    // Left running so that the next reload can overtake it. With a wait here the two searches
    // would simply follow each other.
    page->reload().then([] {});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sim().requestsTo("/sale/shopsale/orderbill/getAllBillList").size() > before; }, 5000));
    page->findChild<QLineEdit*>(QStringLiteral("phone"))->setText(QStringLiteral("13000000000"));
    run(page->reload());
    // The overtaken answer comes later than the newer one. Without this pause the checks would run
    // before it arrives and would miss a row that it brings back.
    QTest::qWait(500);
    EXPECT_TRUE(page->rows().empty());
    EXPECT_TRUE(page->detail().isEmpty());
    EXPECT_EQ(page->detail().shownVchcode(), "");
    EXPECT_EQ(page->selectedRow(), -1);
    sim().clearFaults();
}

TEST_F(BillQueryPageTest, DemoBillsShowTheirLinesPaymentAndMember)
{
    BillQueryPage* page = open(OrderBillType::OrderSaled, false);
    const int sale = indexOf(page, QStringLiteral("870002"));
    const int exchange = indexOf(page, QStringLiteral("870004"));
    ASSERT_GE(sale, 0);
    ASSERT_GE(exchange, 0);

    // Each row's badges: the points-exchange sale and the recharge-gift exchange.
    page->list()->tapRow(sale);
    settle();
    // A missing row yields the text "no row", which makes the comparison fail with a readable
    // message instead of searching under a null widget.
    auto badgesOf = [&](int row) {
        QWidget* r = page->list()->list()->row(row);
        return r ? labelTexts(r, "badge") : QStringList{QStringLiteral("no row")};
    };
    EXPECT_EQ(badgesOf(sale), QStringList{"积分兑换"});
    EXPECT_EQ(badgesOf(exchange), QStringList{"充值赠品"});

    ASSERT_TRUE(waitUntil([&] { return page->detail().shownVchcode() == QStringLiteral("870002"); }));
    BillDetailPane* pane = page->pane();
    settle();
    ASSERT_FALSE(page->detail().isEmpty());
    EXPECT_EQ(page->detail().bill().currencyBillTotal, "128.5");
    QStringList info = labelTexts(pane, "infoText");
    EXPECT_TRUE(info.contains(QStringLiteral("支付方式：现金,微信"))) << info.join('|').toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("支付流水号：WX202612100001")));
    EXPECT_TRUE(info.contains(QStringLiteral("支付状态：已支付")));
    EXPECT_TRUE(info.contains(QStringLiteral("优惠金额：10.5元")));
    EXPECT_TRUE(info.contains(QStringLiteral("录单时间：2026-12-10 10:05:00")));
    // Taken from the member's name label; the arrow next to it is visible only where there is a
    // member to open, as the last part of this test shows.
    EXPECT_EQ(pane->findChild<QLabel*>(QStringLiteral("memberName"))->text(), "会员名：王小明");
    EXPECT_TRUE(pane->findChild<QLabel*>(QStringLiteral("memberArrow"))->isVisibleTo(pane));

    // Three top-level lines; the combo opens to its two lines on a tap.
    auto blocks = pane->findChildren<QWidget*>(QStringLiteral("lineBlock"));
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(labelTexts(blocks[0], "nameTag"), QStringList{"折"});
    EXPECT_EQ(labelTexts(blocks[1], "nameTag"), QStringList{"套"});
    EXPECT_EQ(labelTexts(blocks[1], "comboExpand"), QStringList{"展开"});
    EXPECT_EQ(labelTexts(blocks[2], "nameTag"), QStringList{"赠"});
    QTest::mouseClick(blocks[1], Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    // Fetched again after the tap, because opening a combo may rebuild the blocks and the earlier
    // pointers must not be relied on.
    blocks = pane->findChildren<QWidget*>(QStringLiteral("lineBlock"));
    EXPECT_EQ(labelTexts(blocks[1], "comboExpand"), QStringList{"收起"});
    EXPECT_EQ(blocks[1]->findChildren<QWidget*>(QStringLiteral("comboDetailRow")).size(), 2);

    // The gear opens the column settings; a column switched on there shows at once.
    auto titles = [&] {
        QStringList out;
        for (const auto& c : pane->columns())
            out << c.title;
        return out;
    };
    EXPECT_FALSE(titles().contains(QStringLiteral("商品编号")));
    EXPECT_EQ(titles().last(), "设置");
    QTest::mouseClick(pane->findChild<QWidget*>(QStringLiteral("columnSettings")), Qt::LeftButton, {}, QPoint(2, 2));
    kit::ColumnConfigPages* settingsPanel = nullptr;
    // The predicate also stores the panel it finds, so the pointer is set as soon as the wait
    // succeeds. A failed wait leaves the test before the pointer is used.
    ASSERT_TRUE(waitUntil([&] { return (settingsPanel = window->findChild<kit::ColumnConfigPages*>()) != nullptr; }));
    // The click below addresses its row by position, so the position is first confirmed to be the
    // column meant.
    ASSERT_EQ(settingsPanel->state().columns()[1].title, "商品编号");
    QTest::mouseClick(settingsPanel->rowBox(1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return titles().contains(QStringLiteral("商品编号")); }));
    // The pane shows the column at once, and the choice must also have reached the stored
    // settings.
    EXPECT_TRUE(settings::SpTool::getBillsColumnConfig()[1].isShow);
    QTest::mouseClick(settingsPanel->closeButton(), Qt::LeftButton, {}, QPoint(2, 2));
    settle();

    // The member row opens the member through the opener.
    QStringList opened;
    // The opener takes the place of the real member page and just notes the id. It refers to a
    // local list, so TearDown has to clear it.
    setMemberDetailOpener([&](QWidget*, const QString& vipId) { opened << vipId; });
    QTest::mouseClick(pane->findChild<QWidget*>(QStringLiteral("memberRow")), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(opened, QStringList{"950001"});

    // The reprint asks first and prints one copy.
    auto* reprint = pane->findChild<QPushButton*>(QStringLiteral("reprint"));
    ASSERT_TRUE(reprint->isVisibleTo(pane));
    int copies = 0;
    // Starts from the till's services and replaces the parts that would reach a printer or the
    // back end. Preparing yields a default configuration, sending counts the copy and reports
    // success, and writing the print count does nothing.
    auto services = devices::BillPrintJob::Services::fromTill();
    services.prepare = [](QObject*) -> QCoro::Task<std::optional<devices::PrintConfigDto>> {
        co_return devices::PrintConfigDto();
    };
    services.send = [&copies](QObject*, devices::PrintItems, devices::PrintConfigDto) -> QCoro::Task<bool> {
        ++copies;
        co_return true;
    };
    services.writePrintCount = [](QObject*, QString, QString, long long) -> QCoro::Task<void> { co_return; };
    // Without the delay set to zero the test would have to wait it out on each print.
    services.memberDelay = std::chrono::milliseconds(0);
    // Handed to the pane before the click, so that the job it starts uses them.
    pane->setPrintServices(services);
    QTest::mouseClick(reprint, Qt::LeftButton);
    answer(QStringLiteral("确认补打小票？"), 1);
    ASSERT_TRUE(waitUntil([&] { return copies > 0; }));
    settle();
    EXPECT_EQ(copies, 1);

    // An exchange bill: the toggle, no reprint; "换出商品" shows the out-lines.
    run(page->selectRow(exchange));
    settle();
    auto* in = pane->findChild<QPushButton*>(QStringLiteral("exchangeIn"));
    auto* out = pane->findChild<QPushButton*>(QStringLiteral("exchangeOut"));
    EXPECT_TRUE(in->isVisibleTo(pane));
    EXPECT_TRUE(in->isChecked());
    // The right is still held here; it is the kind of bill that takes the button away.
    EXPECT_FALSE(reprint->isVisibleTo(pane));
    EXPECT_EQ(labelTexts(pane, "lineName"), QStringList{"可乐 500ml"});
    QTest::mouseClick(out, Qt::LeftButton);
    settle();
    EXPECT_TRUE(out->isChecked());
    EXPECT_FALSE(in->isChecked());
    // Each side has one line with a different name, so the name alone tells which side the pane is
    // showing.
    EXPECT_EQ(labelTexts(pane, "lineName"), QStringList{"雪碧 500ml"});

    // A bill without member: "暂无", no arrow, and the row opens nothing.
    run(page->selectRow(indexOf(page, QStringLiteral("870004"))));
    // Emptied so that the final check can't be confused by the member opened earlier in this test.
    opened.clear();
    EXPECT_EQ(pane->findChild<QLabel*>(QStringLiteral("memberPhone"))->text(), "手机号码：暂无");
    EXPECT_FALSE(pane->findChild<QLabel*>(QStringLiteral("memberArrow"))->isVisibleTo(pane));
    QTest::mouseClick(pane->findChild<QWidget*>(QStringLiteral("memberRow")), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(BillQueryPageTest, EachReprintThePrinterTookIsTheNextCopy)
{
    BillQueryPage* page = open(OrderBillType::OrderSaled, false);
    const int sale = indexOf(page, QStringLiteral("870002"));
    ASSERT_GE(sale, 0);
    run(page->selectRow(sale));
    ASSERT_EQ(page->detail().shownVchcode(), QStringLiteral("870002"));
    // The bill may already have been printed, so all numbers below are counted from its present
    // value.
    const long long before = page->detail().bill().printCount.value_or(0);

    // The copy number each receipt carries ("实打/应打: copy/paper count"),
    // and whether the printer takes it: the second copy is refused (paper
    // out), so its number comes again and counts nowhere.
    QStringList numbers;
    // Starting from a count of n, the first copy carries n+1 and is taken. The second carries n+2
    // and is refused, so the count stays at n+1 and the third attempt carries n+2 again.
    const std::vector<bool> taken{true, false, true};
    size_t sends = 0;
    // The service that writes the print count is left as the till has it, because this test needs
    // the back end to hear of the copies.
    auto services = devices::BillPrintJob::Services::fromTill();
    services.prepare = [](QObject*) -> QCoro::Task<std::optional<devices::PrintConfigDto>> {
        co_return devices::PrintConfigDto();
    };
    services.send = [&](QObject*, devices::PrintItems items, devices::PrintConfigDto) -> QCoro::Task<bool> {
        for (const auto& item : items)
            if (item.content.startsWith(QStringLiteral("实打/应打: ")))
                numbers << item.content.mid(7).section(QLatin1Char('/'), 0, 0);
        // The index grows by one per send. Three presses of the button match the three entries,
        // and a send beyond them would read past the end.
        co_return taken[sends++];
    };
    services.memberDelay = std::chrono::milliseconds(0);
    page->pane()->setPrintServices(services);
    auto* reprint = page->pane()->findChild<QPushButton*>(QStringLiteral("reprint"));
    ASSERT_TRUE(reprint && reprint->isVisibleTo(page->pane()));
    const std::vector<long long> countAfter{before + 1, before + 1, before + 2};
    for (size_t i = 0; i < taken.size(); ++i) {
        QTest::mouseClick(reprint, Qt::LeftButton);
        answer(QStringLiteral("确认补打小票？"), 1);
        // Waiting for the send before the next press keeps the attempts apart, so that attempt i
        // meets entry i of both tables.
        ASSERT_TRUE(waitUntil([&] { return sends == i + 1; })) << i;
        // The count is kept once the back end has heard of the copy.
        ASSERT_TRUE(waitUntil([&] { return page->detail().bill().printCount.value_or(0) == countAfter[i]; }))
            << i << " " << page->detail().bill().printCount.value_or(0);
    }
    EXPECT_EQ(numbers,
              (QStringList{QString::number(before + 1), QString::number(before + 2), QString::number(before + 2)}));
    // Three sends but two writes: the refused copy is not reported.
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/writePrintCount").size(), 2u);
}

} // namespace page_test
