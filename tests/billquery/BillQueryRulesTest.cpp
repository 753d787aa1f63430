/*
 * Checks the rules behind the bill query page and its offline upload. The first part calls plain
 * functions with values made up here and compares their results: the list request for a mode and
 * its rights, badges, detail texts, columns, cells, and the take-back. The second part runs the
 * upload and the delete of held bills against the simulator, with offline bills kept in an SQLite
 * file that each test gets anew. There the tests compare three things: the notice returned, the
 * request sent, and what is left in the local store or on the back end.
 */
#include "billquery/BillQueryRules.h"
#include "localdb/BillDBManager.h"
#include "model/calls/BillModel.h"
#include "model/calls/BillModelOther.h"
#include "SimFixture.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using core::Json;
using namespace billquery;

namespace rules_test {

// The kind may be left unset, which gives a mark that is present but says nothing;
// BadgesOfMarksAndMemo has a case for it.
model::OrderBillMark mark(std::optional<model::BillMarkEnum> kind)
{
    model::OrderBillMark m;
    m.baseOrderMarkEnum = kind;
    return m;
}

TEST(BillQueryList, KindsFollowModeAndRights)
{
    struct Case {
        OrderBillType mode;
        bool sale, back, cross;
        std::vector<long long> vchtypes; // empty: not queried
        long long postState;
        bool withCashier;
    };
    // In the query the rights pick the kinds: sale gives 2000, returns give 2100, and either of
    // them brings 2200 along; with neither there is no query at all. Held bills ignore both rights
    // and ask for 2000 with post state 0, limited to the cashier unless bills of other registers
    // are wanted.
    const Case cases[] = {
        {OrderBillType::OrderSaled, true, true, false, {2000, 2100, 2200}, 8, false},
        {OrderBillType::OrderSaled, true, false, false, {2000, 2200}, 8, false},
        {OrderBillType::OrderSaled, false, true, false, {2100, 2200}, 8, false},
        {OrderBillType::OrderSaled, false, false, false, {}, 8, false},
        {OrderBillType::OrderSelling, false, false, false, {2000}, 0, true},
        {OrderBillType::OrderSelling, false, false, true, {2000}, 0, false},
    };
    for (const auto& c : cases) {
        ListScope scope;
        scope.mode = c.mode;
        scope.maySeeSaleBills = c.sale;
        scope.maySeeReturnBills = c.back;
        scope.crossCashBill = c.cross;
        scope.otypeId = "300001";
        // Set in all cases, so a null cashierId in the request means that the rules left it out
        // and not that it was unknown.
        scope.cashierId = QStringLiteral("400001");
        model::BillListScreenFilter filter;
        filter.billNumber = QStringLiteral("XS-1");
        const auto q = listQuery(scope, 2, filter);
        SCOPED_TRACE(testing::Message() << c.sale << c.back << c.cross);
        // An empty result tells the caller to ask nothing. There is no request to look into, so
        // the case ends here.
        if (c.vchtypes.empty()) {
            EXPECT_FALSE(q.has_value());
            continue;
        }
        ASSERT_TRUE(q.has_value());
        const Json body = q->toJson();
        const Json& p = body["queryParams"];
        EXPECT_EQ(body["pageIndex"], 2);
        EXPECT_EQ(body["pageSize"], 20);
        EXPECT_EQ(p["vchtypes"], Json(c.vchtypes));
        EXPECT_EQ(p["postState"], c.postState);
        EXPECT_EQ(p["businessTypeList"], Json::array({201, 202}));
        EXPECT_EQ(p["orderBillModel"], 6);
        EXPECT_EQ(p["billNumber"], "XS-1");
        EXPECT_EQ(p["otypeId"], "300001");
        // The list form of the post state is filled for held bills alone; the query sends null and
        // relies on the single postState value.
        EXPECT_EQ(p["postStateList"], c.mode == OrderBillType::OrderSelling ? Json::array({0}) : Json(nullptr));
        EXPECT_EQ(p["cashierId"], c.withCashier ? Json("400001") : Json(nullptr));
    }
}

TEST(BillQueryList, KindTextsAndTotals)
{
    struct Case {
        Json code;
        std::optional<QString> text;
        QString title;
    };
    // A code may come as a number or as text. Codes 9005 and 3000 have kind texts of their own,
    // yet the title knows just the sale and the return and calls the rest an exchange, even an
    // unknown or missing code.
    const Case cases[] = {
        {2000, QStringLiteral("SaleBill"), QStringLiteral("销售出库单")},
        {"2100", QStringLiteral("SaleBackBill"), QStringLiteral("销售退货单")},
        {2200, QStringLiteral("SaleChangeBill"), QStringLiteral("销售换货单")},
        {9005, QStringLiteral("TransferOrder"), QStringLiteral("销售换货单")},
        {3000, QStringLiteral("GoodsTrans"), QStringLiteral("销售换货单")},
        {1, std::nullopt, QStringLiteral("销售换货单")},
        {nullptr, std::nullopt, QStringLiteral("销售换货单")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vchtypeText(c.code), c.text) << c.code.dump();
        EXPECT_EQ(kindTitle(c.code), c.title) << c.code.dump();
    }
    // Trailing zeros go, but one decimal place stays: 12 becomes "12.0" and 12.50 becomes "12.5".
    // A missing total is the exception and reads "0".
    EXPECT_EQ(totalText(core::Decimal(12)), "12.0");
    EXPECT_EQ(totalText(*core::Decimal::parse("12.50")), "12.5");
    EXPECT_EQ(totalText(*core::Decimal::parse("0.125")), "0.125");
    EXPECT_EQ(totalText(std::nullopt), "0");
}

TEST(BillQueryList, BadgesOfMarksAndMemo)
{
    using model::BillMarkEnum;
    const Badge gift{QStringLiteral("充值赠品"), QStringLiteral("#EC808D")};
    const Badge points{QStringLiteral("积分兑换"), QStringLiteral("#EC808D")};
    struct Case {
        std::vector<std::optional<BillMarkEnum>> marks;
        std::optional<QString> memo;
        std::vector<Badge> badges;
    };
    // Marks with a badge come first and keep their order, and then the memo is not looked at. With
    // a normal mark alone, a memo beginning with "积分兑换" is shown in full. Without marks, "礼品券"
    // found inside the memo gives a badge with just that word, in another colour. A mark of unset
    // kind leaves the row without badges.
    const Case cases[] = {
        {{BillMarkEnum::NORMAL_BILL, BillMarkEnum::RECHARGE_GIFTS}, QStringLiteral("积分兑换xx"), {gift}},
        {{BillMarkEnum::INTEGRAL_EXCHANGE, BillMarkEnum::RECHARGE_GIFTS}, std::nullopt, {points, gift}},
        {{BillMarkEnum::NORMAL_BILL}, QStringLiteral("积分兑换xx"), {{QStringLiteral("积分兑换xx"), QStringLiteral("#EC808D")}}},
        {{}, QStringLiteral("用了礼品券两张"), {{QStringLiteral("礼品券"), QStringLiteral("#F59A23")}}},
        {{}, QStringLiteral("顾客自提"), {}},
        {{std::nullopt}, QStringLiteral("积分兑换xx"), {}},
        {{BillMarkEnum::NORMAL_BILL}, QString(), {}},
    };
    for (const auto& c : cases) {
        model::OrderBillItem row;
        for (const auto& k : c.marks)
            row.marks.push_back(mark(k));
        row.memo = c.memo;
        const auto got = rowBadges(row);
        EXPECT_EQ(got, c.badges) << qPrintable(c.memo.value_or("-")) << " " << c.marks.size();
    }
}

// The number is optional because a payment without one and a payment with an empty one are
// separate cases for payOutNo.
model::PaymentDto pay(const char* name, std::optional<QString> outNo)
{
    model::PaymentDto p;
    p.paywayFullname = QString::fromUtf8(name);
    p.outNo = outNo;
    return p;
}

TEST(BillQueryDetail, InfoTexts)
{
    model::GoodsBillDto none;
    EXPECT_EQ(paywayName(none), "");
    EXPECT_EQ(payOutNo(none), "暂无");
    EXPECT_EQ(vipName(none), "暂无");
    EXPECT_EQ(vipPhone(none), "暂无");

    model::GoodsBillDto paid;
    // The names of all three payments are joined, while the payment number skips the missing and
    // the empty one and comes from the third.
    paid.payment = {pay("现金", std::nullopt), pay("微信", QString()), pay("支付宝", QStringLiteral("T-9"))};
    // The member has a name but no phone, so each text must fall back by itself and not depend on
    // whether a member exists.
    paid.vipBillInfo = model::VipBillInfoBean();
    paid.vipBillInfo->name = QStringLiteral("王五");
    EXPECT_EQ(paywayName(paid), "现金,微信,支付宝");
    EXPECT_EQ(payOutNo(paid), "T-9");
    EXPECT_EQ(vipName(paid), "王五");
    EXPECT_EQ(vipPhone(paid), "暂无");

    const std::pair<std::optional<QString>, QString> states[] = {
        {QStringLiteral("Paied"), QStringLiteral("已支付")},
        {QStringLiteral("UnPay"), QStringLiteral("未支付")},
        {QString(), QStringLiteral("未知状态")},
        {std::nullopt, QStringLiteral("未知状态")},
    };
    // Only the state changes between the rounds, so the same empty bill is used again. Empty and
    // missing states both read as unknown.
    for (const auto& [state, text] : states) {
        none.payState = state;
        EXPECT_EQ(payStateText(none), text);
    }
}

settings::ColumnConfig column(const char* title, bool shown = true)
{
    settings::ColumnConfig c;
    c.title = QString::fromUtf8(title);
    c.isShow = shown;
    return c;
}

QStringList titles(const std::vector<settings::ColumnConfig>& columns)
{
    QStringList out;
    for (const auto& c : columns)
        out << c.title;
    return out;
}

TEST(BillQueryDetail, ColumnsDropAllAndEndWithSettings)
{
    bool added = false;
    // "全部" is dropped by its title and "单位" because it is switched off. As no "设置" is among the
    // rest, it is appended and the flag reports that.
    EXPECT_EQ(titles(shownColumns({column("全部"), column("条码"), column("单位", false), column("数量")}, &added)),
              QStringList({"条码", "数量", "设置"}));
    EXPECT_TRUE(added);
    // A "设置" that is already there keeps its place, even at the front. The flag is still true from
    // the call above, so it must be written on this path as well.
    EXPECT_EQ(titles(shownColumns({column("设置"), column("条码")}, &added)), QStringList({"设置", "条码"}));
    EXPECT_FALSE(added);
}

TEST(BillQueryDetail, CellsByColumn)
{
    model::GoodsDetailDto l;
    l.fullbarcode = QStringLiteral("6901");
    l.pFullName = QStringLiteral("可乐");
    l.skuName = QStringLiteral("红色");
    l.unitName = QStringLiteral("瓶");
    // The amounts are chosen to agree with each other: 9.00 + 0.45 is the subtotal 9.45, which
    // over a quantity of 3 gives the present price 3.15, the same as 3.50 at 0.9. The saving is
    // 1.50 - 0.45 = 1.05.
    l.unitQty = *core::Decimal::parse("3.0");
    l.discount = *core::Decimal::parse("0.9");
    l.currencyPrice = *core::Decimal::parse("3.50");
    l.currencyDisedTaxedTotal = *core::Decimal::parse("9.00");
    l.currencyGivePreferentialTotal = *core::Decimal::parse("0.45");
    l.currencyPreferentialTotal = *core::Decimal::parse("1.50");
    // The same line with a quantity of 0, for which the present price must read "0", there being
    // no quantity to spread the subtotal over.
    model::GoodsDetailDto none = l;
    none.unitQty = core::Decimal(0);
    struct Case {
        const char* title;
        const model::GoodsDetailDto* line;
        bool comboDetail;
        const char* text;
    };
    // A detail line of a combo leaves unit, discount and saving blank but shows name and quantity.
    // A known column without a value gives empty text, and so does "设置", whereas an unknown title
    // gives "未知数据".
    const Case cases[] = {
        {"条码", &l, false, "6901"},
        {"商品编号", &l, false, ""},
        {"商品名称", &l, true, "可乐红色"},
        {"单位", &l, false, "瓶"},
        {"单位", &l, true, ""},
        {"数量", &l, true, "3"},
        {"折扣", &l, false, "9折"},
        {"折扣", &l, true, ""},
        {"现价(元)", &l, false, "3.15"},
        {"现价(元)", &none, false, "0"},
        {"小计(元)", &l, false, "9.45"},
        {"单价(元)", &l, false, "3.5"},
        {"优惠(元)", &l, false, "1.05"},
        {"优惠(元)", &l, true, ""},
        {"设置", &l, false, ""},
        {"库存", &l, false, "未知数据"},
        {"库存", &l, true, "未知数据"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellText(QString::fromUtf8(c.title), *c.line, c.comboDetail), QString::fromUtf8(c.text))
            << c.title << " detail=" << c.comboDetail;
}

TEST(BillQueryDetail, NameTagsAndWeights)
{
    struct Case {
        bool gift;
        const char* discount;
        bool comboDetail, comboWithDetails;
        QStringList tags;
    };
    // A line carries one tag at most here: the gift tag wins over the discount. A combo's detail
    // line never shows the discount tag but keeps the gift tag, and a combo with details shows
    // "套".
    const Case cases[] = {
        {false, "1", false, false, {}},
        {false, "0.8", false, false, {"折"}},
        {true, "0.8", false, false, {"赠"}},
        {false, "0.8", true, false, {}},
        {true, "1", true, false, {"赠"}},
        {false, "1", false, true, {"套"}},
    };
    for (const auto& c : cases) {
        model::GoodsDetailDto l;
        l.gift = c.gift;
        l.discount = *core::Decimal::parse(c.discount);
        EXPECT_EQ(nameTags(l, c.comboDetail, c.comboWithDetails), c.tags) << c.gift << c.discount << c.comboDetail;
    }
    EXPECT_EQ(columnWeight(QStringLiteral("商品名称"), 8), 2);
    EXPECT_EQ(columnWeight(QStringLiteral("条码"), 8), 2);
    EXPECT_EQ(columnWeight(QStringLiteral("数量"), 8), 1);
    // The settings column holds no text of its own and gets less than half the weight of an
    // ordinary column, while name and barcode count double.
    EXPECT_DOUBLE_EQ(columnWeight(QStringLiteral("设置"), 8), 0.4);
}

TEST(BillQueryList, HeldDatesInLocalTime)
{
    // The "Z" marks UTC, and the expected text is eight hours later, so this check holds where
    // local time is UTC+8. A time without a zone is left as it is, an unreadable text is passed
    // through, and a missing one gives empty text.
    EXPECT_EQ(heldDateText(QStringLiteral("2026-12-10T02:00:00Z")), "2026-12-10 10:00:00");
    EXPECT_EQ(heldDateText(QStringLiteral("2026-12-10 09:12:00")), "2026-12-10 09:12:00");
    EXPECT_EQ(heldDateText(QStringLiteral("昨天")), "昨天");
    EXPECT_EQ(heldDateText(std::nullopt), "");
}

TEST(BillQueryDetail, TakeBackOnlyOfTheLoadedRow)
{
    model::GoodsBillDto shown;
    shown.vchcode = QStringLiteral("B1");
    EXPECT_FALSE(takeBack(shown, QStringLiteral("B2")).has_value());
    // A bill that was never loaded has no code. It must not match an empty row code, or an empty
    // bill would be handed on.
    EXPECT_FALSE(takeBack(model::GoodsBillDto(), QString()).has_value());
    model::GoodsDetailDto line;
    line.ptypeId = QStringLiteral("500001");
    // Two loaded lines against one out-line make the source visible: the bill taken back has two,
    // so its lines are rebuilt from loadedDetail and not from what outDetail holds.
    shown.loadedDetail = {line, line};
    shown.outDetail = {line};
    const auto bill = takeBack(shown, QStringLiteral("B1"));
    ASSERT_TRUE(bill.has_value());
    EXPECT_EQ(bill->vchcode, "B1");
    EXPECT_EQ(bill->outDetail.size(), 2u);
    EXPECT_TRUE(bill->inDetail.empty());
}

// ---- against the simulator ----

const char* const kConnection = "billquery-offline";

class BillQuerySimTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
            db.setDatabaseName(dir_.filePath(QStringLiteral("bills.db")));
            ASSERT_TRUE(db.open());
            ASSERT_TRUE(localdb::BillDBManager::createSaleBillTable(db));
        }
        // Fetched by name once the local handle has gone out of scope; both refer to the same open
        // connection.
        db_ = QSqlDatabase::database(kConnection);
    }

    void TearDown() override
    {
        // Qt wants no handle on a connection to be left when it is removed, so the member is
        // replaced by an empty one first.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(kConnection);
        SimTest::TearDown();
    }

    // Stores a complete sale with one line under kProfile, the way a bill made without a
    // connection is kept. The line matters later, when an uploaded bill is read back and its lines
    // are counted.
    void keep(const char* vchcode)
    {
        model::GoodsBillDto bill;
        bill.vchcode = QString::fromUtf8(vchcode);
        bill.vchtype = QStringLiteral("SaleBill");
        bill.businessType = QStringLiteral("SaleNormal");
        bill.currencyBillTotal = QStringLiteral("5");
        model::GoodsDetailDto l;
        l.ptypeId = QStringLiteral("500001");
        l.skuId = QStringLiteral("0");
        l.unitQty = core::Decimal(1);
        l.currencyPrice = core::Decimal(5);
        bill.outDetail.push_back(l);
        ASSERT_TRUE(localdb::BillDBManager::insertSaleBill(db_, bill, kProfile).ok());
    }

    QStringList keptCodes()
    {
        QStringList codes;
        const auto kept = localdb::BillDBManager::selectSaleBill(db_, kProfile);
        // A failed read comes back as an entry with the message, so that it can't pass for an
        // empty store.
        if (!kept)
            return {QStringLiteral("error: ") + kept.error().message};
        for (const auto& b : kept.value())
            codes << b.vchcode.value_or(QStringLiteral("?"));
        return codes;
    }

    Json lastBody(const std::string& path)
    {
        auto sent = sim().requestsTo("/sale/" + path);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }

    static inline const QString kProfile = QStringLiteral("100001");
    // Declared before the handle and removed with the fixture, after TearDown has let go of the
    // database file inside it.
    QTemporaryDir dir_;
    QSqlDatabase db_;
};

