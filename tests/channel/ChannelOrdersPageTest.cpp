// The channel orders page through the back-end simulator: paging, the
// refresh and the tabs, overlapping loads, the pick-up by code, the hand-over
// from the detail panel and the row edit; then the page's widgets over them.
#include "SimFixture.h"
#include "channel/BillChannelOrdersQuery.h"
#include "goods/GoodsBindSnPage.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/icons/IconFont.h"
#include "kit/lists/ZeltoList.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using channel::BillChannelOrdersQuery;
using channel::ChannelOrdersState;
using channel::RowRef;
using core::Json;

namespace {

// Takes the place of real toasts and question dialogs, so the page state can be tested without a
// window. It notes what was shown and asked, in order, and gives each question the same preset
// reply.
class RecordingPrompts : public channel::ChannelPrompts {
public:
    void toast(const QString& text, Kind) override { toasts << text; }
    QCoro::Task<bool> confirm(QString question) override
    {
        questions << question;
        // The reply is read when the question is asked, so a test sets `answer` before it makes
        // the call that asks.
        co_return answer;
    }

    QStringList toasts;
    QStringList questions;
    bool answer = true;
};

// A list reply of `count` orders named prefix1, prefix2, ...
std::string listReply(int count, const std::string& prefix)
{
    // Starting from an array makes a count of 0 send an empty list; a plain Json would send null.
    Json list = Json::array();
    for (int i = 1; i <= count; ++i) {
        std::string id = prefix;
        id += std::to_string(i);
        std::string vchcode = "V";
        vchcode += std::to_string(i);
        list.push_back(Json{{"warehouseTaskId", id}, {"vchcode", vchcode}});
    }
    // The total is 99 whatever the count. The paging tests therefore show that "has more" depends
    // on how many orders came, not on this figure: 14 orders with a total of 99 still mean no
    // more.
    return Json{{"code", 200}, {"message", "成功"}, {"data", Json{{"total", 99}, {"list", list}}}}.dump();
}

// A missing id becomes an empty text, so an order without one shows up as a difference in the
// comparison and is not skipped.
std::vector<std::string> taskIds(const std::vector<channel::BillChannelDetailDto>& orders)
{
    std::vector<std::string> out;
    for (const auto& o : orders)
        out.push_back(o.warehouseTaskId.value_or("").toStdString());
    return out;
}

using Ids = std::vector<std::string>;

} // namespace

class ChannelOrdersTest : public SimTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first because the login and the store build on it. The store's
        // ktypeId is what the list query later sends, and the refresh test looks for it in the
        // request.
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.ktypeId = QStringLiteral("600001");
        // A failed assertion here keeps the test body from running without a store.
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
    }

    // Gives the requests recorded so far for one call, oldest first. Tests count them to show that
    // something was, or was not, sent.
    std::vector<backendsim::RecordedRequest> sent(const std::string& call)
    {
        return sim().requestsTo("/sale/shopsale/verificate/" + call);
    }
    Json lastBody(const std::string& call)
    {
        const auto s = sent(call);
        // With no request yet this gives a null Json, so the comparisons fail in the test and
        // back() is not called on an empty list.
        return s.empty() ? Json() : s.back().json();
    }
    // Sets a reply for one request only; the request after it gets the simulator's own data again.
    // It must be set before the call it is meant for, and a delay lets a later request overtake
    // it.
    void answer(const std::string& call, const std::string& body, int delayMs = 0)
    {
        backendsim::Fault f;
        f.status = 200;
        f.body = body;
        f.times = 1;
        f.delayMs = delayMs;
        sim().setFault("/sale/shopsale/verificate/" + call, f);
    }
    // Waits until the simulator has received at least this many requests, which also tells a test
    // that a reply set for one request has been taken.
    bool waitForRequests(const std::string& call, size_t count)
    {
        return waitUntil([&] { return sent(call).size() >= count; });
    }

    // Members are built in the order they are declared, and `state` receives `prompts` in its
    // constructor, so `prompts` has to stay first.
    RecordingPrompts prompts;
    ChannelOrdersState state{prompts};
};

