#include "settings/StoreInfo.h"

namespace settings {

using core::Json;
using core::jsonOf;
namespace strict = core::strict;

namespace {

template <class T>
std::vector<T> readList(const Json& m, std::string_view key)
{
    std::vector<T> out;
    const Json* list = strict::array(m, key);
    if (!list)
        return out;
    for (const auto& e : *list) {
        if (!e.is_object())
            throw core::JsonReadError("\"" + std::string(key) + "\": an element is not an object");
        out.push_back(T::fromMap(e));
    }
    return out;
}

template <class T>
Json writeList(const std::vector<T>& list)
{
    Json a = Json::array();
    for (const auto& e : list)
        a.push_back(e.toJson());
    return a;
}

long long requiredInt(const Json& m, std::string_view key)
{
    auto v = strict::integer(m, key);
    if (!v)
        throw core::JsonReadError("\"" + std::string(key) + "\": required integer missing");
    return *v;
}

} // namespace

StorePayway StorePayway::fromMap(const Json& m)
{
    StorePayway r;
    r.id = strict::string(m, "id");
    r.profileId = strict::string(m, "profileId");
    r.otypeId = strict::string(m, "otypeId");
    r.paywayId = strict::string(m, "paywayId");
    r.paywayName = strict::string(m, "paywayName");
    r.paywayType = strict::integer(m, "paywayType");
    r.atypeId = strict::string(m, "atypeId");
    r.atypeFullname = strict::string(m, "atypeFullname");
    r.payType = strict::integer(m, "payType");
    r.product = strict::integer(m, "product");
    r.content = strict::string(m, "content");
    return r;
}

Json StorePayway::toJson() const
{
    Json j = Json::object();
    j["id"] = jsonOf(id);
    j["profileId"] = jsonOf(profileId);
    j["otypeId"] = jsonOf(otypeId);
    j["paywayId"] = jsonOf(paywayId);
    j["paywayName"] = jsonOf(paywayName);
    j["paywayType"] = jsonOf(paywayType);
    j["atypeId"] = jsonOf(atypeId);
    j["atypeFullname"] = jsonOf(atypeFullname);
    j["payType"] = jsonOf(payType);
    j["product"] = jsonOf(product);
    j["content"] = jsonOf(content);
    return j;
}

StoreCashier StoreCashier::fromMap(const Json& m)
{
    StoreCashier r;
    r.createTime = strict::string(m, "createTime");
    r.deleted = strict::boolean(m, "deleted");
    r.fullname = strict::string(m, "fullname");
    r.id = strict::string(m, "id");
    r.modifyTime = strict::string(m, "modifyTime");
    r.otypeId = strict::string(m, "otypeId");
    r.profileId = strict::string(m, "profileId");
    r.stoped = strict::boolean(m, "stoped");
    r.usercode = strict::string(m, "usercode");
    return r;
}

Json StoreCashier::toJson() const
{
    Json j = Json::object();
    j["createTime"] = jsonOf(createTime);
    j["deleted"] = jsonOf(deleted);
    j["fullname"] = jsonOf(fullname);
    j["id"] = jsonOf(id);
    j["modifyTime"] = jsonOf(modifyTime);
    j["otypeId"] = jsonOf(otypeId);
    j["profileId"] = jsonOf(profileId);
    j["stoped"] = jsonOf(stoped);
    j["usercode"] = jsonOf(usercode);
    return j;
}

StoreEtype StoreEtype::fromMap(const Json& m)
{
    StoreEtype r;
    r.etypeId = strict::string(m, "etypeId");
    r.etypeName = strict::string(m, "etypeName");
    r.id = strict::string(m, "id");
    r.otypeId = strict::string(m, "otypeId");
    r.profileId = strict::string(m, "profileId");
    r.usercode = strict::string(m, "usercode");
    return r;
}

Json StoreEtype::toJson() const
{
    Json j = Json::object();
    j["etypeId"] = jsonOf(etypeId);
    j["etypeName"] = jsonOf(etypeName);
    j["id"] = jsonOf(id);
    j["otypeId"] = jsonOf(otypeId);
    j["profileId"] = jsonOf(profileId);
    j["usercode"] = jsonOf(usercode);
    return j;
}

std::optional<BarcodeScaleConfig> BarcodeScaleConfig::fromMap(const Json* m)
{
    if (!m || m->is_null())
        return std::nullopt;
    if (!m->is_object())
        throw core::JsonReadError("\"barcodeScaleConfig\": expected object");
    BarcodeScaleConfig r;
    r.createTime = strict::string(*m, "createTime");
    r.outputFormatType = requiredInt(*m, "outputFormatType");
    r.id = strict::string(*m, "id");
    r.updateTime = strict::string(*m, "updateTime");
    r.otypeId = strict::string(*m, "otypeId");
    r.profileId = strict::string(*m, "profileId");
    r.markDigit = requiredInt(*m, "markDigit");
    r.totalDigit = requiredInt(*m, "totalDigit");
    r.weightDigit = requiredInt(*m, "weightDigit");
    return r;
}

Json BarcodeScaleConfig::toJson() const
{
    Json j = Json::object();
    j["createTime"] = jsonOf(createTime);
    j["outputFormatType"] = outputFormatType;
    j["id"] = jsonOf(id);
    j["updateTime"] = jsonOf(updateTime);
    j["otypeId"] = jsonOf(otypeId);
    j["profileId"] = jsonOf(profileId);
    j["markDigit"] = markDigit;
    j["totalDigit"] = totalDigit;
    j["weightDigit"] = weightDigit;
    return j;
}

StoreInfo StoreInfo::fromMap(const Json& m)
{
    if (!m.is_object())
        throw core::JsonReadError("store: expected object");
    StoreInfo r;
    r.openStoreValuePassword = strict::boolean(m, "openStoreValuePassword").value_or(false);
    r.crossCashBill = strict::boolean(m, "crossCashBill");
    r.passwordType = strict::integer(m, "passwordType").value_or(0);
    r.address = strict::string(m, "address");
    r.btypeId = strict::string(m, "btypeId");
    r.btypeName = strict::string(m, "btypeName");
    r.businessType = strict::integer(m, "businessType");
    r.cashiers = readList<StoreCashier>(m, "cashiers");
    r.province = strict::string(m, "province");
    r.city = strict::string(m, "city");
    r.closeTime = strict::string(m, "closeTime");
    r.createTime = strict::string(m, "createTime");
    r.deleted = strict::boolean(m, "deleted");
    r.district = strict::string(m, "district");
    r.fullname = strict::string(m, "fullname");
    r.ktypeId = strict::string(m, "ktypeId");
    r.ktypeName = strict::string(m, "ktypeName");
    r.latitude = strict::number(m, "latitude");
    r.longitude = strict::number(m, "longitude");
    r.memo = strict::string(m, "memo");
    r.mobile = strict::string(m, "mobile");
    r.mode = strict::integer(m, "mode");
    r.modifyTime = strict::string(m, "modifyTime");
    r.etypeList = readList<StoreEtype>(m, "etypeList");
    if (strict::array(m, "paywayList"))
        r.paywayList = readList<StorePayway>(m, "paywayList");
    if (const Json* oc = core::find(m, "ocategory"); oc && !oc->is_null())
        r.ocategory = oc->is_string() ? core::qstr(oc->get_ref<const std::string&>()) : core::qstr(oc->dump());
    r.openTime = strict::string(m, "openTime");
    r.otypeFullname = strict::string(m, "otypeFullname");
    r.otypeId = strict::string(m, "otypeId");
    r.ownerId = strict::string(m, "ownerId");
    r.profileId = strict::string(m, "profileId");
    r.shopOwner = strict::string(m, "shopOwner");
    r.stoped = strict::boolean(m, "stoped");
    r.usercode = strict::string(m, "usercode");
    r.noBarPtypeId = strict::string(m, "noBarPtypeId");
    r.payContent = strict::string(m, "payContent");
    r.storedMoneyAtypeId = strict::string(m, "storedMoneyAtypeId");
    r.storedMoneyAtypeName = strict::string(m, "storedMoneyAtypeName");
    r.barcodeScaleConfig = BarcodeScaleConfig::fromMap(core::find(m, "barcodeScaleConfig"));
    return r;
}

Json StoreInfo::toJson() const
{
    Json j = Json::object();
    j["crossCashBill"] = jsonOf(crossCashBill);
    j["openStoreValuePassword"] = openStoreValuePassword;
    j["payContent"] = jsonOf(payContent);
    j["address"] = jsonOf(address);
    j["btypeId"] = jsonOf(btypeId);
    j["ownerId"] = jsonOf(ownerId);
    j["btypeName"] = jsonOf(btypeName);
    j["businessType"] = jsonOf(businessType);
    j["cashiers"] = writeList(cashiers);
    j["city"] = jsonOf(city);
    j["province"] = jsonOf(province);
    j["closeTime"] = jsonOf(closeTime);
    j["createTime"] = jsonOf(createTime);
    j["deleted"] = jsonOf(deleted);
    j["district"] = jsonOf(district);
    j["fullname"] = jsonOf(fullname);
    j["ktypeId"] = jsonOf(ktypeId);
    j["ktypeName"] = jsonOf(ktypeName);
    j["latitude"] = jsonOf(latitude);
    j["longitude"] = jsonOf(longitude);
    j["passwordType"] = passwordType;
    j["memo"] = jsonOf(memo);
    j["mobile"] = jsonOf(mobile);
    j["mode"] = jsonOf(mode);
    j["modifyTime"] = jsonOf(modifyTime);
    j["multiAtypeIds"] = nullptr;
    j["multiAtypeNames"] = nullptr;
    j["multiAtypes"] = nullptr;
    j["ocategory"] = core::jsonOf(ocategory);
    j["openTime"] = jsonOf(openTime);
    j["otypeFullname"] = jsonOf(otypeFullname);
    j["otypeId"] = jsonOf(otypeId);
    j["profileId"] = jsonOf(profileId);
    j["shopOwner"] = jsonOf(shopOwner);
    j["stoped"] = jsonOf(stoped);
    j["usercode"] = jsonOf(usercode);
    j["noBarPtypeId"] = jsonOf(noBarPtypeId);
    j["storedMoneyAtypeId"] = jsonOf(storedMoneyAtypeId);
    j["storedMoneyAtypeName"] = jsonOf(storedMoneyAtypeName);
    j["etypeList"] = writeList(etypeList);
    j["paywayList"] = paywayList ? writeList(*paywayList) : Json(nullptr);
    j["barcodeScaleConfig"] = barcodeScaleConfig ? barcodeScaleConfig->toJson() : Json(nullptr);
    return j;
}

} // namespace settings