TEST_F(BillQuerySimTest, UploadSendsKeptBillsAndDropsThoseTaken)
{
    // With nothing kept the upload ends in a notice, and the next check makes sure that no empty
    // list was sent.
    EXPECT_EQ(run(uploadOfflineBills(nullptr, db_, kProfile, QStringLiteral("400001"))), kNoOfflineBills);
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/bill/submitGoodsBillList").empty());

    keep("OFF-1");
    keep("OFF-2");
    keep("OFF-3");
    // The back end takes two of three: only those leave the store.
    sim().setFault("/sale/shopsale/bill/submitGoodsBillList", {200, R"({"code":200,"data":["OFF-1","OFF-3"]})"});
    EXPECT_EQ(run(uploadOfflineBills(nullptr, db_, kProfile, QStringLiteral("400001"))), kUploadDone);
    EXPECT_EQ(keptCodes(), QStringList{"OFF-2"});
    const Json sent = lastBody("shopsale/bill/submitGoodsBillList");
    ASSERT_EQ(sent.size(), 3u);
    // The cashier's id sits beside the bill in each entry, not inside it.
    EXPECT_EQ(sent[0]["cashierId"], "400001");
    EXPECT_EQ(sent[0]["printTimes"], 0);
    EXPECT_EQ(sent[0]["goodsBill"]["sourceTag"], "POS");
    EXPECT_EQ(sent[0]["goodsBill"]["vchcode"], "OFF-1");
    sim().clearFaults();

    // Offline: refused with the layer's own notice, nothing deleted.
    backend::OfflineMode::setOffline(true);
    // The returned text is what the page would show. It is empty here because the notice has
    // already been given elsewhere, and a second one would repeat it.
    EXPECT_EQ(run(uploadOfflineBills(nullptr, db_, kProfile, std::nullopt)), QString());
    EXPECT_EQ(keptCodes(), QStringList{"OFF-2"});
    // The offline switch is shared by the whole process, so it is set back before anything else
    // needs the simulator.
    backend::OfflineMode::setOffline(false);

    // Back online the rest goes up and is held once, even when sent again.
    EXPECT_EQ(run(uploadOfflineBills(nullptr, db_, kProfile, std::nullopt)), kUploadDone);
    EXPECT_EQ(lastBody("shopsale/bill/submitGoodsBillList")[0]["cashierId"], nullptr);
    EXPECT_TRUE(keptCodes().isEmpty());
    EXPECT_EQ(run(uploadOfflineBills(nullptr, db_, kProfile, std::nullopt)), kNoOfflineBills);
    // Reads the bill from the back end to show that its line went up too, since an empty local
    // store proves only that it was dropped here.
    auto held = run(model::BillModel::getGoodsBill(nullptr, QStringLiteral("OFF-2"), QStringLiteral("SaleBill"), ""));
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->outDetail.size(), 1u);
}

