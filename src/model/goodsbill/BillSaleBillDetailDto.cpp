/*
 * Maps a sold bill, with its preferential records, asset change bill and earlier returns, between
 * JSON and the model types by means of one static field table per type. Each fromMap hands its
 * table to f::readNew and each toJson hands the same table to f::write, so a key added to a table
 * takes part in both directions. The nested records are reached through the tables of their
 * owners: the sold bill's table leads to the earlier returns, which hold preferential lists and a
 * goods bill of their own. The Codec at the end routes the asset change bill through its own
 * fromMap, so that null can become an absent record.
 */
#include "model/goodsbill/BillSaleBillDetailDto.h"

#include "core/NumberText.h"
#include "model/json/FieldForms.h"

#include <QStringList>

namespace model {

using core::Json;
using namespace fieldforms;

// Raises just the first letter of each later part and keeps the case of the rest, so "a_bC" gives
// "aBC". A leading "_" makes the first part empty: "_id" gives "Id".
QString toCamelCase(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('_'));
    QString out = parts.value(0);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& p = parts[i];
        // Doubled or trailing underscores leave empty parts, which add nothing: "a__b_" gives
        // "aB".
        if (!p.isEmpty())
            out += p.left(1).toUpper() + p.mid(1);
    }
    return out;
}

namespace {

// A count kept as its text: a text as it is, a real number as its shortest
// text, a whole number as its digits.
QString qtyText(const Json& v, std::string_view key)
{
    if (v.is_string())
        return core::qstr(v.get<std::string>());
    if (v.is_number_float())
        return core::NumberText::qOfDouble(v.get<double>());
    if (v.is_number_integer())
        return QString::number(v.get<long long>());
    // Booleans, null, lists and objects end here; the key goes into the message so that the
    // failing field can be found.
    throw core::JsonReadError(std::string(key) + ": a number or a text is required");
}

// The kind of asset: a text, or a whole number as its digits.
QString typedText(const Json& v, std::string_view key)
{
    if (v.is_string())
        return core::qstr(v.get<std::string>());
    // A real number such as 1.0 is no integer to the Json type and goes on to the throw, unlike in
    // qtyText.
    if (v.is_number_integer())
        return QString::number(v.get<long long>());
    throw core::JsonReadError(std::string(key) + ": an integer or a text is required");
}

// A boolean, or an integer read as "not 0".
bool statisticsFlag(const Json& v, std::string_view key)
{
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number_integer())
        return v.get<long long>() != 0;
    // Texts and real numbers are refused, so neither "1" nor 1.0 passes as true.
    throw core::JsonReadError(std::string(key) + ": a boolean or an integer is required");
}
// Writes a true boolean, so a flag that was read from 1 goes back as true and not as 1.
Json flagJson(const bool& v) { return Json(v); }

// These keys are named arrays because they are passed as template arguments to required<>, which a
// plain string literal cannot be.
constexpr char kAssertsList[] = "assertsBillDetailDtoList";
constexpr char kPreferentialBills[] = "preferentialBills";
constexpr char kPreferentialGoodsDetails[] = "preferentialGoodsDetails";
constexpr char kGoodsbill[] = "goodsbill";
constexpr char kBillDetail[] = "billDetail";
constexpr char kBackGoodsBillList[] = "backGoodsBillList";

// The table is built on the first call and shared afterwards. Its type depends on the fields
// listed, hence the deduced return type. The custom readers let qty and typed arrive as numbers
// although the members hold text.
const auto& assetLineFields()
{
    using A = AssertsBillDetailDtoListBean;
    static const auto table = f::table(f::field("id", &A::id), f::field("cardAssertBillId", &A::cardAssertBillId),
                                       f::field("qty", &A::qty).with(qtyText, textJson),
                                       f::field("typed", &A::typed).with(typedText, textJson),
                                       f::field("memo", &A::memo), f::field("assertId", &A::assertId));
    return table;
}

// The line list is the one key a map must have. The two members that take any JSON value fall back
// to null.
const auto& assetBillFields()
{
    using V = VipAssertsBillDtoBean;
    static const auto table = f::table(
        f::field("id", &V::id), f::field("etypeId", &V::etypeId), f::field("vchtype", &V::vchtype),
        f::field("vchcode", &V::vchcode), f::field("memo", &V::memo),
        f::field("statused", &V::statused).orElse(nullptr),
        f::field("sourceOperation", &V::sourceOperation).orElse(nullptr),
        required<kAssertsList, &V::assertsBillDetailDtoList>());
    return table;
}

// The amounts are read in their kind and written as real numbers.
const auto& billPreferentialFields()
{
    using P = PreferentialBillsBean;
    static const auto table = f::table(
        f::field("updateTime", &P::updateTime), f::field("preferentialType", &P::preferentialType),
        f::field("preferentialValue", &P::preferentialValue).with(numberOfKind, fractionalJson),
        f::field("deleted", &P::deleted), f::field("createTime", &P::createTime),
        f::field("preferentialTypeId", &P::preferentialTypeId), f::field("profileId", &P::profileId),
        f::field("memo", &P::memo),
        f::field("preferentialTotal", &P::preferentialTotal).with(numberOfKind, fractionalJson),
        f::field("id", &P::id), f::field("vchcode", &P::vchcode));
    return table;
}