TEST_F(ChannelOrdersTest, AFullPageOffersMoreAndLoadMoreAppendsTheNextPage)
{
    // 15 orders fill a page, since the request asks for a pageSize of 15, and a full page means
    // there may be another.
    answer("queryVerificateHeaderInfo", listReply(15, "A"));
    run(state.reloadRequestData());
    EXPECT_TRUE(state.hasMore());
    EXPECT_EQ(state.orders().size(), 15u);
    EXPECT_EQ(lastBody("queryVerificateHeaderInfo")["pageIndex"], 1);

    answer("queryVerificateHeaderInfo", listReply(14, "B"));
    // The 14 orders of the second page are fewer than 15, so this load reports the end. They are
    // added behind the first 15, giving 29 with A1 first and B14 last.
    EXPECT_EQ(run(state.onLoadData()), kit::LoadState::AllFinish);
    EXPECT_EQ(lastBody("queryVerificateHeaderInfo")["pageIndex"], 2);
    EXPECT_EQ(lastBody("queryVerificateHeaderInfo")["pageSize"], 15);
    ASSERT_EQ(state.orders().size(), 29u);
    EXPECT_EQ(state.orders().front().warehouseTaskId, "A1");
    EXPECT_EQ(state.orders().back().warehouseTaskId, "B14");
    EXPECT_FALSE(state.hasMore());

    // Nothing more is asked once a short page came.
    const size_t asked = sent("queryVerificateHeaderInfo").size();
    EXPECT_EQ(run(state.onLoadData()), kit::LoadState::LoadFinish);
    EXPECT_EQ(sent("queryVerificateHeaderInfo").size(), asked);

    // 14 on the first page: no more.
    answer("queryVerificateHeaderInfo", listReply(14, "C"));
    // A reload starts again and replaces the list: 14 orders remain, not 29 + 14.
    run(state.reloadRequestData());
    EXPECT_FALSE(state.hasMore());
    EXPECT_EQ(state.orders().size(), 14u);
}

