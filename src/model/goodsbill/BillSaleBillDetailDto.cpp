#include "model/goodsbill/BillSaleBillDetailDto.h"

#include "core/NumberText.h"
#include "model/json/Wire.h"

#include <QStringList>

namespace model {

using core::Json;
using namespace wire;

QString toCamelCase(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('_'));
    QString out = parts.value(0);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& p = parts[i];
        if (!p.isEmpty())
            out += p.left(1).toUpper() + p.mid(1);
    }
    return out;
}

namespace {

// The camel-case key of a snake-case name.
std::string key(const char* snake) { return toCamelCase(QString::fromLatin1(snake)).toStdString(); }

const Json& requiredArray(const Json& map, std::string_view k)
{
    const Json* a = optArray(map, k);
    if (!a)
        throw core::JsonReadError(std::string(k) + ": required");
    return *a;
}

template <typename T>
std::vector<T> readAll(const Json& a)
{
    std::vector<T> out;
    for (const Json& item : a)
        out.push_back(T::fromMap(item));
    return out;
}

// A real number; a whole JSON number is accepted as its value.
std::optional<core::Decimal> real(const Json& map, std::string_view k) { return optNum(map, k); }

} // namespace

AssertsBillDetailDtoListBean AssertsBillDetailDtoListBean::fromMap(const Json& map)
{
    AssertsBillDetailDtoListBean b;
    if (map.is_null())
        return b;
    requireObject(map, "asset line");
    get(map, "id", b.id);
    get(map, "cardAssertBillId", b.cardAssertBillId);
    if (const Json* q = core::find(map, "qty"); q && !q->is_null()) {
        if (q->is_string())
            b.qty = core::qstr(q->get<std::string>());
        else if (q->is_number_float())
            b.qty = core::NumberText::qOfDouble(q->get<double>());
        else if (q->is_number_integer()) // a count without a fraction part: its digits
            b.qty = QString::number(q->get<long long>());
        else
            throw core::JsonReadError("qty: a number or a text is required");
    }
    if (const Json* t = core::find(map, "typed"); t && !t->is_null()) {
        if (t->is_string())
            b.typed = core::qstr(t->get<std::string>());
        else if (t->is_number_integer())
            b.typed = QString::number(t->get<long long>());
        else
            throw core::JsonReadError("typed: an integer or a text is required");
    }
    get(map, "memo", b.memo);
    get(map, "assertId", b.assertId);
    return b;
}

Json AssertsBillDetailDtoListBean::toJson() const
{
    Json j = Json::object();
    put(j, "id", id);
    put(j, "cardAssertBillId", cardAssertBillId);
    put(j, "qty", qty);
    put(j, "typed", typed);
    put(j, "memo", memo);
    put(j, "assertId", assertId);
    return j;
}

std::optional<VipAssertsBillDtoBean> VipAssertsBillDtoBean::fromMap(const Json& map)
{
    if (map.is_null())
        return std::nullopt;
    requireObject(map, "asset change bill");
    VipAssertsBillDtoBean b;
    get(map, "id", b.id);
    get(map, "etypeId", b.etypeId);
    get(map, "vchtype", b.vchtype);
    get(map, "vchcode", b.vchcode);
    get(map, "memo", b.memo);
    b.statused = any(map, "statused");
    b.sourceOperation = any(map, "sourceOperation");
    b.assertsBillDetailDtoList = readAll<AssertsBillDetailDtoListBean>(requiredArray(map, "assertsBillDetailDtoList"));
    return b;
}

Json VipAssertsBillDtoBean::toJson() const
{
    Json j = Json::object();
    put(j, "id", id);
    put(j, "etypeId", etypeId);
    put(j, "vchtype", vchtype);
    put(j, "vchcode", vchcode);
    put(j, "memo", memo);
    j["statused"] = statused;
    j["sourceOperation"] = sourceOperation;
    j["assertsBillDetailDtoList"] = list(assertsBillDetailDtoList);
    return j;
}

PreferentialBillsBean PreferentialBillsBean::fromMap(const Json& map)
{
    PreferentialBillsBean b;
    if (map.is_null())
        return b;
    requireObject(map, "bill preferential record");
    get(map, key("update_time"), b.updateTime);
    get(map, key("preferential_type"), b.preferentialType);
    b.preferentialValue = real(map, key("preferential_value"));
    get(map, "deleted", b.deleted);
    get(map, key("create_time"), b.createTime);
    get(map, key("preferential_type_id"), b.preferentialTypeId);
    get(map, key("profile_id"), b.profileId);
    get(map, "memo", b.memo);
    b.preferentialTotal = real(map, key("preferential_total")).value_or(b.preferentialTotal);
    get(map, "id", b.id);
    get(map, "vchcode", b.vchcode);
    return b;
}

