#include "model/goodsbill/GoodsBillDto.h"

#include "core/BaseTypeUtil.h"
#include "model/json/FieldForms.h"

namespace model {

using core::Decimal;
using core::Json;
using namespace fieldforms;

namespace {

// A total that travels as a text (a number is taken as well); a value that
// is no number fails the bill.
Decimal totalOfText(const Json& v, std::string_view key)
{
    const QString text = core::BaseTypeUtil::textOf(v);
    auto value = Decimal::parse(text);
    if (!value)
        throw core::JsonReadError(std::string(key) + ": not a number: " + text.toStdString());
    return *value;
}
Json totalText(const Decimal& v) { return Json(v.toString()); }

void readCashBox(const Json* v, GoodsBillDto& b)
{
    b.cashBoxPayment = CashBoxPaymentRequestDto::fromMap(v ? *v : Json(nullptr));
}
Json writeCashBox(const GoodsBillDto& b) { return b.cashBoxPayment ? b.cashBoxPayment->toJson() : Json(nullptr); }

// The goods bill's own keys, after the head's. The head keys that the bill
// names again ("tips", "afullname", "kfullname" ...) keep their place and
// their head form, so they are the head's entries only.
const auto& goodsBillFields()
{
    using G = GoodsBillDto;
    static const auto table = f::table(
        f::custom<G>("isProperty", nullptr, [](const G&) { return Json(false); }),
        f::field("payState", &G::payState),
        f::field("couponMemo", &G::couponMemo).orElse(QString()),
        f::field("lastSaleBackBill", &G::lastSaleBackBill).orElse(false),
        f::field("preferentialTotal", &G::preferentialTotal).with(totalOfText, totalText),
        f::field("payOutNo", &G::payOutNo),
        // Goods lines must be objects.
        objectList<false>("giftCouponListOld", &G::giftCouponListOld),
        f::field("giftCouponList", &G::giftCouponList), f::field("promotionGiftRecord", &G::promotionGiftRecord),
        f::field("preferentialHelp", &G::preferentialHelp),
        f::field("discountPreferential", &G::discountPreferential).orElse(QStringLiteral("0")),
        f::field("currencyBuyerFreightFee", &G::currencyBuyerFreightFee).orElse(nullptr),
        f::field("currencyDepositTotal", &G::currencyDepositTotal),
        f::field("fee", &G::fee).orElse(std::vector<FeeDto>()),
        objectList<false>("inDetail", &G::inDetail),
        f::field("kfullname2", &G::kfullname2), f::field("ktypeId2", &G::ktypeId2),
        objectList<false>("outDetail", &G::outDetail),
        f::field("sourcePayment", &G::sourcePayment), f::field("paymentType", &G::paymentType),
        f::field("queryPostState", &G::queryPostState),
        // Real numbers; a whole number is taken as well (and goes back as real).
        f::field("arTotal", &G::arTotal).with(numberOfKind, fractionalJson),
        f::field("apTotal", &G::apTotal).with(numberOfKind, fractionalJson),
        // A value that is no list is taken as no fees.
        f::field("complexFee", &G::complexFee).lenient().orElse(std::vector<FeeDto>()),
        f::field("autoShareFreightfeeTotal", &G::autoShareFreightfeeTotal),
        f::field("autoShareFeeTotal", &G::autoShareFeeTotal),
        f::custom<G>("cashBoxPayment", readCashBox, writeCashBox),
        f::field("backScoreGrowth", &G::backScoreGrowth).orElse(false),
        f::field("promotionHints", &G::promotionHints),
        f::field("currencyPtypePreferentialTotal", &G::currencyPtypePreferentialTotal).orElse(Decimal(0)),
        f::field("currencyGivePreferentialTotal", &G::currencyGivePreferentialTotal).orElse(Decimal(0)),
        f::field("originalTotal", &G::originalTotal).orElse(Decimal(0)),
        f::field("originalCurrencyGivePreferentialTotal", &G::originalCurrencyGivePreferentialTotal)
            .orElse(Decimal(0)));
    return table;
}

} // namespace

GoodsBillDto GoodsBillDto::fromMap(const Json& map)
{
    GoodsBillDto b;
    b.readHead(map);
    f::read(goodsBillFields(), map, b);
    return b;
}

Json GoodsBillDto::toJson() const
{
    Json j = AbstractBillDto::toJson();
    f::writeInto(goodsBillFields(), *this, j);
    return j;
}

Decimal GoodsBillDto::getPreferentialTotalUI()
{
    preferentialTotalUI = Decimal(0);
    if (vchtype == QLatin1String("SaleBackBill") && inDetail.empty())
        return preferentialTotalUI;
    Decimal sum(0);
    for (const GoodsDetailDto& line : loadedDetail)
        if (!line.comboRow)
            sum += line.currencyPreferentialTotal - line.currencyGivePreferentialTotal;
    preferentialTotalUI = sum;
    return preferentialTotalUI;
}

} // namespace model