TEST_F(ChannelOrdersTest, RefreshKeepsTheTabAndDropsFilterAndSearch)
{
    run(state.initData());
    // The first load lists the waiting orders and also fetches the detail of the first one, which
    // the right area then shows.
    EXPECT_EQ(taskIds(state.orders()), (Ids{"7001", "7003", "7005"}));
    EXPECT_EQ(state.currentDetail()->warehouseTaskId, "7001");

    run(state.setTab(1));
    EXPECT_EQ(taskIds(state.orders()), (Ids{"7002", "7004"}));
    run(state.search(QStringLiteral(" XS2026 ")));
    EXPECT_EQ(lastBody("queryVerificateHeaderInfo")["queryParams"]["billNumber"], " XS2026 "); // as typed

    run(state.initData());
    EXPECT_EQ(state.tabIndex(), 1);
    EXPECT_TRUE(state.searchText().isEmpty());
    // The tab survives the refresh, so the query still asks for DONE. A dropped search is sent as
    // null and not as an empty text.
    const Json q = lastBody("queryVerificateHeaderInfo")["queryParams"];
    EXPECT_EQ(q["stateEnum"], "DONE");
    EXPECT_TRUE(q["billNumber"].is_null());
    EXPECT_EQ(q["ktypeId"], "600001");
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QDateTime begin = QDateTime::fromString(QString::fromStdString(q["beginTime"].get<std::string>()), format);
    const QDateTime end = QDateTime::fromString(QString::fromStdString(q["endTime"].get<std::string>()), format);
    // The end of the range is the time of the refresh, so a minute is allowed between it and the
    // check. The length is exact all the same: 604800 seconds are seven days.
    EXPECT_LE(std::abs(end.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_EQ(begin.secsTo(end), 604800);
    EXPECT_EQ(taskIds(state.orders()), (Ids{"7002", "7004"}));

    // An empty answer clears the right area too.
    ASSERT_TRUE(state.currentDetail());
    answer("queryVerificateHeaderInfo", listReply(0, "N"));
    run(state.reloadRequestData());
    EXPECT_TRUE(state.orders().empty());
    EXPECT_FALSE(state.currentDetail());
}

// A reload or a row tap answered late does not overwrite the later one.
TEST_F(ChannelOrdersTest, OnlyTheLatestLoadIsShown)
{
    answer("queryVerificateHeaderInfo", listReply(15, "OLD"), 400);
    auto slow = state.reloadRequestData();
    // The delayed reply serves a single request. Waiting until the first load has arrived makes
    // sure that load takes it and the tab's load gets the simulator's own list.
    ASSERT_TRUE(waitForRequests("queryVerificateHeaderInfo", 1));
    run(state.setTab(0));
    // The slow load runs to its end before the checks, so its late answer has had its chance to
    // overwrite the list.
    testsupport::waitFor(std::move(slow));
    EXPECT_EQ(taskIds(state.orders()), (Ids{"7001", "7003", "7005"}));
    // The late page had 15 orders and would have set this to true, so a stale answer must leave
    // the paging alone as well as the list.
    EXPECT_FALSE(state.hasMore());

    // Loading the list has already fetched details, so the wait counts from here and not from
    // zero.
    const size_t detailsBefore = sent("queryVerificateBillInfo").size();
    answer("queryVerificateBillInfo",
           R"({"code":200,"message":"成功","data":[{"warehouseTaskId":"7001","billNumber":"STALE"}]})", 400);
    // Row 0 is 7001 and row 1 is 7003. The delayed answer for row 0 carries a bill number of its
    // own and comes after that of row 1.
    auto slowDetail = state.selectRow(0);
    ASSERT_TRUE(waitForRequests("queryVerificateBillInfo", detailsBefore + 1));
    run(state.selectRow(1));
    testsupport::waitFor(std::move(slowDetail));
    EXPECT_EQ(state.currentDetail()->warehouseTaskId, "7003");
    EXPECT_EQ(state.selectedIndex(), 1);
}

TEST_F(ChannelOrdersTest, PickUpByCode)
{
    // An empty code is stopped before any request, and the toast is the one sign the cashier gets.
    EXPECT_FALSE(run(state.lookupCode(QString())));
    EXPECT_EQ(prompts.toasts, QStringList{"请输入核销码"});
    EXPECT_TRUE(sent("queryBillInfoByNumber").empty());

    ASSERT_TRUE(run(state.lookupCode(QStringLiteral("80001234"))));
    EXPECT_EQ(state.pickupDetail().pickupCode, "80001234");
    EXPECT_EQ(state.pickupDetail().deliverDetail.size(), 4u); // rows as sent
    EXPECT_FALSE(state.isVerified());

    // Pressed twice: one verification goes out.
    auto first = state.verifyPickup();
    auto second = state.verifyPickup();
    EXPECT_TRUE(testsupport::waitFor(std::move(first)));
    EXPECT_FALSE(testsupport::waitFor(std::move(second)));
    EXPECT_EQ(sent("doVerificate").size(), 1u);
    EXPECT_TRUE(state.isVerified());

    // The next code shows its goods again.
    ASSERT_TRUE(run(state.lookupCode(QStringLiteral("80009999"))));
    // The verified mark belongs to the order last verified, so looking up another code has to
    // clear it.
    EXPECT_FALSE(state.isVerified());

    // An order without a bill code does not open the drawer.
    answer("queryBillInfoByNumber", R"({"code":200,"message":"成功","data":[{"warehouseTaskId":"7001","vchcode":""}]})");
    // The reply is a success with an order in it; the empty vchcode alone makes the lookup fail.
    EXPECT_FALSE(run(state.lookupCode(QStringLiteral("80001234"))));
}

TEST_F(ChannelOrdersTest, HandOverFromTheDetailPanel)
{
    run(state.initData());
    ASSERT_EQ(state.currentDetail()->warehouseTaskId, "7001");

    EXPECT_FALSE(run(state.verifyShownOrder(QString())));
    EXPECT_EQ(prompts.toasts, QStringList{"请输入核销码"});
    EXPECT_TRUE(sent("verifyWithOrder").empty());

    // "系统发货" asks first; "取消" sends nothing.
    prompts.answer = false;
    EXPECT_FALSE(run(state.sendShownOrder()));
    // The question is noted even though the reply was no, so the test sees both that it was asked
    // and that nothing followed.
    EXPECT_EQ(prompts.questions, QStringList{"确定系统发货吗？"});
    EXPECT_TRUE(sent("doCorviLocalSend").empty());

    // Pressed twice: one question, one request.
    prompts.answer = true;
    // The delay keeps the first request open while the second press comes in.
    answer("doCorviLocalSend", R"({"code":200,"message":"成功","data":{"success":true}})", 200);
    auto first = state.sendShownOrder();
    auto second = state.sendShownOrder();
    EXPECT_FALSE(testsupport::waitFor(std::move(second)));
    EXPECT_TRUE(testsupport::waitFor(std::move(first)));
    EXPECT_EQ(sent("doCorviLocalSend").size(), 1u);
    // Two in all: one from the refused attempt above and one from the double press, whose second
    // call must not ask again.
    EXPECT_EQ(prompts.questions.size(), 2);

    // A verification refreshes the page: the order leaves the waiting tab.
    EXPECT_TRUE(run(state.verifyShownOrder(QStringLiteral("80001234"))));
    EXPECT_EQ(taskIds(state.orders()), (Ids{"7003", "7005"}));
}

TEST_F(ChannelOrdersTest, AnEditedRowIsSavedWithAllRowsOfTheOrder)
{
    run(state.initData());
    // False asks for the order in the detail panel and true for the one in the pick-up drawer. The
    // pointer leads into the state, so it is fetched again after a load and not kept.
    channel::BillChannelDetailDto* order = state.editedOrder(false);
    ASSERT_TRUE(order);
    channel::ChannelRowEdit edit(*channel::rowAt(*order, RowRef{0, 0}));
    model::GoodsDetailDto chosen = edit.lineForChoice();
    chosen.batchNo = QStringLiteral("20261202");
    edit.takeBatch(chosen);

    // The save takes the order's id and the row's place, not a pointer, so it can find out that
    // another order is shown by now.
    ASSERT_TRUE(run(state.saveRow(false, QStringLiteral("7001"), RowRef{0, 0}, edit.confirmed())));
    EXPECT_EQ(prompts.toasts, QStringList{"编辑成功"});
    const Json body = lastBody("updateTaskDetails");
    EXPECT_EQ(body["taskId"], "7001");
    ASSERT_EQ(body["taskDetails"].size(), 4u); // combo header and details included
    // The header is row 0 of the request, so the combo's first detail, {0, 0} in the grouped
    // order, is row 1.
    EXPECT_EQ(body["taskDetails"][1]["warehouseTaskDetailId"], "70012");
    EXPECT_EQ(body["taskDetails"][1]["batchno"], "20261202");

    // An order replaced while the dialog was open is not written to.
    EXPECT_FALSE(run(state.saveRow(false, QStringLiteral("7003"), RowRef{0, 0}, edit.confirmed())));
    EXPECT_EQ(sent("updateTaskDetails").size(), 1u);

    // In the pick-up drawer the order's rows are flat as sent.
    ASSERT_TRUE(run(state.lookupCode(QStringLiteral("80001234"))));
    // The same detail has another address here: {1, -1} in the flat drawer rows instead of {0, 0}
    // under its combo header.
    channel::ChannelRowEdit inDrawer(*channel::rowAt(*state.editedOrder(true), RowRef{1, -1}));
    ASSERT_TRUE(run(state.saveRow(true, QStringLiteral("7001"), RowRef{1, -1}, inDrawer.confirmed())));
    const Json drawerBody = lastBody("updateTaskDetails");
    ASSERT_EQ(drawerBody["taskDetails"].size(), 4u);
    EXPECT_EQ(drawerBody["taskDetails"][1]["batchno"], "20261202"); // as stored by the first save
}

// ---- the page's widgets ----

class ChannelOrdersPageTest : public ChannelOrdersTest {
protected:
    void SetUp() override
    {
        // The simulator, login and store have to be ready before a page opens, since the page
        // loads its orders as soon as it is shown.
        ChannelOrdersTest::SetUp();
        window.navigator()->push(new QLabel("home"));
        window.resize(1600, 1000);
        window.show();
        // Made active because keyboard focus goes to the active window, and the pick-up tests type
        // into a field.
        QApplication::setActiveWindow(&window);
    }
    void TearDown() override
    {
        // The window closes while the simulator is still up; the base class takes its part down
        // afterwards.
        window.close();
        ChannelOrdersTest::TearDown();
    }

    // Opens the page and waits until the first order's detail has come, so a test can read the
    // list and the detail straight away. The page has a state of its own: these tests use
    // page->state() and not the fixture's `state`.
    BillChannelOrdersQuery* openPage()
    {
        BillChannelOrdersQuery::open(window.navigator()->topPage());
        auto* page = window.findChild<BillChannelOrdersQuery*>();
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns one. The callers assert the pointer themselves.
        EXPECT_TRUE(page);
        if (page) {
            EXPECT_TRUE(waitUntil([&] { return page->state().currentDetail().has_value(); }));
        }
        return page;
    }
    // Reads the toasts that exist in the window at this moment; one that has already been removed
    // is not listed.
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }
    // Runs the event loop until a child of the type exists and gives null after the time limit, so
    // callers assert the result. A hidden widget counts as found too.
    template <class T>
    T* waitForChild()
    {
        T* found = nullptr;
        waitUntil([&] { return (found = window.findChild<T*>()) != nullptr; });
        return found;
    }

    // Only a visible dialog counts, because one that was just closed can stay in the window for a
    // while before it is deleted.
    channel::BillChannelOrderSnBatchDialog* shownDialog() const
    {
        for (auto* d : window.findChildren<channel::BillChannelOrderSnBatchDialog*>())
            if (d->isVisible())
                return d;
        return nullptr;
    }

    kit::MainWindow window;
};

TEST_F(ChannelOrdersPageTest, ShowsTheListAndTheChosenOrder)
{
    // The detail of a combo order paid on New Year's Eve.
    answer("queryVerificateBillInfo", R"({"code":200,"message":"成功","data":[{
      "warehouseTaskId": "7001", "vchcode": "900001", "selfDeliveryMode": "CUSTOMER_COLLECT",
      "payTime": "2024-12-31 20:30:00", "state": {"processState": "WAIT_SEND", "freightSyncState": "FAIL"},
      "deliverDetail": [
        {"warehouseTaskDetailId": "1", "ptypeId": "P1", "unitId": "0", "gift": false, "comboRowId": "7", "comboRowParId": "0", "comboId": "12", "combo": true, "unitQty": 1},
        {"warehouseTaskDetailId": "2", "ptypeId": "P2", "unitId": "0", "gift": false, "comboRowId": "71", "comboRowParId": "7", "comboId": "0", "combo": false, "unitQty": 2},
        {"warehouseTaskDetailId": "3", "ptypeId": "P3", "unitId": "0", "gift": false, "comboRowId": "72", "comboRowParId": "7", "comboId": "0", "combo": false, "unitQty": 2}]}]})");
    // The reply above has to be set by now, because opening the page fetches the detail. It serves
    // that one request, and the tab opened later gets the simulator's detail.
    BillChannelOrdersQuery* page = openPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->list()->itemCount(), 3);
    const QStringList texts = page->detail()->texts();
    // The two details make 2 + 2 pieces and the header is left out. The order time is the stored
    // 20:30 plus eight hours, on the next day.
    for (const char* text : {"共4.0件", "核销数量：4", "订单时间：2025-01-01 04:30:00"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text << " in " << texts.join('|').toStdString();
    // WAIT_SEND with a failed sync is not handed over, so the pick-up order still has both of its
    // action buttons.
    ASSERT_TRUE(page->detail()->verifyButton());
    ASSERT_TRUE(page->detail()->sendButton());

    // A combo header starts folded; its toggle shows its details.
    const auto goodsRows = [&] {
        int shown = 0;
        for (QWidget* row : page->detail()->findChildren<QWidget*>(QStringLiteral("goodsRow")))
            shown += row->isVisibleTo(page->detail()) ? 1 : 0;
        return shown;
    };
    // The rows drawn for the arrived order show at the layout's queued show.
    EXPECT_TRUE(waitUntil([&] { return goodsRows() == 1; })) << goodsRows();
    page->detail()->toggleCombo(0);
    EXPECT_TRUE(waitUntil([&] { return goodsRows() == 3; })) << goodsRows();

    // The sent tab: a handed-over pick-up order has the verified footer.
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("tabSent")), Qt::LeftButton);
    // Waits for the detail and not just the list, since the detail is fetched after it. The first
    // half of the condition guards against the moment when no order is shown.
    ASSERT_TRUE(waitUntil([&] {
        return page->state().currentDetail() && page->state().currentDetail()->warehouseTaskId == "7002";
    }));
    EXPECT_EQ(page->list()->itemCount(), 2);
    EXPECT_TRUE(page->detail()->texts().contains("核销状态：已核销"));
    EXPECT_TRUE(page->detail()->printButton());
    EXPECT_FALSE(page->detail()->verifyButton());
}

