// The filters of the transfer and the requisition lists, the rows' states
// and the requisition's buttons.
#include "TransferFixture.h"
#include "transfer/TransferLists.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using core::Json;
using namespace transfer;

// Takes one filter through a chain of changes. The running count of the signal is the point: it
// rises by one for a real change and stays put for a refused or repeated one, so the steps depend
// on their order.
TEST(TransferFilter, OpeningQueryDirectionChangeAndQuery)
{
    QDateTime clock(QDate(2026, 11, 30), QTime(0, 0));
    // Reads clock by reference, so moving it further down moves the controller's time as well.
    TransferFilterController f([&] { return clock; });
    QSignalSpy changed(&f, &TransferFilterController::changed);
    const QString own = QStringLiteral("600001");

    const Json opening = f.request(1, own);
    EXPECT_EQ(opening["pageSize"], 20);
    const Json& q = opening["queryParams"];
    EXPECT_EQ(q["vchtypes"], Json::array({3000}));
    EXPECT_EQ(q["orderSaleModeList"], Json::array());
    EXPECT_EQ(q["postStateList"], Json::array({550, 600, 800}));
    EXPECT_EQ(q["ktypeId"], "600001");
    EXPECT_TRUE(q["ktypeId2"].is_null());
    // Local times go out in UTC. With a zone eight hours ahead, the end 2026-11-30 00:00 becomes
    // 16:00 of the day before, and the start thirty days earlier, 2026-10-31 00:00, becomes
    // 2026-10-30 16:00. The figures hold only in such a zone.
    EXPECT_EQ(q["startTime"], "2026-10-30T16:00:00.000Z");
    EXPECT_EQ(q["endTime"], "2026-11-29T16:00:00.000Z");

    // One call changes three things but signals once: the state goes back to the default of the
    // new direction, the list of states gains 500, and the own warehouse moves from ktypeId to
    // ktypeId2, leaving the other side null.
    f.setTransferType(kIn);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.postState(), "全部");
    const Json in = f.request(1, own)["queryParams"];
    EXPECT_EQ(in["postStateList"], Json::array({500, 550, 600, 800}));
    EXPECT_EQ(in["ktypeId2"], "600001");
    EXPECT_TRUE(in["ktypeId"].is_null());
    f.setTransferType(kOut);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(f.postState(), "已出库");
    f.setPostState(QStringLiteral("待入库")); // not offered for "调出"
    EXPECT_EQ(changed.count(), 2);

    f.query(QString());
    EXPECT_EQ(changed.count(), 2); // nothing changed
    f.query(QStringLiteral("DBD"));
    EXPECT_EQ(changed.count(), 3);

    // An hour later "查询" finds what was made since opening.
    clock = clock.addSecs(3600);
    f.query(QStringLiteral("DBD"));
    // The search text is the same as before; the end time moving from 00:00 to 01:00 is what
    // counts as the change.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(f.endTime(), "2026-11-30 01:00:00");
}

TEST(TransferFilter, RangeChecks)
{
    const QDateTime opened(QDate(2026, 11, 30), QTime(12, 0));
    TransferFilterController f([&] { return opened; });
    EXPECT_EQ(f.setStartTime(opened.addSecs(1)), "开始时间不可以大于结束时间，请重新选择!");
    // Also sets up the next check: the start now equals the end, so an end one second earlier
    // falls before it. With the start still thirty days back that end would pass.
    EXPECT_TRUE(f.setStartTime(opened).isEmpty()); // the same second passes
    EXPECT_EQ(f.setEndTime(opened.addSecs(-1)), "结束时间不可以小于开始时间，请重新选择!");
    EXPECT_TRUE(f.setEndTime(opened).isEmpty());
    // Thirty days back from the fixed clock, although the chosen start has moved up to noon of the
    // same day.
    EXPECT_EQ(f.earliestStart(), opened.addDays(-30));
    EXPECT_EQ(rowStateText(550), "待入库");
    // A state without a text of its own gives an empty string, not its number.
    EXPECT_EQ(rowStateText(600), "");
}