TEST_F(BillQuerySimTest, OneUploadRunsAtATime)
{
    keep("OFF-1");
    // Calling the function is enough to start it: the task runs to its first wait and has raised
    // the running flag by then. It is kept in a variable so that its result can be collected
    // below.
    auto first = uploadOfflineBills(nullptr, db_, kProfile, std::nullopt);
    EXPECT_TRUE(offlineUploadRunning());
    // While the first is on its way the same bills are not sent again.
    EXPECT_EQ(run(uploadOfflineBills(nullptr, db_, kProfile, std::nullopt)), QString());
    EXPECT_EQ(run(std::move(first)), kUploadDone);
    EXPECT_FALSE(offlineUploadRunning());
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/submitGoodsBillList").size(), 1u);
    EXPECT_TRUE(keptCodes().isEmpty());
}

TEST_F(BillQuerySimTest, DeleteSendsTheHeldBillAndShowsTheRefusal)
{
    keep("HELD-1");
    // Uploading a kept bill is how HELD-1 gets to the back end, so that there is something to
    // delete.
    ASSERT_EQ(run(uploadOfflineBills(nullptr, db_, kProfile, std::nullopt)), kUploadDone);

    model::OrderBillItem row;
    row.vchcode = QStringLiteral("HELD-1");
    row.billDate = QStringLiteral("2026-12-14 10:00:00");
    const auto first = run(deleteHeldBill(nullptr, row));
    EXPECT_TRUE(first.removed);
    EXPECT_EQ(first.toast, "");
    // The row sets neither kind nor post state. Both are filled in by the delete itself, with
    // "Sale" and 0, whereas code and date come from the row.
    EXPECT_EQ(lastBody("shopsale/billcore/check/deleteBill"),
              Json::parse(R"({"vchcode":"HELD-1","vchtype":"Sale","billPostState":0,"billDate":"2026-12-14 10:00:00"})"));

    // The bill is gone by now, so the back end refuses and its reason is returned as the toast.
    const auto again = run(deleteHeldBill(nullptr, row));
    EXPECT_FALSE(again.removed);
    EXPECT_EQ(again.toast, "单据不存在或已删除");

    // Without the hold right nothing is sent.
    sim().clearRequests();
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::savePermission(Json{{"shopsalesalesettingsaveGraft", false}})));
    // The right is checked before anything is sent, so the refusal has its own text and the
    // request list stays empty.
    const auto refused = run(deleteHeldBill(nullptr, row));
    EXPECT_FALSE(refused.removed);
    EXPECT_EQ(refused.toast, "没有挂单权限");
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/billcore/check/deleteBill").empty());
}

} // namespace rules_test