TEST_F(ChannelOrdersPageTest, RowEditFromTheDetailPanel)
{
    BillChannelOrdersQuery* page = openPage();
    ASSERT_TRUE(page);
    // The pointer leads into the page's own state, so the changes below give the shown order the
    // case that is needed.
    channel::BillChannelDetailDto* order = page->state().editedOrder(false);

    // Goods with a marked-up cost are refused.
    channel::BillChannelTaskDetail* plain = channel::rowAt(*order, RowRef{1, -1});
    // Without a batch or serial setting the tap would be ignored silently. Turning the batch on
    // leaves the cost mode as the reason for the refusal.
    plain->batchenabled = true;
    plain->costMode = 1;
    run(page->editRow(false, RowRef{1, -1}));
    EXPECT_TRUE(toasts().contains("个别加价商品暂不支持修改批次号/序列号"));
    EXPECT_FALSE(window.findChild<channel::BillChannelOrderSnBatchDialog*>());

    // A batch and serial row without a batch yet: the taller dialog, and
    // no serial choice before a batch.
    channel::rowAt(*order, RowRef{0, 0})->batchNo.clear();
    // The edit ends only when its dialog closes, so the task is kept and not run to its end here;
    // waiting for the dialog runs the events it needs.
    auto editing = page->editRow(false, RowRef{0, 0});
    auto* dialog = waitForChild<channel::BillChannelOrderSnBatchDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->rules().height(), 370);
    ASSERT_TRUE(dialog->batchField() && dialog->serialField());
    EXPECT_EQ(dialog->serialField()->text(), "SN0001,SN0002");
    // The refusal ends this call at once without opening the serial page, which is why it can
    // simply be run.
    run(dialog->chooseSerials());
    EXPECT_TRUE(toasts().contains("请先选择批次号"));
    EXPECT_FALSE(window.findChild<goods::GoodsBindSnPage*>());

    dialog->confirm();
    testsupport::waitFor(std::move(editing));
    ASSERT_TRUE(waitUntil([&] { return toasts().contains("编辑成功"); }));
    // Confirming sends all four rows of the order although only one was open in the dialog.
    EXPECT_EQ(lastBody("updateTaskDetails")["taskDetails"].size(), 4u);

    // "取消" sends nothing.
    ASSERT_TRUE(waitUntil([&] { return !shownDialog(); }));
    auto cancelled = page->editRow(false, RowRef{0, 0});
    ASSERT_TRUE(waitUntil([&] { return shownDialog() != nullptr; }));
    for (auto* b : shownDialog()->findChildren<QPushButton*>())
        if (b->text() == "取消")
            QTest::mouseClick(b, Qt::LeftButton);
    testsupport::waitFor(std::move(cancelled));
    // Still the single request from the confirmed edit.
    EXPECT_EQ(sent("updateTaskDetails").size(), 1u);
}

