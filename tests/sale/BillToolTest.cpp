// A new bill's code, header defaults, memo and date.
#include "StoreFixture.h"

#include "sale/BillTool.h"
#include "sale/SaleBusiness.h"
#include "settings/LoginUserModel.h"
#include "settings/SpTool.h"

#include <QCoro/QCoroTask>
#include <QTimeZone>
#include <gtest/gtest.h>

using sale::BillTool;

// Stores a login user and a store, the two sources from which a new bill's header is filled. Tests
// that need neither use plain TEST instead.
class BillToolTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // Store values are kept per login: the user first.
        settings::LoginUserModel user;
        user.profileId = QStringLiteral("100001");
        user.employeeId = QStringLiteral("200001");
        user.etypeName = QStringLiteral("张三");
        user.userCode = QStringLiteral("zs01");
        testsupport::waitFor(settings::SpTool::saveLoginUser(user));
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.otypeFullname = QStringLiteral("演示超市一店");
        store.ktypeId = QStringLiteral("600001");
        store.ktypeName = QStringLiteral("一店仓库");
        store.btypeId = QStringLiteral("700001");
        store.btypeName = QStringLiteral("零售客户");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // store that was not saved.
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveStoreInfo(store)));
    }

    // Only the goods id is set, so a code or type found on the line later must have been written
    // by the code under test.
    static model::GoodsDetailDto line()
    {
        model::GoodsDetailDto l;
        l.ptypeId = QStringLiteral("500001");
        return l;
    }
};

TEST(BillCode, NineteenDigitsStartingWithTheMilliseconds)
{
    // This time has 13 digits, which leaves 6 of the 19 for the rest of the code.
    const qint64 ms = 1765700000123;
    const QString a = BillTool::getVchcode(ms);
    const QString b = BillTool::getVchcode(ms);
    // Two codes from the same millisecond are checked for their form only. Nothing here demands
    // that they differ.
    for (const QString& code : {a, b}) {
        ASSERT_EQ(code.size(), 19);
        EXPECT_TRUE(code.startsWith(QString::number(ms)));
        // Gathered over all characters so that a bad code is reported once, in full, and not once
        // for each character.
        bool digits = true;
        for (QChar c : code)
            digits = digits && c.isDigit();
        EXPECT_TRUE(digits) << code.toStdString();
    }
    // The call without an argument uses the current time. Reading the clock before and after gives
    // a range that its first 13 digits must fall into, with no fixed tolerance.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QString now = BillTool::getVchcode();
    const qint64 stamped = now.left(13).toLongLong();
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, QDateTime::currentMSecsSinceEpoch());
}

