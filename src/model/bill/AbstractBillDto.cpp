/*
 * Reads a bill head from JSON and writes it back, with static tables of keys and members that
 * serve both directions, so a key added to a table is both read and written. fromMap fills a fresh
 * bill through readHead, which takes the base request's keys first and the head's afterwards;
 * toJson keeps that order. Values that arrive as codes or need a special form have small functions
 * placed before the head table. The member record has its own table, and the Codec at the end
 * forwards to its fromMap and toJson.
 */
#include "model/bill/AbstractBillDto.h"

#include "core/MathUtil.h"
#include "model/json/FieldForms.h"
#include "model/support/TotalRounding.h"

namespace model {

using core::Decimal;
using core::Json;
using namespace fieldforms;

namespace {

// The table is a function-local static, built on the first call and shared afterwards. The return
// type is deduced from the body, so the function has to stand above its callers.
const auto& vipFields()
{
    using V = VipBillInfoBean;
    static const auto table = f::table(f::field("vipGrowthValue", &V::vipGrowthValue), f::field("phone", &V::phone),
                                       f::field("name", &V::name), f::field("vipScore", &V::vipScore),
                                       f::field("scoreTotal", &V::scoreTotal), f::field("saleScore", &V::saleScore));
    return table;
}

// Callers must have checked is_number_integer first, which is true for signed and unsigned
// integers alike. The parser stores 201 as unsigned and -1 as signed, so both forms are handled
// here.
long long wholeNumber(const Json& v)
{
    return v.is_number_unsigned() ? static_cast<long long>(v.get<std::uint64_t>()) : v.get<std::int64_t>();
}

// "vchtype": a text, or a whole-number code turned into its text; an unknown
// code fails the read.
QString vchtypeText(const Json& v, std::string_view key)
{
    // A number written with a fraction, such as 201.0, is stored as floating point and fails this
    // test, so it is not looked up as a code but goes to the strict text reading below.
    if (v.is_number_integer()) {
        const long long code = wholeNumber(v);
        auto t = billTypeTextOfCode(code);
        if (!t)
            throw core::JsonReadError("\"" + std::string(key) + "\": unknown bill kind code " + std::to_string(code));
        // From here on the bill holds the text, and since the table writes vchtype with textJson,
        // a kind that came in as a number goes out as its text.
        return *t;
    }
    return core::strict::asString(v, key);
}

// "businessType": a text, or a whole-number code (201, 300; others give none).
constexpr char kBusinessType[] = "businessType";
// A null pointer and a JSON null both empty the member, and the other branches assign it too, so
// an earlier value cannot survive a second read. Unlike vchtype, an unknown code does not stop the
// read. The written form is text, even when a code came in.
void readBusinessType(const Json* v, AbstractBillDto& b)
{
    if (!v || v->is_null())
        b.businessType.reset();
    else if (v->is_number_integer())
        b.businessType = billBusinessTypeTextOfCode(wholeNumber(*v));
    else
        b.businessType = core::strict::asString(*v, kBusinessType);
}
Json writeBusinessType(const AbstractBillDto& b) { return core::jsonOf(b.businessType); }

// "saveModel": SAVE_NEW unless the text names the other model.
constexpr char kSaveModel[] = "saveModel";
// An absent key and a JSON null both reach saveModelOf as an empty optional. A value that is
// present but not a text is rejected by the strict reading, not treated as absent.
void readSaveModel(const Json* v, AbstractBillDto& b)
{
    std::optional<QString> text;
    if (v && !v->is_null())
        text = core::strict::asString(*v, kSaveModel);
    b.saveModel = saveModelOf(text);
}
Json writeSaveModel(const AbstractBillDto& b) { return core::jsonOf(wireText(b.saveModel)); }

// Written rounded to the company's total decimal places.
Json roundedTotal(const Decimal& v)
{
    // Rounding touches the written value alone; the bill keeps the amount as it was. When
    // fixedNumber gives no result, the key is still written, with null.
    const auto rounded = TotalRounding::fixedNumber(v);
    return rounded ? core::jsonOfKind(*rounded) : Json(nullptr);
}

// The head's 158 keys in wire order, after the base request's.
const auto& billHeadFields()
{
    using B = AbstractBillDto;
    // Entry order is the order of writing, so a new key needs a deliberate place. orElse names the
    // value a member takes when its key is absent, and with pairs a reader with a writer. Some
    // defaults differ from the initialisers in the class: billDiscount is empty in a newly made
    // bill but 1 after reading a head without that key, and oldPostState likewise becomes
    // UNCONFIRMED. Keys are matched as spelled, odd capitals included, as in LogCreateType and
    // freightaTypeId. The custom entries have no orElse because their functions deal with absence
    // themselves.
    static const auto table = f::table(
        f::field("pettyCash", &B::pettyCash).orElse(QStringLiteral("0")),
        f::field("number", &B::number),
        f::field("date", &B::date),
        f::field("vchtype", &B::vchtype).orElse(QString()).with(vchtypeText, textJson),
        f::field("vchcode", &B::vchcode),
        f::field("btypeId", &B::btypeId),
        f::field("storeManagerId", &B::storeManagerId),
        f::field("bfullname", &B::bfullname),
        f::field("balanceType", &B::balanceType),
        f::field("etypeId", &B::etypeId),
        f::field("efullname", &B::efullname),
        f::field("dtypeId", &B::dtypeId),
        f::field("dfullname", &B::dfullname).orElse(QString()),
        f::field("shopId", &B::shopId),
        f::field("buyerId", &B::buyerId),
        f::field("senderId", &B::senderId),
        f::field("sfullname", &B::sfullname),
        f::field("atypeId", &B::atypeId),
        f::field("afullname", &B::afullname),
        f::field("otypeId", &B::otypeId),
        f::field("currencyAtypeTotal", &B::currencyAtypeTotal),
        f::field("summary", &B::summary),
        f::field("memo", &B::memo).orElse(QString()),
        f::field("currencyBillTotal", &B::currencyBillTotal).orElse(QString()).with(moneyText, textJson),
        f::field("posCurrencyBillTotal", &B::posCurrencyBillTotal).orElse(QString()).with(moneyText, textJson),
        f::field("sumInDetailGiveTotal", &B::sumInDetailGiveTotal).orElse(Decimal()),
        f::field("sumInDetailTotal", &B::sumInDetailTotal).orElse(Decimal()),
        f::field("sumPosInDetailTotal", &B::sumPosInDetailTotal).orElse(Decimal()),
        f::field("createEtypeId", &B::createEtypeId).orElse(QStringLiteral("0")),
        f::field("createEfullname", &B::createEfullname),
        f::field("createUserCode", &B::createUserCode),
        f::field("checkIndex", &B::checkIndex),
        f::field("postState", &B::postState).orElse(QString()),
        f::field("oldPostState", &B::oldPostState).orElse(QStringLiteral("UNCONFIRMED")),
        f::field("currencyId", &B::currencyId),
        f::field("exchangeRate", &B::exchangeRate),
        f::field("currencyOrderPreferentialAllotTotal", &B::currencyOrderPreferentialAllotTotal)
            .orElse(Decimal::parseOr0("0.0"))
            .with(numberOfKind, roundedTotal),
        f::field("currencyOrderOtherincomeTotal", &B::currencyOrderOtherincomeTotal).with(moneyText, textJson),
        f::field("currencyOrderFeeAllotTotal", &B::currencyOrderFeeAllotTotal),
        f::field("postEtypeId", &B::postEtypeId),
        f::field("confirm", &B::confirm),
        f::field("orderCreate", &B::orderCreate),
        f::field("accountBillVchcode", &B::accountBillVchcode),
        f::field("validaterOrder", &B::validaterOrder),
        f::field("billType", &B::billType),
        f::field("needCreateSku", &B::needCreateSku).orElse(true),
        f::field("checkNumber", &B::checkNumber).orElse(false),
        f::field("checkGroupId", &B::checkGroupId).orElse(QStringLiteral("0")),
        objectList<true>("saveExceptions", &B::saveExceptions),
        f::field("billAuditInfo", &B::billAuditInfo).orElse(BillAuditInfoDTO()),
        f::field("balanceReverse", &B::balanceReverse),
        f::field("customType", &B::customType).orElse(1),
        f::custom<B>(kBusinessType, readBusinessType, writeBusinessType),
        f::field("freightBtypeId", &B::freightBtypeId),
        f::field("freightBtypeName", &B::freightBtypeName),
        f::field("ofullname", &B::ofullname),
        f::field("createType", &B::createType),
        f::field("displayNumber", &B::displayNumber),
        f::field("shareType", &B::shareType),
        f::field("freightShareType", &B::freightShareType),
        f::field("billDiscount", &B::billDiscount).orElse(Decimal(1)),
        f::field("uploadDetail", &B::uploadDetail).orElse(std::vector<UploadBillEnclosureDto>()),
        f::field("currencyAdvanceTotal", &B::currencyAdvanceTotal).orElse(Decimal()),
        f::field("originCurrencyAdvanceTotal", &B::originCurrencyAdvanceTotal).orElse(Decimal()),
        f::field("vipCardId", &B::vipCardId),
        f::field("orderSaleMode", &B::orderSaleMode).orElse(QStringLiteral("STORE_SALE")),
        f::custom<B>(kSaveModel, readSaveModel, writeSaveModel),
        f::field("printCount", &B::printCount),
        f::field("accountBillVchcodeList", &B::accountBillVchcodeList).with(textList, textListJson),
        f::field("auditOperation", &B::auditOperation),
        f::field("autoBillDate", &B::autoBillDate),
        f::field("bfullname2", &B::bfullname2),
        f::field("btypeId2", &B::btypeId2),
        f::field("billDeliverType", &B::billDeliverType),
        f::field("billEntity", &B::billEntity).orElse(nullptr),
        f::field("billMode", &B::billMode),
        f::field("btypeInvoiceTax", &B::btypeInvoiceTax),
        f::field("busercode", &B::busercode),
        f::field("cancelSignIn", &B::cancelSignIn),
        f::field("checkStatus", &B::checkStatus),
        f::field("commissionBtypeId", &B::commissionBtypeId),
        f::field("createTime", &B::createTime),
        f::field("createTypeEnumName", &B::createTypeEnumName),
        f::field("currencyFeeTotal", &B::currencyFeeTotal),
        f::field("currencyFreightCollectTotal", &B::currencyFreightCollectTotal),
        f::field("currencyOrderWipeZeroTotal", &B::currencyOrderWipeZeroTotal),
        f::field("currencyOtherincomeTotal", &B::currencyOtherincomeTotal),
        f::field("currencyPreferentialTotal", &B::currencyPreferentialTotal),
        f::field("customHead01", &B::customHead01),
        f::field("customHead02", &B::customHead02),
        f::field("customHead03", &B::customHead03),
        f::field("customHead04", &B::customHead04),
        f::field("customHead05", &B::customHead05),
        f::field("customHead06", &B::customHead06),
        f::field("customHead07", &B::customHead07),
        f::field("customHead08", &B::customHead08),
        f::field("customHead09", &B::customHead09),
        f::field("customHead10", &B::customHead10),
        f::field("customHead11", &B::customHead11),
        f::field("exceptionDetailList", &B::exceptionDetailList).orElse(nullptr).with(array, asIs),
        f::field("freightaTypeId", &B::freightaTypeId),
        f::field("freightAtypeName", &B::freightAtypeName),
        f::field("freightaTypeTotal", &B::freightaTypeTotal),
        f::field("freightBillNo", &B::freightBillNo),
        f::field("freightCollectType", &B::freightCollectType),
        f::field("freightFee", &B::freightFee),
        f::field("freightInfoId", &B::freightInfoId),
        f::field("freightPrintState", &B::freightPrintState),
        f::field("freightShareAccountBillVchcode", &B::freightShareAccountBillVchcode),
        f::field("freightTemplateId", &B::freightTemplateId),
        f::field("freightVchcode", &B::freightVchcode),
        f::field("intVchtype", &B::intVchtype),
        f::field("kfullname", &B::kfullname),
        f::field("ktypeId", &B::ktypeId),
        f::field("kusercode", &B::kusercode),
        f::field("LogCreateType", &B::LogCreateType),
        f::field("logMsg", &B::logMsg),
        f::field("needAmountFlag", &B::needAmountFlag),
        f::field("newNumber", &B::newNumber),
        f::field("numberDate", &B::numberDate),
        f::field("oldCustomType", &B::oldCustomType),
        f::field("onlyPost", &B::onlyPost),
        f::field("opCheckResultEnum", &B::opCheckResultEnum),
        f::field("orderOtherincomeTotal", &B::orderOtherincomeTotal),
        f::field("orderPreferenceFee", &B::orderPreferenceFee),
        f::field("orderPreferentialFee", &B::orderPreferentialFee),
        f::field("otherInfo", &B::otherInfo),
        f::field("ousercode", &B::ousercode),
        f::field("partialDateFields", &B::partialDateFields),
        f::field("paymentDate", &B::paymentDate),
        f::field("postBillFlag", &B::postBillFlag),
        f::field("postTime", &B::postTime),
        f::field("printData", &B::printData),
        f::field("processType", &B::processType),
        f::field("receiveAddressId", &B::receiveAddressId),
        f::field("receiveAddressType", &B::receiveAddressType),
        f::field("relationsEntity", &B::relationsEntity).orElse(nullptr),
        f::field("scategory", &B::scategory),
        f::field("shareAccountBillVchcode", &B::shareAccountBillVchcode),
        f::field("sourceId", &B::sourceId),
        f::field("sourceNumber", &B::sourceNumber),
        f::field("stockState", &B::stockState),
        f::field("stockType", &B::stockType),
        f::field("streamNumber", &B::streamNumber),
        f::field("submitDelivery", &B::submitDelivery),
        f::field("submitWarehousing", &B::submitWarehousing),
        f::field("supplierId", &B::supplierId),
        f::field("supplierName", &B::supplierName),
        f::field("taskId", &B::taskId),
        f::field("updateTime", &B::updateTime),
        f::field("useBillSetting", &B::useBillSetting),
        f::field("vtaskCustomerDetailId", &B::vtaskCustomerDetailId),
        f::field("wmsRealityQty", &B::wmsRealityQty),
        f::field("whetherPost", &B::whetherPost),
        f::field("tips", &B::tips).orElse(QString()),
        objectList<true>("payment", &B::payment),
        f::field("invoiceSign", &B::invoiceSign).orElse(QString()),
        f::field("vipBillInfo", &B::vipBillInfo));
    return table;
}

} // namespace

std::optional<VipBillInfoBean> VipBillInfoBean::fromMap(const core::Json& map)
{
    // Tested before readNew so that null gives an empty optional, while an empty object goes on to
    // give a record. A bill without a member thus differs from one with a blank record.
    if (map.is_null())
        return std::nullopt;
    return f::readNew<VipBillInfoBean>(vipFields(), map, "vipBillInfo");
}

core::Json VipBillInfoBean::toJson() const { return f::write(vipFields(), *this); }

// The bill is built in a local variable and returned only after readHead has finished. If a field
// throws, the local is destroyed with whatever it had taken in.
AbstractBillDto AbstractBillDto::fromMap(const core::Json& map)
{
    AbstractBillDto b;
    b.readHead(map);
    return b;
}

// Fills this instance in place and without rollback: an exception from a later key leaves earlier
// members already changed. On failure the instance should be discarded, as happens in fromMap.
void AbstractBillDto::readHead(const core::Json& map)
{
    // Checked before a member is touched, so null, a list or a plain value is refused with the
    // instance unchanged.
    if (!map.is_object())
        core::strict::typeError("bill", "object", map);
    // No table entry covers this member, so reading alone would leave the previous bill's balance
    // in a reused instance.
    vipStoreBalance = Decimal();
    readBase(map);
    f::read(billHeadFields(), map, *this);
}

core::Json AbstractBillDto::toJson() const
{
    // The class name in front is required: a plain toJson() here would call this method again and
    // never end.
    core::Json j = BaseRequestDto::toJson();
    // Adds to the object that already holds the base keys. f::write, used for the member record,
    // returns an object of its own and would leave those keys out.
    f::writeInto(billHeadFields(), *this, j);
    return j;
}

// Worked out from the text on each call and not stored, so there is no second amount to keep in
// step. A text of "12.50" gives 12.50 and an empty one 0, so a zero result does not tell a missing
// total from a real zero.
core::Decimal AbstractBillDto::currencyBillTotalValue() const { return core::MathUtil::parseToDecimal(currencyBillTotal); }
core::Decimal AbstractBillDto::posCurrencyBillTotalValue() const
{
    return core::MathUtil::parseToDecimal(posCurrencyBillTotal);
}
core::Decimal AbstractBillDto::pettyCashValue() const { return core::MathUtil::parseToDecimal(pettyCash); }

} // namespace model

namespace core::fields {

// The key and options passed in are not used: fromMap gives the reader its own fixed name. An
// empty result stands for JSON null, not for a failed read, which surfaces as an exception.
std::optional<model::VipBillInfoBean> Codec<model::VipBillInfoBean>::read(const Json& v, std::string_view,
                                                                          const Options&)
{
    return model::VipBillInfoBean::fromMap(v);
}

// Takes a record and not an optional, so the case of a bill without a member has to be settled
// before this is called.
Json Codec<model::VipBillInfoBean>::write(const model::VipBillInfoBean& v, const Options&) { return v.toJson(); }

} // namespace core::fields