TEST_F(ChannelOrdersPageTest, PickUpDrawer)
{
    BillChannelOrdersQuery* page = openPage();
    ASSERT_TRUE(page);
    // Set before the scan, because the lookup takes this reply. It has a payment method but no
    // pick-up time, which decides the two texts checked below.
    answer("queryBillInfoByNumber", R"({"code":200,"message":"成功","data":[{
      "warehouseTaskId": "7001", "vchcode": "900001", "extend": {"payMethod": "支付宝"},
      "deliverDetail": [{"warehouseTaskDetailId": "70014", "ptypeId": "P70014", "unitId": "0", "gift": false, "unitQty": 2}]}]})");
    // This task too ends only when the dialog is done, so it is waited for after the code has been
    // entered.
    auto scanning = page->showChannelScanDialog();
    auto* scan = waitForChild<channel::BillChannelScan>();
    ASSERT_TRUE(scan);
    // The code field takes the focus as the dialog opens, so a scanner (or
    // the keyboard) types into it; its icon is one the till can draw.
    ASSERT_TRUE(waitUntil([&] { return scan->window()->focusWidget() == scan->input(); }));
    auto* icon = scan->findChild<kit::IconFont*>(QStringLiteral("pickupCodeIcon"));
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->svgText().isEmpty());
    QTest::keyClicks(scan->window()->focusWidget(), QStringLiteral("80001234"));
    EXPECT_EQ(scan->input()->text(), QStringLiteral("80001234"));
    // Return submits the code. The lookup succeeds because the reply has a bill code, and that
    // opens the drawer.
    QTest::keyClick(scan->input(), Qt::Key_Return);
    testsupport::waitFor(std::move(scanning));
    ASSERT_TRUE(page->isEndDrawerOpen());
    const QStringList texts = page->drawer()->texts();
    EXPECT_TRUE(texts.contains("支付方式：支付宝")) << texts.join('|').toStdString();
    // A time that was not sent leaves the label with nothing behind it; the line is still there.
    EXPECT_TRUE(texts.contains("提货时间："));

    // Pressed twice (the second press may reach the button being replaced).
    QPointer<QPushButton> verify = page->drawer()->verifyButton();
    ASSERT_TRUE(verify);
    QTest::mouseClick(verify, Qt::LeftButton);
    QTest::mouseClick(verify ? verify.data() : page->drawer()->verifyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->state().isVerified(); }));
    // Both presses together may send one verification only.
    EXPECT_EQ(sent("doVerificate").size(), 1u);
    EXPECT_TRUE(page->drawer()->texts().contains("核销成功"));
}