// Unlike the bill-level record, this one has a detailId and no preferentialValue. In spite of its
// name statisticsTotal is a flag, so it has its own reader, while preferentialTotal is an amount.
const auto& goodsPreferentialFields()
{
    using P = PreferentialGoodsDetailsBean;
    static const auto table = f::table(
        f::field("updateTime", &P::updateTime), f::field("preferentialType", &P::preferentialType),
        f::field("deleted", &P::deleted), f::field("createTime", &P::createTime),
        f::field("preferentialTypeId", &P::preferentialTypeId), f::field("profileId", &P::profileId),
        f::field("memo", &P::memo), f::field("statisticsTotal", &P::statisticsTotal).with(statisticsFlag, flagJson),
        f::field("preferentialTotal", &P::preferentialTotal).with(numberOfKind, fractionalJson),
        f::field("id", &P::id), f::field("detailId", &P::detailId), f::field("vchcode", &P::vchcode));
    return table;
}

// The two lists have the same record types and keys as those of the sold bill itself, so a change
// to either preferential table shows at both levels.
const auto& backBillFields()
{
    using B = BackGoodsBillListBean;
    static const auto table =
        f::table(required<kPreferentialBills, &B::preferentialBills>(),
                 required<kPreferentialGoodsDetails, &B::preferentialGoodsDetails>(),
                 required<kGoodsbill, &B::goodsbill>());
    return table;
}

// The member info and the asset change bill may be missing, while the lists and the bill itself
// are required. The asset change bill is read by the Codec at the end of the file.
const auto& soldBillFields()
{
    using D = BillSaleBillDetailDto;
    static const auto table =
        f::table(f::field("vipBillInfo", &D::vipBillInfo), f::field("vipAssertsBillDto", &D::vipAssertsBillDto),
                 required<kPreferentialBills, &D::preferentialBills>(),
                 required<kPreferentialGoodsDetails, &D::preferentialGoodsDetails>(),
                 required<kBillDetail, &D::billDetail>(),
                 f::field("payOutNo", &D::payOutNo).orElse(nullptr),
                 required<kBackGoodsBillList, &D::backGoodsBillList>());
    return table;
}

} // namespace

AssertsBillDetailDtoListBean AssertsBillDetailDtoListBean::fromMap(const Json& map)
{
    // The last argument makes null acceptable and gives a default record; the other readers here
    // that pass it follow the same rule.
    return f::readNew<AssertsBillDetailDtoListBean>(assetLineFields(), map, "asset line", true);
}

Json AssertsBillDetailDtoListBean::toJson() const { return f::write(assetLineFields(), *this); }

std::optional<VipAssertsBillDtoBean> VipAssertsBillDtoBean::fromMap(const Json& map)
{
    // Null has to be caught before the table is used: it means no record, whereas an empty map is
    // a record without its line list and fails.
    if (map.is_null())
        return std::nullopt;
    return f::readNew<VipAssertsBillDtoBean>(assetBillFields(), map, "asset change bill");
}

Json VipAssertsBillDtoBean::toJson() const { return f::write(assetBillFields(), *this); }

PreferentialBillsBean PreferentialBillsBean::fromMap(const Json& map)
{
    return f::readNew<PreferentialBillsBean>(billPreferentialFields(), map, "bill preferential record", true);
}

Json PreferentialBillsBean::toJson() const { return f::write(billPreferentialFields(), *this); }

PreferentialGoodsDetailsBean PreferentialGoodsDetailsBean::fromMap(const Json& map)
{
    return f::readNew<PreferentialGoodsDetailsBean>(goodsPreferentialFields(), map, "goods preferential record", true);
}

Json PreferentialGoodsDetailsBean::toJson() const { return f::write(goodsPreferentialFields(), *this); }

BackGoodsBillListBean BackGoodsBillListBean::fromMap(const Json& map)
{
    return f::readNew<BackGoodsBillListBean>(backBillFields(), map, "earlier return", true);
}

Json BackGoodsBillListBean::toJson() const { return f::write(backBillFields(), *this); }

// Reads the whole tree in one call, nested lists included, since the table names the members and
// their types lead on to their own readers.
BillSaleBillDetailDto BillSaleBillDetailDto::fromMap(const Json& map)
{
    return f::readNew<BillSaleBillDetailDto>(soldBillFields(), map, "sold bill", true);
}

Json BillSaleBillDetailDto::toJson() const { return f::write(soldBillFields(), *this); }

} // namespace model

namespace core::fields {

// Lets a table field of this type turn null into an empty optional. The key and the options are
// not needed, as fromMap names the record in its own way.
std::optional<model::VipAssertsBillDtoBean> Codec<model::VipAssertsBillDtoBean>::read(const Json& v, std::string_view,
                                                                                      const Options&)
{
    return model::VipAssertsBillDtoBean::fromMap(v);
}

// Takes the record itself and not an optional, so the absent case has to be settled before this
// call.
Json Codec<model::VipAssertsBillDtoBean>::write(const model::VipAssertsBillDtoBean& v, const Options&)
{
    return v.toJson();
}

} // namespace core::fields
