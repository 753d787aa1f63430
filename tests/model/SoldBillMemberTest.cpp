// The sold-bill lookup of a return ("getGoodsDetailsAndPreferential")
// answers the sale's member and the stored value the sale took, as the back
// end keeps them with the bill when it is saved: read through the till's own
// reader after a sale saved through the till's own bill call. 王芳
// (950001, 13800000001) holds principal 500 and gift 50.
#include "SimFixture.h"
#include "backendsim/Store.h"
#include "model/calls/BillModel.h"
#include "model/calls/BillModelOther.h"
#include "model/goodsbill/PreferentialHelper.h"

using core::Decimal;
using core::Json;
using model::BillModel;
using model::BillModelOther;
using model::GoodsBillDto;

namespace {

model::GoodsDetailDto soldLine(const char* detailTotal, const char* gift)
{
    model::GoodsDetailDto l;
    l.ptypeId = QStringLiteral("500001");
    l.pFullName = QStringLiteral("矿泉水");
    l.skuId = QStringLiteral("0");
    l.unitId = QStringLiteral("1");
    l.unitRate = Decimal(1);
    l.unitQty = Decimal(1);
    l.currencyPrice = Decimal::parseOr0(QString::fromLatin1(detailTotal)) + Decimal::parseOr0(QString::fromLatin1(gift));
    l.currencyTotal = l.currencyPrice;
    l.currencyDisedTaxedTotal = Decimal::parseOr0(QString::fromLatin1(detailTotal));
    l.givePreferentialTotal = Decimal::parseOr0(QString::fromLatin1(gift));
    l.currencyGivePreferentialTotal = l.givePreferentialTotal;
    l.vchtype = QStringLiteral("SaleBill");
    return l;
}

model::PaymentDto paid(const char* paywayId, long long type, const char* amount)
{
    model::PaymentDto p;
    p.paywayId = QString::fromLatin1(paywayId);
    p.paywayType = type;
    p.currencyAtypeTotal = QString::fromLatin1(amount);
    return p;
}

// A sale of 97.75 booked (102.3 before the gift): 52.3 cash and 45.45 of
// stored value with 4.55 of its gift, to the member `vipId` (none: "").
GoodsBillDto storedValueSale(const char* vipId, bool storedValue)
{
    GoodsBillDto b;
    b.vchtype = QStringLiteral("SaleBill");
    b.businessType = QStringLiteral("SaleNormal");
    b.otypeId = QStringLiteral("300001");
    if (*vipId)
        b.vipCardId = QString::fromLatin1(vipId);
    if (storedValue) {
        b.currencyBillTotal = QStringLiteral("97.75");
        b.currencyAdvanceTotal = Decimal::parseOr0(QStringLiteral("45.45"));
        b.currencyGivePreferentialTotal = Decimal::parseOr0(QStringLiteral("4.55"));
        b.outDetail.push_back(soldLine("97.75", "4.55"));
        b.payment = {paid("900001", 0, "52.3"), paid("900003", 3, "45.45")};
        model::PreferentialDto& gift = model::PreferentialHelper::setBillPreferential(
            b, model::Preferential::giftStore, Decimal::parseOr0(QStringLiteral("4.55")), QStringLiteral("0"));
        gift.type = 6;
    } else {
        b.currencyBillTotal = QStringLiteral("10");
        b.outDetail.push_back(soldLine("10", "0"));
        b.payment = {paid("900001", 0, "10")};
    }
    return b;
}

} // namespace

class SoldBillMemberTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
    }

    // Saves the bill as the checkout does and answers its code.
    std::string save(const GoodsBillDto& bill, bool storedValue)
    {
        BillModel::SaveExtras extras;
        if (storedValue) {
            extras.storedValue = QStringLiteral("45.45");
            extras.giveStoredValue = QStringLiteral("4.55");
        }
        auto saved = run(BillModel::saveGoodsBill(nullptr, bill, model::PaySaveBillEnum::COMMON, extras));
        EXPECT_TRUE(saved.ok() && saved.value().resultDTO && saved.value().resultDTO->vchcode);
        return saved.ok() && saved.value().resultDTO ? saved.value().resultDTO->vchcode.value_or(QString()).toStdString()
                                                     : std::string();
    }
    model::BillSaleBillDetailDto soldBill(const std::string& vchcode)
    {
        auto r = run(BillModelOther::getGoodsDetailsAndPreferential(nullptr, QString::fromStdString(vchcode)));
        EXPECT_TRUE(r.ok());
        return r.ok() ? r.value() : model::BillSaleBillDetailDto();
    }
};

TEST_F(SoldBillMemberTest, AMemberSalePaidWithStoredValueAnswersTheMemberAndTheSplit)
{
    const std::string sold = save(storedValueSale("950001", true), true);
    ASSERT_FALSE(sold.empty());
    const model::BillSaleBillDetailDto d = soldBill(sold);

    ASSERT_TRUE(d.vipBillInfo.has_value());
    EXPECT_EQ(d.vipBillInfo->phone, QStringLiteral("13800000001"));
    EXPECT_EQ(d.vipBillInfo->name, QStringLiteral("王芳"));
    ASSERT_TRUE(d.billDetail.has_value());
    EXPECT_EQ(d.billDetail->vipCardId, QStringLiteral("950001"));

    // The sale's member asset change: the principal spent and its gift part.
    ASSERT_TRUE(d.vipAssertsBillDto.has_value());
    EXPECT_EQ(d.vipAssertsBillDto->vchcode, QString::fromStdString(sold));
    const auto& lines = d.vipAssertsBillDto->assertsBillDetailDtoList;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].typed, QStringLiteral("1"));
    EXPECT_EQ(lines[0].qty, QStringLiteral("-45.45"));
    EXPECT_EQ(lines[1].typed, QStringLiteral("2"));
    EXPECT_EQ(lines[1].qty, QStringLiteral("4.55"));

    // The gift is a bill-level preferential record of kind 6, with its own key
    // (the exchange takes the stored value and the gift as one line then).
    ASSERT_EQ(d.preferentialBills.size(), 1u);
    EXPECT_EQ(d.preferentialBills[0].preferentialType, 6);
    EXPECT_EQ(d.preferentialBills[0].preferentialTotal, Decimal::parseOr0(QStringLiteral("4.55")));
    EXPECT_TRUE(d.preferentialBills[0].id.has_value());
    EXPECT_EQ(d.preferentialBills[0].vchcode, QString::fromStdString(sold));
}

// The return-source picker lists a member's sale with the member's name and
// phone, and a sale without member with neither.
TEST_F(SoldBillMemberTest, ThePickersListNamesTheSalesMember)
{
    const std::string member = save(storedValueSale("950001", false), false);
    const std::string walkIn = save(storedValueSale("", false), false);
    ASSERT_FALSE(member.empty());
    ASSERT_FALSE(walkIn.empty());
    model::BillListScreenFilter f;
    const auto listed = run(BillModelOther::orderBillAllList(nullptr, model::BillListQuery::returnPicker(1, f, QStringLiteral("300001"))));
    ASSERT_TRUE(listed.ok());
    const auto rowOf = [&](const std::string& vchcode) -> const model::OrderBillItem* {
        for (const model::OrderBillItem& r : listed.value())
            if (r.vchcode == QString::fromStdString(vchcode))
                return &r;
        return nullptr;
    };
    const model::OrderBillItem* withMember = rowOf(member);
    const model::OrderBillItem* without = rowOf(walkIn);
    ASSERT_NE(withMember, nullptr);
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(withMember->vipName, QStringLiteral("王芳"));
    EXPECT_EQ(withMember->vipPhone, QStringLiteral("13800000001"));
    EXPECT_FALSE(without->vipName.has_value() && !without->vipName->isEmpty());
    EXPECT_FALSE(without->vipPhone.has_value() && !without->vipPhone->isEmpty());

    // The member chosen in the picker narrows the list to her sales.
    f.phone = QStringLiteral("13800000001");
    const auto hers = run(BillModelOther::orderBillAllList(nullptr, model::BillListQuery::returnPicker(1, f, QStringLiteral("300001"))));
    ASSERT_TRUE(hers.ok());
    QStringList codes;
    for (const model::OrderBillItem& r : hers.value())
        codes << r.vchcode;
    EXPECT_TRUE(codes.contains(QString::fromStdString(member))) << codes.join(' ').toStdString();
    EXPECT_FALSE(codes.contains(QString::fromStdString(walkIn))) << codes.join(' ').toStdString();
}