TEST_F(BillToolTest, NewBillIsFilledOnceInTheFieldsOrder)
{
    model::GoodsBillDto bill;
    // Set but empty, which differs from unset. Both have to be treated as having no code yet.
    bill.vchcode = QString(); // an empty code is a new bill
    bill.outDetail = {line()};
    bill.inDetail = {line()};
    // An exchange is used because it has lines on both sides, so one call shows that outgoing and
    // incoming lines are filled alike.
    ASSERT_TRUE(BillTool::setGoodsBill(bill, model::BillType::SaleChangeBill));
    ASSERT_TRUE(bill.vchcode);
    EXPECT_EQ(bill.vchcode->size(), 19);
    EXPECT_EQ(bill.vchtype, "SaleChangeBill");
    // Each line repeats the bill's code and type, and they must agree with the head.
    for (const auto* lines : {&bill.outDetail, &bill.inDetail}) {
        EXPECT_EQ((*lines)[0].vchcode, bill.vchcode);
        EXPECT_EQ((*lines)[0].vchtype, "SaleChangeBill");
    }
    EXPECT_EQ(bill.ktypeId, "600001");
    EXPECT_EQ(bill.kfullname, "一店仓库");
    EXPECT_EQ(bill.bfullname, "零售客户");
    EXPECT_EQ(bill.createEtypeId, "200001");
    EXPECT_EQ(bill.createEfullname, "张三");
    EXPECT_EQ(bill.createUserCode, "zs01");
    EXPECT_EQ(bill.ofullname, "演示超市一店");
    // No salesman yet. The id is filled in by setGoodsBillDefaultValue just before submission, as
    // is the final post state.
    EXPECT_EQ(bill.etypeId, "");
    EXPECT_EQ(bill.postState, "UNCONFIRMED");
    EXPECT_EQ(bill.billMode, 2);
    EXPECT_EQ(bill.billDeliverType, "NO_DELIVER");
    EXPECT_EQ(bill.whetherPost, true);
    EXPECT_EQ(bill.customType, 0);
    ASSERT_TRUE(bill.billAuditInfo.bill);
    // Compared as text after a pass through the model, so both sides write their fields in the
    // same way and only the values count.
    EXPECT_EQ(bill.billAuditInfo.bill->toJson().dump(),
              model::AuditEnableResponse::fromMap(
                  core::Json::parse(R"({"auditEnable":false,"exsitChildBills":{},"overState":"UNOVER"})"))
                  .toJson()
                  .dump());
    // The written form is checked for its types too: the rate and the fee are numbers, while the
    // department id is the string "0".
    const core::Json j = bill.toJson();
    EXPECT_EQ(j["exchangeRate"], 1);
    EXPECT_EQ(j["currencyFeeTotal"], 0);
    EXPECT_EQ(j["dtypeId"], "0");

    // A second call (a cancelled checkout), even with another kind, keeps all.
    const std::string kept = bill.toJson().dump();
    // The extra line has no code, so the second call meets a bill that is only partly filled. It
    // is taken off again before the comparison, which covers just what was there before.
    bill.outDetail.push_back(line());
    // The code already present makes this call keep the bill. Otherwise the type would turn into
    // SaleBill and the texts would differ.
    ASSERT_TRUE(BillTool::setGoodsBill(bill, model::BillType::SaleBill));
    bill.outDetail.pop_back();
    EXPECT_EQ(bill.toJson().dump(), kept);
}

TEST_F(BillToolTest, ClearedBillStartsWithoutTheOldCode)
{
    // A held bill taken back onto the page: its own code, header and note.
    model::GoodsBillDto held;
    // The held bill gets its code in the usual way and then a note, the two things that must not
    // survive the clearing.
    held.outDetail = {line()};
    ASSERT_TRUE(BillTool::setGoodsBill(held, model::BillType::SaleBill));
    held.tips = QStringLiteral("挂单");
    // Copied out now, because the page's bill is cleared and filled again before the comparison at
    // the end.
    const QString heldCode = held.vchcode.value_or(QString());
    sale::SaleBusiness business;
    business.goodsBillDto = held;

    business.doClear();
    const model::GoodsBillDto& cleared = business.goodsBillDto;
    EXPECT_TRUE(cleared.outDetail.empty());
    EXPECT_EQ(cleared.tips, "");
    // An unset code and an empty one both pass, as setGoodsBill gives a new code in either case.
    EXPECT_EQ(cleared.vchcode.value_or(QString()), "") << "the cleared bill keeps the held bill's code";

    // The next sale leaves under a code of its own.
    business.goodsBillDto.outDetail = {line()};
    // If the old code had stayed, this call would have kept it and the new sale would go out under
    // the held bill's code.
    ASSERT_TRUE(BillTool::setGoodsBill(business.goodsBillDto, model::BillType::SaleBill));
    EXPECT_NE(business.goodsBillDto.vchcode.value_or(QString()), heldCode);
    EXPECT_EQ(business.goodsBillDto.outDetail[0].vchcode, business.goodsBillDto.vchcode);
}

TEST_F(BillToolTest, MissingStoreRefusesAndWritesNothing)
{
    // A fresh preference store: no store information, no login user.
    StoreTest::TearDown();
    // The base class is named explicitly, so the preference store is renewed without saving the
    // user and the store again.
    StoreTest::SetUp();
    model::GoodsBillDto bill;
    QString error;
    EXPECT_FALSE(BillTool::setGoodsBill(bill, model::BillType::SaleBill, &error));
    EXPECT_EQ(error, BillTool::missingStoreOrLogin);
    // The code is still unset, so the refusal came before anything was written and a later call
    // can start afresh.
    EXPECT_FALSE(bill.vchcode);
}

