/*
 * Turns goods rows into the gift lines and gift coupons that can be put on a sale bill. Both goods
 * conversions copy the row, fill absent values with defaults, start at quantity 0 and resolve the
 * picture through pictureOf. A PromotionPtype also takes the id, type and flags of its promotion,
 * while a PtypeListBean is converted without one. Many fields of the latter are raw JSON, so they
 * pass through anyAsText and anyAsNumber, which throw on a mistyped value instead of converting
 * it.
 */
#include "model/promotion/GiftLines.h"

#include "model/card/PtypeListBean.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/goods/PropsHelper.h"
#include "model/promotion/BillPromotionInfoDto.h"
#include "model/promotion/CouponGift.h"
#include "settings/SpTool.h"


namespace model {

using core::Decimal;
using core::Json;

namespace gift {

std::optional<QString> pictureOf(const std::optional<QString>& picUrl)
{
    // The match is case-sensitive and may lie anywhere in the text, so a key that merely contains
    // "http" is kept as it is too.
    if (!picUrl || picUrl->contains(QStringLiteral("http")))
        return picUrl;
    return settings::SpTool::getQiNiuThumbnail(*picUrl);
}

} // namespace gift

namespace {

PtypePropDto propOf(int index, const std::optional<QString>& id, const QString& name)
{
    PtypePropDto p;
    p.propIndex = index;
    p.propvalueId = id;
    p.propvalueName = name;
    return p;
}

// Values of any type copied into typed line fields.
std::optional<QString> anyAsText(const Json& v, const char* key)
{
    if (v.is_null())
        return std::nullopt;
    // Nothing is converted: a unitName of 5 throws with "expected string, got number", naming the
    // key.
    if (!v.is_string())
        throw core::JsonReadError(std::string("\"") + key + "\": expected string, got " + v.type_name());
    return core::qstr(v.get<std::string>());
}

std::optional<Decimal> anyAsNumber(const Json& v, const char* key)
{
    if (v.is_null())
        return std::nullopt;
    auto d = core::decimalOfKind(v);
    if (!d)
        throw core::JsonReadError(std::string("\"") + key + "\": expected number, got " + v.type_name());
    return d;
}

} // namespace

GoodsDetailDto PromotionPtype::changeToGoodsDetailDto(const BillPromotionInfoDto& promotion) const
{
    GoodsDetailDto line;
    line.weight = weight;
    // The cast gives Json a fixed 64-bit integer type, whatever type long long is on the platform.
    line.weightUnit = weightUnit ? Json(static_cast<std::int64_t>(*weightUnit)) : Json(nullptr);
    line.costMode = costMode.value_or(0);
    line.pid = pid.value_or(QString());
    line.skuPrice = skuPrice;
    line.unitId = unitId.value_or(QString());
    line.unitRate = unitRate;
    line.unitName = unitName.value_or(QString());
    line.stockQty = stockQty.value_or(Decimal(0));
    line.fullbarcode = fullbarcode.value_or(QString());
    line.ptypeId = ptypeId.value_or(QString());
    line.profileId = profileId;
    line.pFullName = ptypeName.value_or(QString());
    line.pUserCode = usercode;
    line.standard = standard.value_or(QString());
    line.ptypetype = ptypeType.value_or(QString());
    // A row without a group counts as gift goods, group 1.
    line.ptypeGroup = Decimal(ptypeGroup.value_or(1));
    line.skuId = skuId.value_or(QString());
    line.currencyPrice = retailPrice.value_or(Decimal(0));
    line.comboRow = combo.value_or(false);
    line.pcategory = Decimal(pcategory.value_or(0));
    line.batchenabled = batchEnabled.value_or(false);
    line.batchNo = batchNo.value_or(QString());
    line.snenabled = snEnabled.value_or(0);
    line.unitQty = Decimal(0);
    line.vchtype = QStringLiteral("SaleBill");
    line.gift = true;
    line.promotionGift = true;
    line.costPrice = Decimal(0);
    line.picUrl = gift::pictureOf(picUrl);
    // The property keeps its slot number, not its place in the list: with only the second name
    // filled, the list holds one entry with index 2. An id without a name is dropped.
    std::vector<PtypePropDto> props;
    if (propvalueName1 && !propvalueName1->isEmpty())
        props.push_back(propOf(1, propvalueId1, *propvalueName1));
    if (propvalueName2 && !propvalueName2->isEmpty())
        props.push_back(propOf(2, propvalueId2, *propvalueName2));
    line.prop = std::move(props);
    line.valueTypeName = valueTypeName.value_or(QString());

    // These marks tie the line to its promotion; they come from the promotion passed in, not from
    // the row's own promotionId.
    line.promotionId = promotion.id;
    line.promotionType = promotion.promotionType;
    line.calIntegral = promotion.calIntegral;
    line.vipRights = promotion.vipRights;
    line.joinOrder = promotion.joinOrder;

    // Needs comboRow and ptypeId, so it must stay below the copies above.
    if (line.comboRow) {
        line.comboId = line.ptypeId;
        // The clock's millisecond, made unique: several combo gifts chosen at
        // once must not share a key, or their part lines attach to one head.
        line.comboRowId = ComboRowId::next();
    }
    return line;
}

// Does not look at ptypeGroup: the caller decides whether a row becomes a coupon or a goods line.
// The row's pid and ptypeName serve as the coupon's id and name.
CouponGift PromotionPtype::changeToCouponGift(const BillPromotionInfoDto& promotion) const
{
    CouponGift c;
    c.pid = pid.value_or(QString());
    c.couponName = ptypeName.value_or(QString());
    c.unitQty = Decimal(0);
    c.promotionId = promotion.id;
    c.promotionType = promotion.promotionType;
    return c;
}

GoodsDetailDto PtypeListBean::changeToGoodsDetailDto() const
{
    GoodsDetailDto line;
    line.weight = anyAsNumber(weight, "weight");
    line.weightUnit = weightUnit ? Json(static_cast<std::int64_t>(*weightUnit)) : Json(nullptr);
    line.costMode = costMode.value_or(0);
    line.pid = pid.value_or(QString());
    line.skuPrice = skuPrice;
    line.unitId = unitId;
    line.unitRate = unitRate;
    line.unitName = anyAsText(unitName, "unitName").value_or(QString());
    line.ptypetype = anyAsText(ptypeType, "ptypeType").value_or(QString());
    line.standard = anyAsText(standard, "standard").value_or(QString());
    line.stockQty = anyAsNumber(stockQty, "stockQty");
    line.fullbarcode = anyAsText(fullbarcode, "fullbarcode").value_or(QString());
    line.ptypeId = ptypeId;
    line.profileId = profileId;
    line.pFullName = ptypeName.value_or(QString());
    line.pUserCode = anyAsText(usercode, "usercode");
    line.ptypeGroup = Decimal(1);
    line.skuId = skuId;
    line.currencyPrice = retailPrice.value_or(Decimal(0));
    // The price after discount and the discount itself are set to zero here, which the conversion
    // of a PromotionPtype leaves at the line's own defaults.
    line.currencyDisedTaxedPrice = Decimal(0);
    line.comboRow = false;
    line.batchenabled = batchEnabled.value_or(false);
    line.snenabled = snEnabled.value_or(0);
    line.unitQty = Decimal(0);
    line.vchtype = QStringLiteral("SaleBill");
    line.discount = Decimal(0);
    line.gift = true;
    line.costPrice = Decimal(0);
    line.picUrl = gift::pictureOf(anyAsText(picUrl, "picUrl"));
    // The two arrays run in parallel: position k must name the same slot in both, or a value name
    // gets another slot's id.
    const Json* names[] = {&propvalueName1, &propvalueName2, &propvalueName3,
                           &propvalueName4, &propvalueName5, &propvalueName6};
    const Json* ids[] = {&propvalueId1, &propvalueId2, &propvalueId3, &propvalueId4, &propvalueId5, &propvalueId6};
    std::vector<PtypePropDto> props;
    for (int k = 0; k < 6; ++k) {
        const Json& name = *names[k];
        // Null, non-text and empty names skip the slot before its id is looked at, so a mistyped
        // id throws only where a name is present. The names "Red", "" and "L" give entries with
        // index 1 and 3.
        if (!name.is_string() || name.get_ref<const std::string&>().empty())
            continue;
        props.push_back(propOf(k + 1, anyAsText(*ids[k], "propvalueId"), core::qstr(name.get<std::string>())));
    }
    line.prop = std::move(props);
    line.valueTypeName = valueTypeName.value_or(QString());
    return line;
}

} // namespace model