TEST(RequisitionFilter, QueryByRoleAndChoice)
{
    const std::optional<QString> own = QStringLiteral("600001");
    RequisitionFilter f = RequisitionFilter::opening(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
    // The time of day is dropped: from 12-14 09:30 the range runs from midnight two days earlier
    // to the midnight that ends the day, so the whole of today is inside.
    EXPECT_EQ(f.startTime, "2026-12-12 00:00:00");
    EXPECT_EQ(f.endTime, "2026-12-15 00:00:00");

    // The role decides which side carries the own warehouse: ktypeId2 for the requester, ktypeId
    // for the supplier, with nullopt on the other. A delivery state of nullptr expects a JSON
    // null, so "全部" is not mistaken for 0, which is "待出库".
    struct Case {
        QString role, delivery, state;
        std::optional<QString> ktypeId, ktypeId2;
        Json deliveryState;
        std::optional<std::vector<long long>> states;
    };
    const Case cases[] = {
        {kRequester, "全部", "全部", std::nullopt, own, nullptr, std::nullopt},
        {kSupplier, "待出库", "全部", own, std::nullopt, 0, std::nullopt},
        {kSupplier, "已出库", "全部", own, std::nullopt, 1, std::nullopt},
        {kRequester, "全部", "已提交", std::nullopt, own, nullptr, std::vector<long long>{500, 600}},
        {kRequester, "全部", "未提交", std::nullopt, own, nullptr, std::vector<long long>{0}},
    };
    for (const Case& c : cases) {
        // Each case works on a copy, as f has to keep its opening values for the time check and
        // for the role steps after the loop.
        RequisitionFilter g = f;
        g.role = c.role;
        g.deliveryFilter = c.delivery;
        g.stateFilter = c.state;
        const RequisitionQuery q = requisitionQuery(g, own);
        EXPECT_EQ(q.ktypeId, c.ktypeId) << c.role.toStdString() << c.delivery.toStdString() << c.state.toStdString();
        EXPECT_EQ(q.ktypeId2, c.ktypeId2);
        EXPECT_EQ(q.deliveryState, c.deliveryState);
        EXPECT_EQ(q.postStateList, c.states);
        EXPECT_EQ(q.startTime, f.startTime); // local text, as shown
    }

    f.stateFilter = QStringLiteral("已提交");
    // Changing the role drops the chosen state, and coming back to the first role does not bring
    // it back.
    f.pickRole(kSupplier);
    f.pickRole(kRequester);
    EXPECT_EQ(f.stateFilter, "全部");
}

TEST(RequisitionRows, StatesAndButtons)
{
    const std::optional<QString> own = QStringLiteral("600001");
    model::TransferOrderDTO mine;
    mine.ktypeId2 = own;
    mine.postState = 0;
    // With the own warehouse in ktypeId2 the row goes by postState; with another store's there, it
    // goes by relationState, where an unset value still reads "待出库".
    EXPECT_EQ(requisitionRowState(mine, own).text, "未提交");
    EXPECT_TRUE(requisitionRowState(mine, own).red);
    model::TransferOrderDTO theirs;
    theirs.ktypeId2 = QStringLiteral("600002");
    EXPECT_EQ(requisitionRowState(theirs, own).text, "待出库");
    theirs.relationState = 1;
    EXPECT_EQ(requisitionRowState(theirs, own).text, "已出库");

    // With these rights given, a button missing below comes from the bill's state or side; the
    // last check turns this round and takes the rights away.
    settings::PermissionDto all;
    all.shopsaletransferOrderdelete = all.shopsaletransferOrderconfirm = all.shopsaletransferOrdersend =
        all.shopsaletransferOrderprint = true;
    model::OrderBillDTO request;
    request.ktypeId2 = own;
    request.postState = QStringLiteral("UNCONFIRMED");
    auto b = requisitionButtons(request, all, own);
    EXPECT_TRUE(b.remove && b.submit && !b.ship && b.print);

    model::OrderBillDTO other;
    other.ktypeId2 = QStringLiteral("600002");
    other.postState = QStringLiteral("PROCESS_COMPLETED");
    EXPECT_FALSE(requisitionButtons(other, all, own).ship); // order state unknown
    other.intOrderOverState = 0;
    EXPECT_TRUE(requisitionButtons(other, all, own).ship);
    model::TdBillCoreDTO made;
    made.postState = 0;
    other.goodBillList = std::vector<model::TdBillCoreDTO>{made};
    // A transfer bill already made does not hide shipping while it is at state 0; at 500 it does.
    EXPECT_TRUE(requisitionButtons(other, all, own).ship);
    other.goodBillList->front().postState = 500;
    EXPECT_FALSE(requisitionButtons(other, all, own).ship);
    other.postState = QStringLiteral("UNCONFIRMED");
    // Cleared so that the bill at 500 cannot be what hides shipping in the next check.
    other.goodBillList.reset();
    b = requisitionButtons(other, all, own);
    EXPECT_FALSE(b.ship || b.submit || b.remove);
    EXPECT_FALSE(requisitionButtons(request, settings::PermissionDto{}, own).print);
}

TEST(RequisitionRows, DeleteFailureTexts)
{
    EXPECT_EQ(deleteFailureText(std::nullopt), "删除失败");
    model::OperationBillResponse r;
    model::ErrorDetailBean a, b;
    a.message = QStringLiteral("已生成调拨单");
    b.message = QStringLiteral("不能删除");
    // The bean in the middle has no message and must add nothing; the other two follow "删除失败。" in
    // their order with no separator between them.
    r.errorDetail = std::vector<model::ErrorDetailBean>{a, model::ErrorDetailBean{}, b};
    EXPECT_EQ(deleteFailureText(r), "删除失败。已生成调拨单不能删除");
}