// The same bill passes through all cases, so each one must overwrite the salesman left by the one
// before.
TEST_F(BillToolTest, SubmissionDefaultsAndSalesman)
{
    model::GoodsBillDto bill;
    ASSERT_TRUE(BillTool::setGoodsBill(bill, model::BillType::SaleBill));
    settings::StoreEtype salesman;
    salesman.etypeId = QStringLiteral("200002");
    salesman.etypeName = QStringLiteral("李四");
    struct Case {
        std::optional<settings::StoreEtype> etype;
        const char* id;
        const char* name;
    };
    // An id that is set but empty is kept as empty, whereas a missing id becomes "0". The two
    // cases at the end of the list below tell them apart.
    settings::StoreEtype blankId;
    blankId.etypeId = QString();
    for (const Case& c : {Case{salesman, "200002", "李四"}, Case{std::nullopt, "0", ""},
                          Case{settings::StoreEtype{}, "0", ""}, Case{blankId, "", ""}}) {
        BillTool::setGoodsBillDefaultValue(bill, c.etype);
        EXPECT_EQ(bill.etypeId, c.id);
        EXPECT_EQ(bill.efullname, c.name);
        // Replaces the UNCONFIRMED that setGoodsBill had written into the new bill.
        EXPECT_EQ(bill.postState, "PROCESS_COMPLETED");
        EXPECT_EQ(bill.billType, "goodsBill");
        EXPECT_EQ(bill.freightBtypeId, "0");
        EXPECT_EQ(bill.freightaTypeTotal, "0");
    }
}

TEST(BillMemo, NoteGiftCouponAndPoints)
{
    member::VipWithLevelAssertsRightsCardDTO vip;
    vip.vip.emplace();
    vip.vip->name = QStringLiteral("王芳");
    vip.vip->phone = QStringLiteral("13800000001");
    // The value is the number of points and the total is the money they are worth. The memo needs
    // both to be above zero before it mentions the points.
    const auto points = [](const char* value, const char* total) {
        model::PreferentialDto p;
        p.type = 4;
        p.value = core::Decimal::parseOr0(value);
        p.total = core::Decimal::parseOr0(total);
        return p;
    };
    struct Case {
        const char* what;
        const char* tips;
        bool member, giftCoupon;
        std::optional<model::PreferentialDto> score;
        const char* memo;
    };
    // The parts are joined with semicolons in the order note, gift coupon, points, and empty parts
    // leave no separator. Without a member only the note remains, even if a coupon is set. Amounts
    // lose trailing zeros, so 1.50 is written as 1.5.
    const Case cases[] = {
        {"all parts", "a", true, true, points("100", "1.50"), "a;礼品券;会员:王芳(13800000001)使用100积分抵扣金额1.5元"},
        {"no member: the note alone", "a", false, true, points("100", "1.5"), "a"},
        {"no member, no note", "", false, true, points("100", "1.5"), ""},
        {"points worth nothing", "", true, true, points("100", "0"), "礼品券"},
        {"no points used", "n", true, false, points("0", "2"), "n"},
        {"points alone", "", true, false, points("50", "0.5"), "会员:王芳(13800000001)使用50积分抵扣金额0.5元"},
    };
    for (const Case& c : cases) {
        model::GoodsBillDto bill;
        bill.tips = QString::fromUtf8(c.tips);
        // The entry has default content, so its presence alone is what adds the coupon's text.
        if (c.giftCoupon)
            bill.preferentialHelp.set(QStringLiteral("giftCoupon"), model::PreferentialDto{});
        if (c.score)
            bill.preferentialHelp.set(QStringLiteral("scoreDiscount"), *c.score);
        EXPECT_EQ(BillTool::buildMemo(bill, c.member ? std::optional(vip) : std::nullopt), QString::fromUtf8(c.memo))
            << c.what;
    }
}