Json PreferentialBillsBean::toJson() const
{
    Json j = Json::object();
    put(j, key("update_time"), updateTime);
    put(j, key("preferential_type"), preferentialType);
    j[key("preferential_value")] = frac(preferentialValue);
    put(j, "deleted", deleted);
    put(j, key("create_time"), createTime);
    put(j, key("preferential_type_id"), preferentialTypeId);
    put(j, key("profile_id"), profileId);
    put(j, "memo", memo);
    j[key("preferential_total")] = frac(preferentialTotal);
    put(j, "id", id);
    put(j, "vchcode", vchcode);
    return j;
}

PreferentialGoodsDetailsBean PreferentialGoodsDetailsBean::fromMap(const Json& map)
{
    PreferentialGoodsDetailsBean b;
    if (map.is_null())
        return b;
    requireObject(map, "goods preferential record");
    get(map, key("update_time"), b.updateTime);
    get(map, key("preferential_type"), b.preferentialType);
    get(map, "deleted", b.deleted);
    get(map, key("create_time"), b.createTime);
    get(map, key("preferential_type_id"), b.preferentialTypeId);
    get(map, key("profile_id"), b.profileId);
    get(map, "memo", b.memo);
    if (const Json* s = core::find(map, key("statistics_total")); s && !s->is_null()) {
        if (s->is_boolean())
            b.statisticsTotal = s->get<bool>();
        else if (s->is_number_integer())
            b.statisticsTotal = s->get<long long>() != 0;
        else
            throw core::JsonReadError("statisticsTotal: a boolean or an integer is required");
    }
    b.preferentialTotal = real(map, key("preferential_total"));
    get(map, "id", b.id);
    get(map, key("detail_id"), b.detailId);
    get(map, "vchcode", b.vchcode);
    return b;
}

Json PreferentialGoodsDetailsBean::toJson() const
{
    Json j = Json::object();
    put(j, key("update_time"), updateTime);
    put(j, key("preferential_type"), preferentialType);
    put(j, "deleted", deleted);
    put(j, key("create_time"), createTime);
    put(j, key("preferential_type_id"), preferentialTypeId);
    put(j, key("profile_id"), profileId);
    put(j, "memo", memo);
    put(j, key("statistics_total"), statisticsTotal);
    j[key("preferential_total")] = frac(preferentialTotal);
    put(j, "id", id);
    put(j, key("detail_id"), detailId);
    put(j, "vchcode", vchcode);
    return j;
}

BackGoodsBillListBean BackGoodsBillListBean::fromMap(const Json& map)
{
    BackGoodsBillListBean b;
    if (map.is_null())
        return b;
    requireObject(map, "earlier return");
    b.preferentialBills = readAll<PreferentialBillsBean>(requiredArray(map, "preferentialBills"));
    b.preferentialGoodsDetails = readAll<PreferentialGoodsDetailsBean>(requiredArray(map, "preferentialGoodsDetails"));
    const Json* bill = optObject(map, "goodsbill");
    if (!bill)
        throw core::JsonReadError("goodsbill: required");
    b.goodsbill = GoodsBillDto::fromMap(*bill);
    return b;
}

Json BackGoodsBillListBean::toJson() const
{
    Json j = Json::object();
    j["preferentialBills"] = list(preferentialBills);
    j["preferentialGoodsDetails"] = list(preferentialGoodsDetails);
    j["goodsbill"] = goodsbill ? goodsbill->toJson() : Json(nullptr);
    return j;
}

BillSaleBillDetailDto BillSaleBillDetailDto::fromMap(const Json& map)
{
    BillSaleBillDetailDto d;
    if (map.is_null())
        return d;
    requireObject(map, "sold bill");
    d.vipBillInfo = VipBillInfoBean::fromMap(any(map, "vipBillInfo"));
    d.vipAssertsBillDto = VipAssertsBillDtoBean::fromMap(any(map, "vipAssertsBillDto"));
    d.preferentialBills = readAll<PreferentialBillsBean>(requiredArray(map, "preferentialBills"));
    d.preferentialGoodsDetails = readAll<PreferentialGoodsDetailsBean>(requiredArray(map, "preferentialGoodsDetails"));
    const Json* bill = optObject(map, "billDetail");
    if (!bill)
        throw core::JsonReadError("billDetail: required");
    d.billDetail = GoodsBillDto::fromMap(*bill);
    d.payOutNo = any(map, "payOutNo");
    d.backGoodsBillList = readAll<BackGoodsBillListBean>(requiredArray(map, "backGoodsBillList"));
    return d;
}

Json BillSaleBillDetailDto::toJson() const
{
    Json j = Json::object();
    j["vipBillInfo"] = vipBillInfo ? vipBillInfo->toJson() : Json(nullptr);
    j["vipAssertsBillDto"] = vipAssertsBillDto ? vipAssertsBillDto->toJson() : Json(nullptr);
    j["preferentialBills"] = list(preferentialBills);
    j["preferentialGoodsDetails"] = list(preferentialGoodsDetails);
    j["billDetail"] = billDetail ? billDetail->toJson() : Json(nullptr);
    j["payOutNo"] = payOutNo;
    j["backGoodsBillList"] = list(backGoodsBillList);
    return j;
}

} // namespace model