struct NoStoredValueCase {
    const char* name;
    const char* vipId;
    bool member;
};

class SoldBillWithoutStoredValue : public SoldBillMemberTest, public ::testing::WithParamInterface<NoStoredValueCase> {};

// A sale without member answers neither; a member's sale without stored
// value answers the member and no asset change.
TEST_P(SoldBillWithoutStoredValue, AnswersNoAssetChange)
{
    const std::string sold = save(storedValueSale(GetParam().vipId, false), false);
    ASSERT_FALSE(sold.empty());
    const model::BillSaleBillDetailDto d = soldBill(sold);
    EXPECT_EQ(d.vipBillInfo.has_value(), GetParam().member);
    EXPECT_FALSE(d.vipAssertsBillDto.has_value());
    EXPECT_TRUE(d.preferentialBills.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SoldBillWithoutStoredValue,
                         ::testing::Values(NoStoredValueCase{"NoMember", "", false},
                                           NoStoredValueCase{"MemberWithoutStoredValue", "950001", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the member's stored value changed by is booked once per bill: spent
// by the sale, given back by its return (as the return's asset change says).
TEST_F(SoldBillMemberTest, AReturnGivesTheStoredValueBackOnce)
{
    const std::string sold = save(storedValueSale("950001", true), true);
    ASSERT_FALSE(sold.empty());
    GoodsBillDto back = storedValueSale("950001", true);
    back.vchtype = QStringLiteral("SaleBackBill");
    back.inDetail = back.outDetail;
    back.outDetail.clear();
    model::VipAssertsBillDtoBean given;
    model::AssertsBillDetailDtoListBean stored, gift;
    stored.typed = QStringLiteral("1");
    stored.qty = QStringLiteral("45.45");
    gift.typed = QStringLiteral("2");
    gift.qty = QStringLiteral("-4.55");
    given.assertsBillDetailDtoList = {stored, gift};
    BillModel::SaveExtras extras;
    extras.storedValue = QStringLiteral("45.45");
    extras.giveStoredValue = QStringLiteral("4.55");
    extras.vipAssertsBillDtoBean = given;
    auto saved = run(BillModel::saveGoodsBill(nullptr, back, model::PaySaveBillEnum::COMMON, extras));
    ASSERT_TRUE(saved.ok() && saved.value().resultDTO);

    Json rows;
    sim().withStore([&](backendsim::Store& s) {
        rows = s.query("SELECT vchtype, vip_id, principal, gift, asserts FROM sim_bill_vip ORDER BY rowid", {});
    });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["vchtype"], "SaleBill");
    EXPECT_EQ(rows[0]["principal"], "-45.45");
    EXPECT_EQ(rows[0]["gift"], "-4.55");
    EXPECT_EQ(rows[1]["vchtype"], "SaleBackBill");
    EXPECT_EQ(rows[1]["vip_id"], "950001");
    EXPECT_EQ(rows[1]["principal"], "45.45");
    EXPECT_EQ(rows[1]["gift"], "4.55");
    const Json asserts = Json::parse(rows[1]["asserts"].get<std::string>());
    EXPECT_EQ(asserts["assertsBillDetailDtoList"][1]["qty"], "-4.55");
}