TEST(BillDate, UtcWithMillisecondsAndOffset)
{
    // Beijing is eight hours ahead of UTC, so half past midnight on the 15th is 16:30 on the 14th:
    // the day changes as well as the hour.
    const QTimeZone beijing("Asia/Shanghai");
    struct Case {
        int ms;
        const char* date;
    };
    // The milliseconds are padded to three digits. Without that, 5 would be written as .5 and read
    // as half a second.
    for (const Case& c : {Case{5, "2026-12-14T16:30:01.005+00:00"}, Case{45, "2026-12-14T16:30:01.045+00:00"},
                          Case{999, "2026-12-14T16:30:01.999+00:00"}}) {
        model::GoodsBillDto bill;
        BillTool::setGoodsBillDate(bill, QDateTime(QDate(2026, 12, 15), QTime(0, 30, 1, c.ms), beijing));
        EXPECT_EQ(bill.date, c.date);
    }
}

TEST(StorePrices, ReloadedOntoTheLinesOfTheSameGoodsUnitAndSku)
{
    // Every line starts at a price of 9, a value no row offers, so a 9 afterwards means that the
    // line was not touched.
    auto line = [](const char* ptype, const char* unit, const char* sku, const char* qty) {
        model::GoodsDetailDto l;
        l.ptypeId = QString::fromLatin1(ptype);
        l.unitId = QString::fromLatin1(unit);
        l.skuId = QString::fromLatin1(sku);
        l.unitQty = core::Decimal::parseOr0(qty);
        l.currencyPrice = core::Decimal(9);
        return l;
    };
    // Prices are optional so that a missing price and a price of 0 can be told apart. A skuPrice
    // of 1 makes the SKU part of the match, 0 leaves it out.
    auto row = [](const char* ptype, const char* unit, const char* sku, long long skuPrice,
                  std::optional<const char*> store, std::optional<const char*> retail, std::optional<const char*> vip) {
        model::PtypePriceDto r;
        r.ptypeId = QString::fromLatin1(ptype);
        r.unitId = QString::fromLatin1(unit);
        r.skuId = QString::fromLatin1(sku);
        r.skuPrice = skuPrice;
        if (store)
            r.otypePrice = core::Decimal::parseOr0(*store);
        if (retail)
            r.retailPrice = core::Decimal::parseOr0(*retail);
        if (vip)
            r.vipPrice = core::Decimal::parseOr0(*vip);
        return r;
    };
    std::vector<model::GoodsDetailDto> lines = {
        line("p1", "u1", "s1", "2"), // store price wins
        line("p1", "u2", "s1", "1"), // another unit: untouched
        line("p2", "u1", "s7", "0"), // one price for every SKU; quantity 0 becomes 1
        line("p3", "u1", "s1", "1"), // SKU compared, another SKU: untouched
        line("p4", "u1", "s1", "1"), // store price 0: the retail price
        line("p5", "u1", "s1", "1"), // neither price: untouched, not 0
    };
    // The row for p2 has SKU "0" and still reaches the line with s7, because its skuPrice is 0.
    // The row for p5 has a member price, but with no usable store or retail price that is not
    // applied either.
    const std::vector<model::PtypePriceDto> rows = {
        row("p1", "u1", "s1", 1, "3.5", "4", "3.2"),
        row("p2", "u1", "0", 0, std::nullopt, "6", std::nullopt),
        row("p3", "u1", "s9", 1, "7", "8", std::nullopt),
        row("p4", "u1", "s1", 1, "0", "5", std::nullopt),
        row("p5", "u1", "s1", 1, "0", std::nullopt, "4"),
    };
    EXPECT_EQ(sale::BillTool::applyPtypePrices(lines, rows, false), 3u); // p1 (its unit), p2, p4
    struct Expect {
        const char* price;
        const char* qty;
        std::optional<QString> vip;
    };
    // In the order of the lines above. Only p1 gets a member price, as the rows used for p2 and p4
    // have none.
    const Expect expected[] = {
        {"3.5", "2", QStringLiteral("3.2")}, {"9", "1", std::nullopt}, {"6", "1", std::nullopt},
        {"9", "1", std::nullopt},            {"5", "1", std::nullopt}, {"9", "1", std::nullopt},
    };
    // The index is added to failure messages, since the same checks run for every line.
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].currencyPrice, core::Decimal::parseOr0(expected[i].price));
        EXPECT_EQ(lines[i].unitQty, core::Decimal::parseOr0(expected[i].qty));
        EXPECT_EQ(lines[i].saleOtypeVipPrice, expected[i].vip);
    }
}
