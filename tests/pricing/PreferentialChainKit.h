/*
 * Builds what a run of the preferential chain reads: goods lines, cards, promotions and a
 * filled-in request. A test derives from the fixture, puts lines into its bill, adjusts the cards
 * or promotions if it needs to, and then passes the bill and a request to the chain. Chance and
 * time are fixed so that results repeat: gifts are drawn from a seeded generator, and promotions
 * are judged at noon on 15 June 2026, inside the period they run. Rounding settings go through a
 * static helper, which the fixture fills before a test and resets after it.
 */
#pragma once

// Bills, cards, promotions and a request for runs of the whole preferential
// chain: a member with a member price, a rights card, a discount coupon and
// a money coupon, points, erase zero and a special price on goods "p1".
#include "model/goodsbill/GoodsBillDto.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/PreferentialUtil.h"

#include <gtest/gtest.h>

#include <random>

namespace chainkit {

inline core::Decimal num(const char* text) { return *core::Decimal::parse(text); }

// detailId serves as the id of the card and of its card detail, and with "eq-" in front as the id
// of the equity: "dc1" gives "eq-dc1". The card holds one equity with one value.
inline model::card::SsCardDto card(long long type, const char* valueType, const char* value, const char* detailId)
{
    model::card::SsCardDto c;
    c.id = QString::fromLatin1(detailId);
    c.cardType = type;
    model::card::MemberEquityValuesBean equity;
    equity.id = QStringLiteral("eq-") + QString::fromLatin1(detailId);
    // A null kind leaves the field as the bean made it, which is how the money coupon is built.
    if (valueType)
        equity.valueType = QString::fromLatin1(valueType);
    model::card::DetailListBean detail;
    detail.valueDetail = num(value);
    detail.ptypeRang = 0;
    detail.miniCostType = 1;
    equity.detailList.push_back(detail);
    c.memberEquityValues.push_back(equity);
    model::card::CardDetailsBean cd;
    cd.id = QString::fromLatin1(detailId);
    c.cardDetails.push_back(cd);
    return c;
}

inline model::GoodsDetailDto line(const char* ptype, const char* price, const char* qty,
                                  const char* vipPrice = nullptr)
{
    model::GoodsDetailDto l;
    l.ptypeId = QString::fromLatin1(ptype);
    l.skuId = QStringLiteral("s1");
    l.unitId = QStringLiteral("u1");
    l.currencyPrice = num(price);
    if (vipPrice)
        l.saleOtypeVipPrice = QString::fromLatin1(vipPrice);
    // Comes after the price because the line's total is computed here: price 10 and quantity 3
    // give 30.
    pricing::GoodsQtyUtil::onQtyChange(l, num(qty));
    return l;
}

// A combo row of the given price and count with two details sharing it 40/60.
inline void addCombo(std::vector<model::GoodsDetailDto>& lines, const QString& rowId, const char* price,
                     const char* count)
{
    // The row goes in before its two details, so in an empty bill they sit at 0, 1 and 2, which is
    // how tests reach them.
    model::GoodsDetailDto row = line("combo", price, count);
    row.comboRow = true;
    row.pcategory = 2;
    row.comboRowId = rowId;
    row.comboId = QStringLiteral("c1");
    lines.push_back(row);
    const char* scales[] = {"40", "60"};
    for (int i = 0; i < 2; ++i) {
        model::GoodsDetailDto d = line(i ? "d2" : "d1", "1", count);
        // Ties the detail to its row. comboId is the same for every combo built here, so two
        // combos in one bill need different row ids.
        d.comboRowParId = rowId;
        d.comboId = QStringLiteral("c1");
        d.comboDetailId = QStringLiteral("cd%1").arg(i);
        d.comboShareScale = num(scales[i]);
        // One piece per combo, which is why the details take the row's count as their quantity.
        d.comboQtyRate = 1;
        lines.push_back(d);
    }
}

// Special price 8 on goods p1 running all through 2026.
inline pricing::PromotionRef specialPriceOnP1()
{
    auto p = std::make_shared<model::BillPromotionInfoDto>();
    p->id = QStringLiteral("sp1");
    p->promotionType = 0;
    p->calIntegral = true;
    p->startDate = QStringLiteral("2026-01-01 00:00:00");
    p->endDate = QStringLiteral("2026-12-31 23:59:59");
    p->startTime = QStringLiteral("00:00:00");
    p->endTime = QStringLiteral("23:59:59");
    model::StrategyBean byGoods;
    // Type 1 goes with the goods listed in ptypeList. The promotions over all goods use type 0
    // here and leave that list empty.
    byGoods.strategyType = 0;
    byGoods.rule = QStringLiteral(R"({"type":1})");
    model::StrategyBean byPrice;
    byPrice.strategyType = 1;
    byPrice.rule = QStringLiteral(R"({"type":0})");
    p->strategy = {byGoods, byPrice};
    model::PromotionPtype entry;
    entry.ptypeId = QStringLiteral("p1");
    entry.unitId = QStringLiteral("u1");
    entry.preferential = QStringLiteral("8");
    p->ptypeList = {entry};
    return p;
}

// A promotion of the given kind over all goods, running all through 2026,
// with the strategies' rules in order (strategy types 0, 1, 2, ...).
inline std::shared_ptr<model::BillPromotionInfoDto> promotionOf(const char* id, long long type,
                                                                 std::vector<const char*> rules)
{
    // Casting const away is defined because the object was created non-const, and a new one is
    // made per call, so no other promotion changes with it. Dates, times and calIntegral carry
    // over from the special price.
    auto p = std::const_pointer_cast<model::BillPromotionInfoDto>(specialPriceOnP1());
    p->id = QString::fromLatin1(id);
    p->promotionType = type;
    p->ptypeList.clear();
    p->strategy.clear();
    for (size_t i = 0; i < rules.size(); ++i) {
        model::StrategyBean s;
        // The position in the list is the strategy type, so leaving out a rule would shift the
        // types of those after it.
        s.strategyType = static_cast<long long>(i);
        s.rule = QString::fromUtf8(rules[i]);
        p->strategy.push_back(s);
    }
    return p;
}

inline model::PromotionPtype giftEntry(const char* ptype, const char* price)
{
    model::PromotionPtype e;
    e.ptypeId = QString::fromLatin1(ptype);
    e.pid = QString::fromLatin1(ptype);
    e.ptypeName = QString::fromLatin1(ptype);
    e.unitId = QStringLiteral("u1");
    e.skuId = QString();
    e.retailPrice = num(price);
    return e;
}

// One promotion of every kind that applies to a bill: special price on p1,
// half price, buy 3 get 1 of the same goods, gifts g1/g2 from 100 and 200,
// and 10 off from 100, 30 off from 200.
inline std::vector<pricing::PromotionRef> everyKind(bool withHalfPrice = true)
{
    std::vector<pricing::PromotionRef> list{specialPriceOnP1()};
    if (withHalfPrice)
        list.push_back(promotionOf("hp1", 2, {R"({"type":0})"}));
    list.push_back(promotionOf("fc1", 3, {R"({"type":0})", R"({"type":1})",
                                          R"({"0":{"typeWay":1,"conditionList":[{"conditionTotal":3,"preferential":1}]}})"}));
    auto amount = promotionOf("fa1", 5, {R"({"type":0})", R"({"type":1})",
                                         R"({"1":{"typeWay":0,"conditionList":[{"conditionTotal":100,"preferential":1},{"conditionTotal":200,"preferential":2}]}})"});
    amount->giftPtypeList = {giftEntry("g1", "3"), giftEntry("g2", "4")};
    list.push_back(amount);
    list.push_back(promotionOf("or1", 1, {R"({"type":0})", R"({"type":0})",
                                          R"({"type":0,"conditionList":[{"conditionTotal":100,"preferential":10},{"conditionTotal":200,"preferential":30}]})"}));
    return list;
}

// Draws gifts from a seeded source; no cashier to pick.
class SeededGiftChoice : public pricing::PromotionGiftChoice {
public:
    // The bound must be above 0, as it is the divisor. The result lies between 0 and bound - 1.
    long long randomBelow(long long bound) override { return static_cast<long long>(rng() % bound); }
    QCoro::Task<std::optional<std::vector<pricing::GiftPick>>> chooseGifts(const pricing::GiftChoiceAsk&) override
    {
        co_return std::nullopt;
    }
    // One sequence per object: a second chain run in the same test goes on drawing where the first
    // stopped.
    std::mt19937_64 rng{7};
};

inline QDateTime midJune() { return QDateTime(QDate(2026, 6, 15), QTime(12, 0)); }

// The member data core's price rule: the lower of the member price and the price.
inline core::Decimal memberPrice(const model::GoodsDetailDto& l, bool valid)
{
    // A missing member price counts as 0, and the check for above 0 then keeps the normal price.
    // Without that check such goods would be free. For a valid member, 18 against 20.37 gives 18.
    const core::Decimal vip = core::Decimal::parseOr0(l.saleOtypeVipPrice.value_or(QString()));
    return valid && vip > core::Decimal(0) && vip < l.currencyPrice ? vip : l.currencyPrice;
}

class ChainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        config.recordsheetSaleEshopEraseZeroEnable = true;
        config.recordsheetSaleEshopEraseZeroDecimalRule = 0; // to tenths
        config.recordsheetSaleEshopEraseZeroRoundingOffRule = 0;
        pricing::DecimalDisplayHelper::setConfig(config);
        pricing::DecimalDisplayHelper::setSettingSource([] { return settings::SettingDto{}; });
        rules.discountingProportion = 100;
        rules.discountingValue = num("1");
        rules.scoreAccrualType = core::Decimal(1);
        rightsCards = {card(1, "discount", "0.9", "rc1")};
        chosenCards = {card(3, "discount", "0.9", "dc1"), card(2, nullptr, "5", "mc1")};
        promotions = {specialPriceOnP1()};
    }
    // The helper's state is static, so without the reset it would reach the next test.
    void TearDown() override { pricing::DecimalDisplayHelper::reset(); }

    pricing::PreferentialChainRequest request(bool validMember)
    {
        pricing::PreferentialChainRequest r;
        r.member.id = QStringLiteral("m1");
        r.member.isValidVip = validMember;
        r.member.vipPrice = memberPrice;
        r.availableScore = 100000;
        r.pointsOn = true;
        // 100 points at 100 per 1.00 take 1.00 off, far below the balance, so the balance does not
        // decide the outcome.
        r.requestedPoints = 100;
        // This pointer and the two card lists below lead into the fixture. The request must not
        // outlive it, and it sees later changes to them.
        r.scoreConfig = &rules;
        r.manualAmount = num("1");
        r.rightsCards = &rightsCards;
        r.chosenCards = &chosenCards;
        r.promotions = pricing::PreferentialUtil::givenPromotions(choice, promotions, midJune());
        return r;
    }

    settings::SystemConfigDto config;
    settings::ScoreConfiguration rules;
    std::vector<model::card::SsCardDto> rightsCards;
    std::vector<model::card::SsCardDto> chosenCards;
    std::vector<pricing::PromotionRef> promotions;
    SeededGiftChoice choice;
    model::GoodsBillDto bill;
};

} // namespace chainkit
