// One repricing of a sale bill through the whole preferential chain and the
// points base, as every scan runs it: plain, weighed and combo lines, a valid
// member with a rights card, a discount and a money coupon, points and erase
// zero, against 50 running promotions of every kind.
#include "model/goodsbill/GoodsBillDto.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/PreferentialUtil.h"
#include "pricing/lines/LineKinds.h"

#include <benchmark/benchmark.h>

#include <random>

using core::Decimal;

namespace {

// The text must be a valid decimal, as the parse result is dereferenced without a test; the
// callers here pass literals.
Decimal benchNum(const char* text) { return *Decimal::parse(text); }

QString goodsId(int i) { return QStringLiteral("p%1").arg(i % 45); }

// A null vipPrice leaves saleOtypeVipPrice unset, which memberPriceOf reads as no member price.
model::GoodsDetailDto benchLine(const QString& ptype, const char* price, const char* qty, const char* vipPrice)
{
    model::GoodsDetailDto l;
    l.ptypeId = ptype;
    l.skuId = QStringLiteral("s1");
    l.unitId = QStringLiteral("u1");
    l.currencyPrice = benchNum(price);
    if (vipPrice)
        l.saleOtypeVipPrice = QString::fromLatin1(vipPrice);
    // The quantity goes in last, through the pricing rule, so that the rule sees a line that
    // already has its price.
    pricing::GoodsQtyUtil::onQtyChange(l, benchNum(qty));
    return l;
}

// Every 10th line a combo of two details, every 7th a weighed line, the
// rest plain lines of 45 goods, some with a member price.
model::GoodsBillDto benchBill(int lines)
{
    const char* prices[] = {"3.5", "12.8", "29.9", "99", "7.25"};
    model::GoodsBillDto bill;
    for (int i = 0; i < lines; ++i) {
        // The combo test comes first and wins where both match: 69 is 9 modulo 10 and 6 modulo 7,
        // and becomes a combo. A combo adds three entries, so 200 lines give 240 in outDetail.
        if (i % 10 == 9) {
            auto row = benchLine(QStringLiteral("combo%1").arg(i % 3), "39.9", "1", nullptr);
            row.comboRow = true;
            row.pcategory = 2;
            // Unique to this row, while comboId repeats over three values. The details point back
            // through comboRowParId, so two rows of the same combo keep their own details.
            row.comboRowId = QStringLiteral("row%1").arg(i);
            row.comboId = QStringLiteral("c%1").arg(i % 3);
            bill.outDetail.push_back(row);
            // The shares of the two details add up to 100.
            const char* scales[] = {"35", "65"};
            for (int d = 0; d < 2; ++d) {
                auto detail = benchLine(QStringLiteral("d%1").arg(d), "1", "1", nullptr);
                detail.comboRowParId = row.comboRowId;
                detail.comboId = row.comboId;
                detail.comboDetailId = QStringLiteral("cd%1").arg(d);
                detail.comboShareScale = benchNum(scales[d]);
                detail.comboQtyRate = 1;
                bill.outDetail.push_back(detail);
            }
        } else if (i % 7 == 6) {
            bill.outDetail.push_back(benchLine(goodsId(i), "25.6", "0.537", nullptr));
        } else {
            // Because 45 is a multiple of 5, a good has the same price on each of its plain lines.
            // Every fourth index carries a member price of 3, below the lowest list price of 3.5,
            // so it always counts for a valid member.
            bill.outDetail.push_back(benchLine(goodsId(i), prices[i % 5], i % 3 ? "1" : "2", i % 4 ? nullptr : "3"));
        }
    }
    return bill;
}

// The position of a rule's text becomes its strategyType, so the order of the rules matters: the
// first is 0, the third 2.
std::shared_ptr<model::BillPromotionInfoDto> benchPromotion(int n, long long type, std::vector<const char*> rules)
{
    auto p = std::make_shared<model::BillPromotionInfoDto>();
    p->id = QStringLiteral("promo%1").arg(n);
    p->promotionType = type;
    // Priorities run from 0 to 4 and repeat, so promotions of the same kind also meet with equal
    // priority.
    p->priority = n % 5;
    p->calIntegral = n % 2 == 0;
    p->vipRights = n % 3 != 0; // most of them go with the member's rights card
    // The dates and times must span the fixed moment BM_RepriceBill passes, noon on 15 June 2026.
    p->startDate = QStringLiteral("2026-01-01 00:00:00");
    p->endDate = QStringLiteral("2026-12-31 23:59:59");
    p->startTime = QStringLiteral("00:00:00");
    p->endTime = QStringLiteral("23:59:59");
    for (size_t i = 0; i < rules.size(); ++i) {
        model::StrategyBean s;
        s.strategyType = static_cast<long long>(i);
        s.rule = QString::fromUtf8(rules[i]);
        p->strategy.push_back(s);
    }
    return p;
}

// Unit u1 and sku s1 are the ones benchLine gives its lines; the entries must keep the same pair
// to name the same goods.
model::PromotionPtype benchEntry(const QString& ptype, const char* preferential = nullptr)
{
    model::PromotionPtype e;
    e.ptypeId = ptype;
    e.pid = ptype;
    e.ptypeName = ptype;
    e.unitId = QStringLiteral("u1");
    e.skuId = QStringLiteral("s1");
    e.retailPrice = benchNum("2");
    if (preferential)
        e.preferential = QString::fromLatin1(preferential);
    return e;
}

// Ten of each kind. Each goods promotion lists the goods 10k + n of its
// kind k, so that the kinds share the bill's goods instead of the special
// prices taking them all; the order reductions take all goods.
void listGoods(model::BillPromotionInfoDto& p, int kind, int n)
{
    // Kind 2 with n = 3 lists p23. Only kind 0 carries a price of its own in the entry.
    p.ptypeList.push_back(benchEntry(goodsId(10 * kind + n), kind == 0 ? "2.5" : nullptr));
}

// The offsets 0, 10, 20, 30 and 40 keep the ids apart, promo0 to promo49. The number given to
// listGoods is the kind's place in this list, not its promotionType.
std::vector<pricing::PromotionRef> fiftyPromotions()
{
    std::vector<pricing::PromotionRef> list;
    for (int n = 0; n < 10; ++n) {
        auto special = benchPromotion(n, 0, {R"({"type":1})", R"({"type":0})"});
        listGoods(*special, 0, n);
        list.push_back(special);

        auto half = benchPromotion(10 + n, 2, {R"({"type":1})"});
        listGoods(*half, 1, n);
        list.push_back(half);

        auto count = benchPromotion(20 + n, 3,
                                    {R"({"type":1})", R"({"type":1})",
                                     R"({"0":{"typeWay":1,"conditionList":[{"conditionTotal":3,"preferential":1}]}})"});
        listGoods(*count, 2, n);
        list.push_back(count);

        auto amount = benchPromotion(
            30 + n, 5,
            {R"({"type":1})", R"({"type":1})",
             R"({"1":{"typeWay":0,"conditionList":[{"conditionTotal":20,"preferential":1},{"conditionTotal":40,"preferential":2}]}})"});
        listGoods(*amount, 3, n);
        // No line of benchBill sells gift1 or gift2, so the gifts cannot be mistaken for goods
        // already on the bill.
        amount->giftPtypeList = {benchEntry(QStringLiteral("gift1")), benchEntry(QStringLiteral("gift2"))};
        list.push_back(amount);

        list.push_back(benchPromotion(
            40 + n, 1,
            {R"({"type":0})", R"({"type":0})",
             R"({"type":0,"conditionList":[{"conditionTotal":100,"preferential":10},{"conditionTotal":200,"preferential":30}]})"}));
    }
    return list;
}

// Makes a card with one equity holding one detail. The same id goes to the card, the equity and
// the card's details; a null valueType stays unset, as for the money coupon mc1.
model::card::SsCardDto benchCard(long long type, const char* valueType, const char* value, const char* id)
{
    model::card::SsCardDto c;
    c.id = QString::fromLatin1(id);
    c.cardType = type;
    model::card::MemberEquityValuesBean equity;
    equity.id = QString::fromLatin1(id);
    if (valueType)
        equity.valueType = QString::fromLatin1(valueType);
    model::card::DetailListBean detail;
    detail.valueDetail = benchNum(value);
    detail.ptypeRang = 0;
    detail.miniCostType = 1;
    equity.detailList.push_back(detail);
    c.memberEquityValues.push_back(equity);
    model::card::CardDetailsBean cd;
    cd.id = QString::fromLatin1(id);
    c.cardDetails.push_back(cd);
    return c;
}

// Answers the gift questions without a screen, so that a run needs nobody at the till and repeats
// the same way.
class BenchGiftChoice : public pricing::PromotionGiftChoice {
public:
    // The bound must be above zero, since it is the divisor; the result lies from 0 to bound - 1.
    long long randomBelow(long long bound) override { return static_cast<long long>(rng() % bound); }
    QCoro::Task<std::optional<std::vector<pricing::GiftPick>>> chooseGifts(const pricing::GiftChoiceAsk&) override
    {
        // Ends at once with no picks, so the chain never waits here for an answer.
        co_return std::nullopt;
    }
    // The fixed seed gives each run of BM_RepriceBill, which makes its own object, the same
    // sequence of numbers.
    std::mt19937_64 rng{11};
};

// The member price counts only for a valid member and only between zero and the line's price, both
// excluded. At a price of 3.5, a member price of 3 gives 3; unset, 0 or 3.5 gives 3.5.
Decimal memberPriceOf(const model::GoodsDetailDto& l, bool valid)
{
    const Decimal vip = Decimal::parseOr0(l.saleOtypeVipPrice.value_or(QString()));
    return valid && vip > Decimal(0) && vip < l.currencyPrice ? vip : l.currencyPrice;
}

// Everything up to the loop is preparation and untimed. The bill is repriced in place, so each
// pass starts from what the last one left, as on a till where the bill stays open between scans.
void BM_RepriceBill(benchmark::State& state)
{
    settings::SystemConfigDto config;
    config.recordsheetSaleEshopEraseZeroEnable = true;
    config.recordsheetSaleEshopEraseZeroDecimalRule = 0;
    // Set through static calls rather than in the request, so it has to be in place before the
    // first pricing; the reset at the end belongs to it.
    pricing::DecimalDisplayHelper::setConfig(config);
    pricing::DecimalDisplayHelper::setSettingSource([] { return settings::SettingDto{}; });

    settings::ScoreConfiguration rules;
    rules.discountingProportion = 100;
    rules.discountingValue = benchNum("1");
    rules.scoreAccrualType = Decimal(3);
    settings::SsVipScoreConfigurationPtype listed;
    listed.ptypeId = goodsId(5);
    listed.skuId = QStringLiteral("s1");
    listed.unitId = QStringLiteral("u1");
    rules.ssVipScoreConfigurationPtype = std::vector{listed};
    const std::vector<model::card::SsCardDto> rightsCards{benchCard(1, "discount", "0.95", "rc1")};
    const std::vector<model::card::SsCardDto> chosenCards{benchCard(3, "discount", "0.9", "dc1"),
                                                          benchCard(2, nullptr, "5", "mc1")};
    BenchGiftChoice choice;

    // The request keeps plain pointers to rules, rightsCards and chosenCards, so those locals must
    // live until the last pass.
    pricing::PreferentialChainRequest request;
    request.member.id = QStringLiteral("m1");
    request.member.isValidVip = true;
    request.member.vipPrice = memberPriceOf;
    request.availableScore = 1000000;
    request.pointsOn = true;
    request.requestedPoints = 500;
    request.scoreConfig = &rules;
    request.manualAmount = benchNum("3");
    request.rightsCards = &rightsCards;
    request.chosenCards = &chosenCards;
    // Worked out once for a fixed moment: the choice of promotions is not timed and does not
    // depend on the day of the run.
    request.promotions = pricing::PreferentialUtil::givenPromotions(
        choice, fiftyPromotions(), QDateTime(QDate(2026, 6, 15), QTime(12, 0)));

    model::GoodsBillDto bill = benchBill(static_cast<int>(state.range(0)));
    pricing::PreferentialUtil::startAtDiscount(bill, request); // gifts placed once, as after the first scan
    for (auto _ : state) {
        pricing::PreferentialUtil::startAtDiscount(bill, request);
        // The points base is read from the bill just repriced, with the same rules as the chain,
        // and so belongs to the timed work.
        benchmark::DoNotOptimize(pricing::BillTool::getGiveScoreMoney(model::BillType::SaleBill, bill, &rules));
    }
    // Counted on the bill after the last pass. Together with orderOff it shows whether promotions
    // really took hold; a fast figure with promoted at 0 would have measured a shorter path.
    int promoted = 0;
    for (const auto& l : bill.outDetail)
        promoted += l.preferentialHelp.contains(wireText(model::Preferential::goodsPromotion)) ? 1 : 0;
    // Counts entries rather than the argument, so combo details are included.
    state.counters["lines"] = static_cast<double>(bill.outDetail.size());
    state.counters["promoted"] = promoted;
    state.counters["orderOff"] = bill.preferentialHelp.find(model::Preferential::billPromotion) ? 1 : 0;
    pricing::DecimalDisplayHelper::reset();
}

} // namespace

// Two sizes show how the cost grows with the bill. Each of the seven repetitions builds its bill
// anew, and only the aggregates, such as mean and median, are printed.
BENCHMARK(BM_RepriceBill)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