namespace rules_test {

TEST_F(BillQuerySimTest, HeldBillIsListedUntilDeleted)
{
    model::GoodsBillDto bill;
    bill.vchtype = QStringLiteral("SaleBill");
    bill.businessType = QStringLiteral("SaleNormal");
    bill.otypeId = QStringLiteral("300001");
    bill.payState = QStringLiteral("UnPay");
    bill.currencyBillTotal = QStringLiteral("12");
    model::GoodsDetailDto l;
    l.ptypeId = QStringLiteral("500001");
    l.skuId = QStringLiteral("0");
    l.unitQty = core::Decimal(1);
    l.currencyPrice = core::Decimal(12);
    bill.outDetail.push_back(l);
    ListScope scope;
    // Neither a cashier nor any view right is set, as held bills are listed without the rights.
    scope.mode = OrderBillType::OrderSelling;
    scope.otypeId = QStringLiteral("300001");
    const auto query = listQuery(scope, 1, {});
    ASSERT_TRUE(query.has_value());
    // Asks the back end anew on each call, so it can be compared before the hold and after the
    // delete.
    auto codes = [&] {
        QStringList out;
        const auto listed = run(model::BillModelOther::orderBillAllList(nullptr, *query));
        for (const auto& r : listed.value())
            out << r.vchcode;
        return out;
    };
    // The simulator may already list held bills, so the test measures against this starting point
    // and not against an empty list.
    const QStringList before = codes();

    auto held = run(model::BillModel::saveGoodsBill(nullptr, bill, model::PaySaveBillEnum::COMMON));
    ASSERT_TRUE(held.ok());
    auto rows = run(model::BillModelOther::orderBillAllList(nullptr, *query));
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.value().size(), before.size() + 1);
    // The bill was sent without a code, so it is recognised as the row that was not listed before.
    // The size check above ensures that exactly one row was added.
    const auto it = std::find_if(rows.value().begin(), rows.value().end(),
                                 [&](const auto& r) { return !before.contains(r.vchcode); });
    ASSERT_NE(it, rows.value().end());
    // Copied out of the result because it is needed for the delete further down.
    const model::OrderBillItem row = *it;
    EXPECT_EQ(totalText(row.billTotal), "12.0");

    // The held-bill search narrows by bill number.
    model::BillListScreenFilter other;
    other.billNumber = QStringLiteral("no-such-number");
    // Same scope and page as before, so the empty answer can come only from the bill number.
    const auto narrowed = listQuery(scope, 1, other);
    EXPECT_TRUE(run(model::BillModelOther::orderBillAllList(nullptr, *narrowed)).value().empty());

    EXPECT_TRUE(run(deleteHeldBill(nullptr, row)).removed);
    // The full list of codes is compared, which shows that the delete removed this bill and left
    // the others in their order.
    EXPECT_EQ(codes(), before);
}

} // namespace rules_test
