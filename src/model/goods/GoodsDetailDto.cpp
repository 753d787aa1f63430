/*
 * Reads and writes a goods line as JSON through a field table that ties each key to a member and
 * says what a missing key means. The table exists in two variants, a strict one for fromMap and a
 * more lenient one for the refill by buildFromMap. A table entry cannot look at other members, so
 * settle() runs after each read to fill the values that depend on them. Writing uses the strict
 * table, and copyOf() is a write followed by a read, so whatever the table does not carry has to
 * be copied by hand.
 */
#include "model/goods/GoodsDetailDto.h"

#include "model/enums/BillEnums.h"
#include "model/goods/GoodsFields.h"
#include "model/support/TotalRounding.h"

#include <atomic>
#include <charconv>

namespace model {

namespace f = core::fields;
namespace gf = goodsfields;
using L = GoodsDetailDto;
using core::Decimal;
using core::Json;

namespace {

// The id text that stands for "none": settle() and the refill fill it in, and isComboDetailOf()
// refuses to match on it.
const QString kZero = QStringLiteral("0");

// A text of a decimal integer ("201", "-3") as a JSON integer; anything
// else fails the read. Other values stay as they came.
Json integerOfText(const Json& v, std::string_view key)
{
    // Numbers, null and other kinds pass through unchanged and are left to the field's own
    // reading.
    if (!v.is_string())
        return v;
    // A reference, not a copy: b and e below point into this text, and the error message quotes
    // it.
    const std::string& s = v.get_ref<const std::string&>();
    long long n = 0;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    // std::from_chars accepts a leading minus but no plus, so "+201" is read from its second
    // character.
    if (b != e && *b == '+')
        ++b;
    auto [p, ec] = std::from_chars(b, e, n);
    // Three ways to fail: nothing to parse (an empty text or a lone "+"), no number or one too
    // large for long long, and characters left over. For "20a" the parse itself succeeds with 20,
    // and only p != e shows that the "a" was not consumed.
    if (b == e || ec != std::errc() || p != e)
        throw core::JsonReadError("\"" + std::string(key) + "\": \"" + s + "\" is no integer");
    return Json(static_cast<std::int64_t>(n));
}

// The reading halves for the two entries below whose writing is special: this one for vchtype,
// number() for currencyOrderPreferentialAllotTotal.
QString text(const Json& v, std::string_view key) { return core::strict::asString(v, key); }
Decimal number(const Json& v, std::string_view key) { return *f::Codec<Decimal>::read(v, key, f::Options{}); }

// fromMap requires the key; the refill takes the fallback instead.
template <class Entry, class V>
Entry requiredUnlessRefill(const Entry& e, bool refill, V fallback)
{
    // Both branches give the same Entry type, so the choice of rule does not change the type of
    // the table. That is what lets one lambda build both variants and fields() return either by
    // the same reference type.
    return refill ? e.orElse(std::move(fallback)) : e.required();
}

} // namespace

// The return type is deduced, so this definition has to stay above fromMap, buildFromMap and
// toJson, which call it.
const auto& GoodsDetailDto::fields(ReadMode mode)
{
    // Builds one variant of the table. With refill false, a key marked through
    // requiredUnlessRefill must be present; with refill true it takes its fallback. The plain
    // required() entries, ptypeId, unitId and gift, are demanded in both variants, so even a
    // refill fails without them.
    static const auto make = [](bool refill) {
        const QString none;
        const Decimal zero;
        return f::table(
            // Goods, SKU and unit
            f::field("ptypeId", &L::ptypeId).required(),
            f::field("pid", &L::pid),
            f::field("pFullName", &L::pFullName),
            f::field("pUserCode", &L::pUserCode),
            f::field("ptypetype", &L::ptypetype),
            f::field("standard", &L::standard),
            f::field("ptypeGroup", &L::ptypeGroup),
            f::field("pcategory", &L::pcategory),
            f::field("picUrl", &L::picUrl),
            f::field("xcode", &L::xcode),
            f::field("position", &L::position),
            f::field("valueTypeName", &L::valueTypeName),
            f::field("profileId", &L::profileId),
            f::field("fullbarcode", &L::fullbarcode),
            f::field("fullbarcodes", &L::fullbarcodes).with(f::objectRecords<PtypeFullbarcodeDto, true>, nullptr),
            f::field("skuId", &L::skuId), // "0" for a combo row without one: settle()
            f::field("skuName", &L::skuName),
            f::field("skuPrice", &L::skuPrice),
            requiredUnlessRefill(f::field("propenabled", &L::propenabled), refill, false),
            f::field("prop", &L::prop).with(f::objectRecords<PtypePropDto, true>, nullptr),
            f::field("propFormat", &L::propFormat),
            f::field("propValues", &L::propValues),
            f::field("unitId", &L::unitId).required(),
            requiredUnlessRefill(f::field("unitName", &L::unitName), refill, none),
            f::field("unitCode", &L::unitCode),
            f::field("unitRate", &L::unitRate),
            f::field("orgUnitId", &L::orgUnitId), // the unit when missing or empty: settle()
            f::field("unitList", &L::unitList).with(f::objectRecords<UnitsBean, true>, nullptr),
            f::field("retailDefaultUnit", &L::retailDefaultUnit),
            f::field("saleDefaultUnit", &L::saleDefaultUnit),
            f::field("buyDefaultUnit", &L::buyDefaultUnit),
            f::field("stockDefaultUnit", &L::stockDefaultUnit),
            f::field("weight", &L::weight),
            f::field("weightUnit", &L::weightUnit),
            f::field("ptypeLength", &L::ptypeLength),
            f::field("ptypeWidth", &L::ptypeWidth),
            f::field("ptypeHeight", &L::ptypeHeight),
            f::field("lengthUnit", &L::lengthUnit),
            f::field("needPrintName", &L::needPrintName),

            // Bill, warehouse, stock and cost
            f::field("vchcode", &L::vchcode),
            // An empty bill kind goes out as a sale.
            f::field("vchtype", &L::vchtype)
                .with(text,
                      [](const QString& v) {
                          // Only the JSON changes, the member stays empty. A line that went
                          // through toJson() and fromMap() therefore comes back with "SaleBill"
                          // where it had an empty kind.
                          return v.isEmpty() ? core::jsonOf(wireText(BillType::SaleBill)) : core::jsonOf(v);
                      }),
            f::field("detailId", &L::detailId),
            f::field("ktypeId", &L::ktypeId),
            f::field("kfullname", &L::kfullname),
            requiredUnlessRefill(f::field("memo", &L::memo), refill, none),
            f::field("inoutType", &L::inoutType),
            f::field("stockQty", &L::stockQty),
            f::field("costMode", &L::costMode),
            f::field("costId", &L::costId),
            f::field("costPrice", &L::costPrice),
            f::field("costTotal", &L::costTotal),
            f::field("forecastCostPrice", &L::forecastCostPrice),
            f::field("forecastCostTotal", &L::forecastCostTotal),
            f::field("buyPrice", &L::buyPrice),

            // Quantities
            f::field("unitQty", &L::unitQty),
            f::field("qty", &L::qty),
            f::field("subQty", &L::subQty),
            f::field("maxQty", &L::maxQty).orElse(Decimal::parseOr0("0.0")),
            f::field("originalMaxQty", &L::originalMaxQty),
            f::field("refundQty", &L::refundQty),
            f::field("refundSubQty", &L::refundSubQty).orElse(zero),
            f::field("requestQty", &L::requestQty),
            f::field("requestUnitQty", &L::requestUnitQty),
            f::field("requestSubQty", &L::requestSubQty),
            f::field("requestBackQty", &L::requestBackQty),
            f::field("completedQty", &L::completedQty).orElse(Decimal::parseOr0("0.0")),
            f::field("completedSubQty", &L::completedSubQty),
            f::field("unitCompletedQty", &L::unitCompletedQty),
            f::field("completedTotal", &L::completedTotal),
            f::field("overQty", &L::overQty),
            f::field("overTotal", &L::overTotal),
            f::field("unOverQty", &L::unOverQty),
            f::field("unOverTotal", &L::unOverTotal),
            f::field("remainUnitQty", &L::remainUnitQty),

            // The price chain
            f::field("currencyPrice", &L::currencyPrice),
            requiredUnlessRefill(f::field("currencyTotal", &L::currencyTotal), refill, zero),
            requiredUnlessRefill(f::field("discount", &L::discount), refill, zero),
            // Missing: none for fromMap, 0 for the refill.
            f::field("orgDiscount", &L::orgDiscount).orElse(refill ? std::optional<Decimal>(zero) : std::nullopt),
            f::field("discountTotal", &L::discountTotal),
            f::field("discountPrice", &L::discountPrice),
            f::field("preferentialDiscount", &L::preferentialDiscount),
            f::field("promotedPrice", &L::promotedPrice),
            f::field("promotedTotal", &L::promotedTotal),
            f::field("currencyPtypePreferentialTotal", &L::currencyPtypePreferentialTotal),
            // Written rounded to the total places.
            f::field("currencyOrderPreferentialAllotTotal", &L::currencyOrderPreferentialAllotTotal)
                .with(number, [](const Decimal& v) { return core::jsonOfKind(TotalRounding::fixedNumber(v)); }),
            f::field(" currencyOrderFeeAllotTotal", &L::currencyOrderFeeAllotTotal),
            f::field("givePreferentialTotal", &L::givePreferentialTotal),
            f::field("currencyGivePreferentialTotal", &L::currencyGivePreferentialTotal),
            f::field("posCurrencyDisedTaxedPrice", &L::posCurrencyDisedTaxedPrice),
            f::field("posCurrencyDisedTaxedTotal", &L::posCurrencyDisedTaxedTotal),
            requiredUnlessRefill(f::field("currencyDisedTaxedPrice", &L::currencyDisedTaxedPrice), refill, zero),
            requiredUnlessRefill(f::field("currencyDisedTaxedTotal", &L::currencyDisedTaxedTotal), refill, zero),
            requiredUnlessRefill(f::field("currencyDisedPrice", &L::currencyDisedPrice), refill, zero),
            requiredUnlessRefill(f::field("currencyDisedTotal", &L::currencyDisedTotal), refill, zero),
            f::field("taxRate", &L::taxRate),
            requiredUnlessRefill(f::field("currencyTaxTotal", &L::currencyTaxTotal), refill, zero),
            f::field("currencyPreferentialTotal", &L::currencyPreferentialTotal),
            f::field("lastDiscount", &L::lastDiscount),
            f::field("posGiftPrice", &L::posGiftPrice).orElse(zero),
            f::field("saleOtypeVipPrice", &L::saleOtypeVipPrice),
            f::field("manualPrice", &L::manualPrice),
            f::field("remainCurrencyPreferentialShare", &L::remainCurrencyPreferentialShare),

            // Batch and serial numbers; a derived line may keep its batch elsewhere.
            f::field("batchenabled", &L::batchenabled),
            gf::writtenFrom(f::field("batchId", &L::batchId_),
                            [](const L& l) { return core::jsonOf(l.getBatchId()); }),
            requiredUnlessRefill(f::field("batchNo", &L::batchNo), refill, none),
            f::field("batchPrice", &L::batchPrice), // the refill makes it fractional: settle()
            f::field("produceDate", &L::produceDate),
            f::field("expireDate", &L::expireDate),
            f::field("protectDays", &L::protectDays),
            f::field("expireDay", &L::expireDay),
            requiredUnlessRefill(f::field("snenabled", &L::snenabled), refill, 0LL),
            f::field("serialNoList", &L::serialNoList).with(f::objectRecords<PtypeSerialNoDto, true>, nullptr),
            f::field("snnoStrButton", &L::snnoStrButton),

            // Combos
            f::field("comboRow", &L::comboRow),
            requiredUnlessRefill(f::field("comboRowId", &L::comboRowId), refill, none),
            requiredUnlessRefill(f::field("comboRowParId", &L::comboRowParId), refill, none),
            f::field("comboId", &L::comboId).orElse(refill ? kZero : none),
            f::field("comboDetailId", &L::comboDetailId),
            f::field("comboQtyRate", &L::comboQtyRate),
            f::field("comboShareScale", &L::comboShareScale),
            f::field("isExpandCombo", &L::isExpandCombo),
            f::field("visible", &L::visible),

            // Promotions and gifts
            f::field("promotionId", &L::promotionId),
            f::field("promotionType", &L::promotionType),
            f::field("promotionHints", &L::promotionHints),
            f::field("promotionGift", &L::promotionGift),
            f::field("isSameGoodsGift", &L::isSameGoodsGift),
            f::field("promotionGiftSingle", &L::promotionGiftSingle),
            f::field("promotionParentPtypeId", &L::promotionParentPtypeId),
            f::field("promotionParentSkuid", &L::promotionParentSkuid),
            f::field("promotionParentUnitId", &L::promotionParentUnitId),
            f::field("gift", &L::gift).required(),
            f::field("vipRights", &L::vipRights),
            f::field("calIntegral", &L::calIntegral),
            f::field("joinOrder", &L::joinOrder),
            f::field("preferentialHelp", &L::preferentialHelp),

            // Return lines and their source
            f::field("hasSource", &L::hasSource),
            f::field("sourceVchcode", &L::sourceVchcode),
            f::field("sourceVchtype", &L::sourceVchtype),
            // fromMap reads a text of an integer as that integer.
            f::field("sourceBusinessType", &L::sourceBusinessType).with(refill ? nullptr : &integerOfText, nullptr),
            f::field("sourceDetailId", &L::sourceDetailId).orElse(none),
            f::field("sourceBillNumber", &L::sourceBillNumber),
            f::field("sourceBillDate", &L::sourceBillDate),
            f::field("sourceBtypeId", &L::sourceBtypeId),
            f::field("sourceBfullname", &L::sourceBfullname),
            f::field("sourceDtypeId", &L::sourceDtypeId),
            f::field("sourceDfullname", &L::sourceDfullname),
            f::field("sourceEtypeId", &L::sourceEtypeId),
            f::field("sourceEfullname", &L::sourceEfullname),
            f::field("sourceKtypeId", &L::sourceKtypeId),
            f::field("sourceKfullname", &L::sourceKfullname),
            f::field("sourceOtypeId", &L::sourceOtypeId),
            f::field("sourceOfullname", &L::sourceOfullname),
            f::field("sourceDetailPeriod", &L::sourceDetailPeriod),
            f::field("saleBackHelper", &L::saleBackHelper));
    };
    // Both variants are built on the first call, whichever mode it asks for, and live as long as
    // the program, so the returned reference stays valid. The language guarantees that concurrent
    // first calls build them once.
    static const auto fromMapTable = make(false);
    static const auto refillTable = make(true);
    return mode == ReadMode::Build ? refillTable : fromMapTable;
}

// Fills the values that depend on other members. It must run after the whole map was read, because
// it relies on comboRow and unitId already holding their final values.
void GoodsDetailDto::settle(ReadMode mode)
{
    // Only a missing SKU is replaced; an empty text stays. The test uses the comboRow flag alone,
    // so a line that isComboRow() accepts through its pcategory does not get the "0".
    if (!skuId && comboRow)
        skuId = kZero;
    // Here an empty text counts as missing too: with unitId "7", both an absent orgUnitId and ""
    // become "7".
    if (!orgUnitId || orgUnitId->isEmpty())
        orgUnitId = unitId;
    // A price of 5, with scale 0, is brought to scale 1, while 2.35, with scale 2, keeps its
    // digits. fromMap leaves the scale as it was read.
    if (mode == ReadMode::Build && batchPrice.scale() < 1)
        batchPrice = batchPrice.setScale(1); // the refill holds it as a fractional number
}

// Makes a new line from a map. A missing required key, or a sourceBusinessType text that is no
// integer, fails the read, and the caller gets no half-filled line.
GoodsDetailDto GoodsDetailDto::fromMap(const core::Json& map)
{
    GoodsDetailDto line = f::readNew<GoodsDetailDto>(fields(ReadMode::FromMap), map, "goods line");
    line.settle(ReadMode::FromMap);
    return line;
}

// Refills this line from a map. It is a replacement and not a merge: a key missing from the map
// resets its member to the table's fallback or a new line's default instead of keeping the old
// value. The exception is batchInventoryQty, which survives.
void GoodsDetailDto::buildFromMap(const core::Json& map)
{
    // Reading into a separate object means that a failed read leaves this line untouched.
    GoodsDetailDto read = f::readNew<GoodsDetailDto>(fields(ReadMode::Build), map, "goods line");
    read.settle(ReadMode::Build);
    // Commit only after the whole map was read.
    const std::optional<core::Decimal> keptInventory = batchInventoryQty;
    // Taken before the move below, after which read.batchId_ can no longer be relied on.
    const std::optional<QString> newBatchId = read.batchId_;
    // Replaces only the GoodsDetailDto part; members that a derived line adds are not assigned
    // here.
    static_cast<GoodsDetailDto&>(*this) = std::move(read);
    // No table entry carries this quantity, so the assignment has just overwritten it with the
    // value of a freshly read line.
    batchInventoryQty = keptInventory;
    // Goes through the setter because a derived line may hold its batch elsewhere, matching
    // toJson(), which writes what getBatchId() returns. It has to follow the assignment, which
    // overwrites batchId_.
    setBatchId(newBatchId);
}

// Uses the strict table however the line was filled. The two variants differ in their rules for
// missing keys and in how sourceBusinessType is read, not in the writers given to their entries.
core::Json GoodsDetailDto::toJson() const { return core::fields::write(fields(ReadMode::FromMap), *this); }

// Copies a line by writing it to JSON and reading it back, so the copy is a normalised one and not
// member for member: an empty vchtype becomes "SaleBill", currencyOrderPreferentialAllotTotal
// comes back rounded, and settle() fills its defaults. A value without a table entry, such as
// batchInventoryQty, is not carried over.
GoodsDetailDto GoodsDetailDto::copyOf(const GoodsDetailDto& line)
{
    GoodsDetailDto copy = fromMap(line.toJson());
    // The key is not part of the JSON, so it is handed over separately; the copy then shares the
    // key of its original, and keys are not unique across copies.
    copy.lineKey_ = line.lineKey_;
    return copy;
}

GoodsDetailDto::LineKey GoodsDetailDto::nextLineKey()
{
    // From 1: no line has key 0, which a caller may take for "none".
    static std::atomic<LineKey> last{0};
    // fetch_add returns the value before the addition, hence the + 1: the first call gets 0 and
    // returns 1, the next returns 2. Relaxed order is enough, since the counter only has to give
    // each caller a different number and guards no other data.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Either sign is enough: a line with the flag unset but pcategory 2 counts as a combo row as well.
// isComboDetailOf() and settle() look at the flag alone.
bool GoodsDetailDto::isComboRow() const { return comboRow || pcategory == core::Decimal(2); }

bool GoodsDetailDto::isComboDetailOf(const GoodsDetailDto& row) const
{
    // A detail points to its row by comboRowParId: "15" belongs to the row whose comboRowId is
    // "15". The "0" tests are needed because two lines outside any combo can both hold "0", and
    // equality alone would then pair them.
    return !comboRow && comboRowParId != kZero && comboRowParId == row.comboRowId && comboDetailId != kZero;
}

bool GoodsDetailDto::isCouponGiftLine() const
{
    // The gift flag does not tell where a gift came from, so manually priced and promotion gifts
    // are ruled out first. What remains must have an entry in preferentialHelp, which is keyed by
    // the kind's wire text, here "giftCoupon".
    return gift && !manualPrice && !promotionGift && preferentialHelp.contains(wireText(Preferential::giftCoupon));
}

} // namespace model