// A pick-up verified in the drawer, by the cashier's taps and keys: the
// order leaves "待发货" at once, the order beside the list is the next one,
// and "已发货" lists it.
TEST_F(ChannelOrdersPageTest, APickedUpOrderLeavesTheWaitingList)
{
    BillChannelOrdersQuery* page = openPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(taskIds(page->state().orders()), (Ids{"7001", "7003", "7005"}));
    EXPECT_EQ(page->list()->itemCount(), 3);

    // The button is looked up by its label and pressed with the mouse, so the test takes the
    // cashier's way and does not call the scan dialog directly.
    QPushButton* pickup = nullptr;
    for (auto* b : page->findChildren<QPushButton*>())
        if (b->text() == "到店核销自提")
            pickup = b;
    ASSERT_TRUE(pickup);
    QTest::mouseClick(pickup, Qt::LeftButton);
    auto* scan = waitForChild<channel::BillChannelScan>();
    ASSERT_TRUE(scan);
    ASSERT_TRUE(waitUntil([&] { return scan->window()->focusWidget() == scan->input(); }));
    // The keys go to whatever has the focus, as a scanner's would, so the code arrives only if the
    // field really took it.
    QTest::keyClicks(scan->window()->focusWidget(), QStringLiteral("80001234"));
    QTest::keyClick(scan->window()->focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return page->isEndDrawerOpen(); }));
    EXPECT_EQ(page->state().pickupDetail().warehouseTaskId, "7001");

    QTest::mouseClick(page->drawer()->verifyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->state().isVerified(); }));
    EXPECT_TRUE(page->drawer()->texts().contains("核销成功"));
    // The order is marked verified before the reloaded list has arrived, so the list is waited for
    // separately.
    ASSERT_TRUE(waitUntil([&] { return taskIds(page->state().orders()) == Ids{"7003", "7005"}; }))
        << "the waiting list still holds the order picked up";
    // The widget is checked apart from the state, because the state can be right while the old
    // rows are still drawn.
    EXPECT_TRUE(waitUntil([&] { return page->list()->itemCount() == 2; }));
    // The first order was the one shown, so once it has gone the detail has to move on to 7003.
    EXPECT_TRUE(waitUntil([&] { return page->state().currentDetail()->warehouseTaskId == "7003"; }));
    // The drawer stays on its result until the cashier closes it.
    EXPECT_TRUE(page->isEndDrawerOpen());
    // The reload of the list must leave the drawer's own order and its verified mark as they were.
    EXPECT_TRUE(page->state().isVerified());

    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("tabSent")), Qt::LeftButton);
    // The order only has to be in the sent list; its place there is left open.
    ASSERT_TRUE(waitUntil([&] {
        const Ids ids = taskIds(page->state().orders());
        return std::find(ids.begin(), ids.end(), "7001") != ids.end();
    }));
}
