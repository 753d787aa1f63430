/*
 * Turns the form of a goods item typed at the till into one save request, sends it, and then
 * copies the saved goods into the local goods tables. save() checks the form, freezes it into a
 * JSON body, waits for the back end and hands the returned id to syanGoodsInfo(). The saving_ flag
 * spans the request, so a second save during it is turned away. The outcome of the local copy
 * decides only whether a further toast appears; it does not change what save() returns.
 */
#include "goods/GoodsCreation.h"

#include "backend/RequestUi.h"
#include "core/Alive.h"
#include "core/Json.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/GoodsDownloadApi.h"
#include "localdb/PtypeDbManager.h"
#include "model/calls/BillModelOther.h"
#include "settings/SpTool.h"

#include <QDateTime>
#include <QDebug>
#include <exception>

namespace goods {

using core::Json;

namespace {

// Code or null: an empty code is sent as null, never as "".
Json codeOrNull(const QString& code) { return code.isEmpty() ? Json(nullptr) : Json(core::sstr(code)); }
// A price as typed, "0" when empty.
Json priceOr0(const QString& price) { return core::sstr(price.isEmpty() ? QStringLiteral("0") : price); }

// The UI is looked up at each call, so the message is dropped when none is registered and the
// callers need no check of their own.
void creationToast(const QString& text)
{
    if (backend::RequestUi* ui = backend::requestUi())
        ui->showToast(text);
}

// The single unit row of the goods record. Its unitCode 1 is repeated in the price row, the
// barcode row and the default unit codes, so a change to it has to be made in all of them.
Json creationUnits(const BaseInfoPtypeAddModel& f)
{
    Json u = Json::object();
    u["id"] = nullptr;
    // The price travels as text exactly as typed: "12.50" stays "12.50", and an empty field
    // becomes "0".
    u["retailPrice"] = priceOr0(f.retailPrice);
    u["weight"] = 0;
    u["profileId"] = nullptr;
    u["ptypeId"] = nullptr;
    u["unitCode"] = 1;
    u["unitName"] = core::sstr(f.unitName);
    u["unitRate"] = 1;
    u["barcode"] = "";
    for (const char* k : {"createTime", "updateTime", "ptypeLength", "ptypeWidth", "ptypeHeight", "ptypeVolume"})
        u[k] = nullptr;
    u["ptypeLengthUnit"] = 0;
    u["ptypeWeight"] = 0;
    u["ptypeWeightUnit"] = 1;
    return u;
}

// The price row carries the same retail price as the unit row, through the same priceOr0(), so the
// two cannot differ within one request.
Json creationPriceList(const BaseInfoPtypeAddModel& f)
{
    Json p = Json::object();
    p["id"] = "0";
    for (const char* k : {"profileId", "unitId", "ptypeId", "skuId"})
        p[k] = nullptr;
    p["retailPrice"] = priceOr0(f.retailPrice);
    // Writes preprice1 to preprice10, each null.
    for (int i = 1; i <= 10; ++i)
        p["preprice" + std::to_string(i)] = nullptr;
    for (const char* k : {"buyPrice", "minSalePrice", "lastSalePrice", "lastBuyPrice", "createTime", "updateTime",
                          "lastSaleTime", "lastBuyTime", "lastSaleDpPrice", "lastBuyDpPrice", "minBuyPrice"})
        p[k] = nullptr;
    p["unitCode"] = 1;
    p["sku"] = nullptr;
    return p;
}

// Takes no form because the form has no barcode field: the row goes out with its barcode fields
// null and is marked as the default one.
Json creationFullbarcodes()
{
    Json b = Json::object();
    b["id"] = "0";
    for (const char* k : {"profileId", "ptypeId", "skuId", "unitId", "fullbarcode"})
        b[k] = nullptr;
    b["defaulted"] = true;
    b["createTime"] = nullptr;
    b["updateTime"] = nullptr;
    b["unitCode"] = 1;
    b["pBarcode"] = nullptr;
    b["uBarcode"] = nullptr;
    return b;
}

// Close to creationUnits() but not interchangeable with it: here id and ptypeId are "0" instead of
// null, retailPrice and weight are absent, and the length unit, weight and weight unit are null
// instead of 0, 0 and 1.
Json creationBookUnit(const BaseInfoPtypeAddModel& f)
{
    Json u = Json::object();
    u["id"] = "0";
    u["profileId"] = nullptr;
    u["ptypeId"] = "0";
    u["unitCode"] = 1;
    u["unitName"] = core::sstr(f.unitName);
    u["unitRate"] = 1;
    u["barcode"] = "";
    for (const char* k : {"createTime", "updateTime", "ptypeLength", "ptypeWidth", "ptypeHeight", "ptypeVolume",
                          "ptypeLengthUnit", "ptypeWeight", "ptypeWeightUnit"})
        u[k] = nullptr;
    return u;
}

} // namespace

Json GoodsCreationRequest::baseInfoRequestDto(const BaseInfoPtypeAddModel& f, qint64 rowindex)
{
    // Id and name of the class are resolved separately: a node without a name still sends its id,
    // and without a node both are null.
    const Json classId = f.classNode && f.classNode->typeid_ ? Json(core::sstr(*f.classNode->typeid_)) : Json(nullptr);
    const Json className =
        f.classNode && f.classNode->fullname ? Json(core::sstr(*f.classNode->fullname)) : Json(nullptr);
    Json j = Json::object();
    j["id"] = "0";
    j["profileId"] = nullptr;
    j["typeid"] = nullptr;
    // The chosen class is sent as the parent of the new goods; their own typeid stays null.
    j["partypeid"] = classId;
    j["usercode"] = codeOrNull(f.usercode);
    j["fullname"] = core::sstr(f.fullname);
    j["shortname"] = "";
    j["namepy"] = "";
    j["classed"] = nullptr;
    j["stoped"] = nullptr;
    j["deleted"] = nullptr;
    // Sent as decimal text, not as a number: 1700000000000 becomes "1700000000000".
    j["rowindex"] = std::to_string(rowindex);
    for (const char* k : {"barcode", "standard", "ptypeType", "ptypeArea", "memo"})
        j[k] = "";
    j["createType"] = nullptr;
    j["costMode"] = 0;
    j["pcategory"] = 0;
    j["taxNumber"] = "";
    j["taxRate"] = 0;
    j["costPrice"] = 0;
    j["brandId"] = "0";
    j["ktypeLimit"] = false;
    j["snenabled"] = 0;
    j["propenabled"] = false;
    j["batchenabled"] = false;
    j["protectDays"] = nullptr;
    j["protectDaysUnit"] = 0;
    j["protectWarndays"] = nullptr;
    j["protectWarndaysUnit"] = 0;
    j["weight"] = 0;
    j["weightUnit"] = 1;
    for (const char* k : {"retailDefaultUnit", "saleDefaultUnit", "buyDefaultUnit", "stockDefaultUnit", "ptypeLength"})
        j[k] = nullptr;
    j["ptypeWidth"] = 0;
    j["ptypeHeight"] = 0;
    j["lengthUnit"] = 0;
    j["createTime"] = nullptr;
    j["updateTime"] = nullptr;
    j["skuPrice"] = 0;
    j["propvaluesDescartCount"] = nullptr;
    j["fullbarcodeRuleId"] = "0";
    j["subUnit"] = nullptr;
    j["shareType"] = nullptr;
    j["invoiceFullname"] = "";
    j["preparationType"] = nullptr;
    j["industryCategory"] = nullptr;
    j["auditState"] = 0;
    j["buyDays"] = 0;
    j["fullbarcodeRuleName"] = "";
    j["ptypeBatchUpdateType"] = nullptr;
    j["allowDelUnusedSKU"] = false;
    j["ptypeidlist"] = nullptr;
    j["protectDaysView"] = 0;
    j["protectWarndaysView"] = 0;
    j["parFullname"] = className;
    j["brandName"] = nullptr;
    j["pics"] = Json::array();
    // Units, prices and barcodes are arrays with exactly one row each, tied together by unitCode
    // 1. The four default unit codes further down name that same unit.
    j["units"] = Json::array({creationUnits(f)});
    j["priceList"] = Json::array({creationPriceList(f)});
    j["discountList"] = nullptr;
    j["customField"] = nullptr;
    j["fullbarcodes"] = Json::array({creationFullbarcodes()});
    j["xcodes"] = nullptr;
    for (const char* k : {"props", "propvalues", "skus", "ptypeBtypeRelations", "ptypeKtypeRelations"})
        j[k] = Json::array();
    j["ptypeOtypeRelations"] = nullptr;
    j["ptypeRelations"] = Json::array();
    for (const char* k : {"retailDefaultUnitCode", "saleDefaultUnitCode", "buyDefaultUnitCode", "stockDefaultUnitCode"})
        j[k] = 1;
    j["ptypeLabels"] = Json::array();
    j["auditMessage"] = nullptr;
    j["message"] = nullptr;
    return j;
}

// Repeats name, code, unit and retail price from the form, because the price book row stands
// beside the goods record in the request and cannot take them from it. With a retail price of "10"
// and an empty member price, salePrice is "10" and saleOtypeVipPrice is "0".
Json GoodsCreationRequest::baseInfoOtypeRequest(const BaseInfoPtypeAddModel& f, const QString& otypeId)
{
    Json row = Json::object();
    row["pFullName"] = core::sstr(f.fullname);
    row["pUserCode"] = codeOrNull(f.usercode);
    row["unitId"] = "0";
    row["unitName"] = core::sstr(f.unitName);
    row["ptypeId"] = "0";
    row["fullbarcode"] = "";
    row["unit"] = creationBookUnit(f);
    row["unitRate"] = 1;
    row["xcode"] = "";
    row["skuId"] = "0";
    row["propFormat"] = "";
    row["propValues"] = "";
    row["skuPrice"] = 0;
    row["salePrice"] = priceOr0(f.retailPrice);
    row["saleDiscount"] = priceOr0(f.vipPrice);
    row["__rowIndex"] = nullptr;
    row["xtypeId"] = core::sstr(otypeId);
    row["createType"] = 4;
    row["saleOtypeVipPrice"] = priceOr0(f.vipPrice);

    Json j = Json::object();
    j["type"] = "OtypeRetailSale";
    j["undefinedList"] = Json::array({row});
    j["priceType"] = 0;
    j["logs"] = Json::array({"pos手工新增店铺零售价格本"});
    return j;
}

// Both halves are built from the same form in one call, so they agree on name, code, unit and
// retail price.
Json GoodsCreationRequest::body(const BaseInfoPtypeAddModel& form, const QString& otypeId, qint64 rowindex)
{
    Json b = Json::object();
    b["ptype"] = baseInfoRequestDto(form, rowindex);
    b["otype"] = baseInfoOtypeRequest(form, otypeId);
    return b;
}

// An empty nowMs falls back to the system clock; passing a function makes the rowindex of the
// request predictable.
GoodsCreation::GoodsCreation(QObject* context, std::function<qint64()> nowMs)
    : context_(context)
    , nowMs_(nowMs ? std::move(nowMs) : [] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

// The name is the only field tested. Code, unit and prices go out as typed, with priceOr0() and
// codeOrNull() covering the empty ones.
bool GoodsCreation::checkSave() const
{
    if (!form_.fullname.isEmpty())
        return true;
    creationToast(kEmptyName);
    return false;
}

QCoro::Task<bool> GoodsCreation::save()
{
    // saving_ is tested first, so a second tap during a running save returns false without a
    // toast; an empty name has already been told by checkSave().
    if (saving_ || !checkSave())
        co_return false;
    saving_ = true;
    // Taken before the wait, because the context can be destroyed while the request is running and
    // the raw pointer alone would not show it.
    const core::Alive alive(context_);
    QString otypeId;
    if (const auto store = settings::SpTool::getStoreInfo())
        otypeId = store->otypeId.value_or(QString());
    // The body is complete before the wait, so edits to the form while the request runs do not
    // reach it.
    Json body = GoodsCreationRequest::body(form_, otypeId, nowMs_());
    auto saved = co_await model::BillModelOther::saveBaseInfoPtype(context_, std::move(body));
    // Lowered before the outcome is looked at, so that a failed save can be tried again with the
    // same form.
    saving_ = false;
    // Offline the request entry sends nothing and refuses: nothing was saved.
    if (!saved) {
        creationToast(kFailed);
        co_return false;
    }
    creationToast(kSaved);
    const Json* data = saved.value().dataOrNull();
    // An answer without data, with data that is no object, or without a usable id skips the local
    // copy; the save has succeeded and still returns true.
    const Json* id = data && data->is_object() ? core::find(*data, "id") : nullptr;
    if (id && !id->is_null()) {
        const auto text = core::lenient::textOf(*id);
        if (text && !text->isEmpty()) {
            // A context that died during the save is passed on as null, not as a dangling pointer.
            QObject* context = alive ? context_ : nullptr;
            const QStringList ids{*text};
            // Only Failed is told to the cashier: NotInUse means that there are no local tables to
            // fill.
            if (co_await syanGoodsInfo(context, ids) == LocalPull::Failed)
                creationToast(kNotLocal);
        }
    }
    co_return true;
}

// Downloads the full records of the ids and writes them list by list. A failure comes back as a
// value, also when loading the configuration or writing throws, so that save() can still report
// success.
QCoro::Task<GoodsCreation::LocalPull> GoodsCreation::syanGoodsInfo(QObject* context, QStringList ids)
{
    auto info = co_await localdb::GoodsDownloadApi::getPtypeAllInfoByIds(context, ids);
    try {
        // Loaded after the download, so the timestamps below are those in force when the rows are
        // written. Loaded earlier, they could be outdated by a change during the wait.
        const localdb::DatabaseConfig config = localdb::DatabaseConfig::load();
        // Tested before the download result, so a failed download is no failure for a till that
        // does not use local goods.
        if (!config.useLocalGoods())
            co_return LocalPull::NotInUse;
        // Covers both a failed request and an answer that carries no records.
        if (!info || !info.value()) {
            qWarning() << "goods creation: the new goods did not arrive for the local tables";
            co_return LocalPull::Failed;
        }
        const localdb::PtypeAllInfo& all = *info.value();
        using localdb::PtypeDbManager;
        // Turns a list into rows with the given writer and passes them to the given insert
        // function. A missing or empty list is skipped and the remaining ones are still written.
        const auto put = [](const auto& list, auto writer, void (*insert)(const QList<QVariantMap>&, qint64),
                            qint64 stamp) {
            if (list && !list->empty())
                insert(localdb::toRows(*list, writer), stamp);
        };
        // Each list needs its own combination of writer, insert function and timestamp. The two
        // price lists share PriceDO, so the compiler would not notice if their writers were
        // swapped. An exception in one insert skips all the lists after it.
        put(all.ptypeList, &localdb::PtypeDO::toJson, &PtypeDbManager::insertPtype, config.ptypeTableTimestamp);
        put(all.priceList, &localdb::PriceDO::toPtypePriceJson, &PtypeDbManager::insertPtypePrice,
            config.ptypePriceTableTimestamp);
        put(all.otypePriceList, &localdb::PriceDO::toOtypePriceJson, &PtypeDbManager::insertOtypePrice,
            config.otypePriceTableTimestamp);
        put(all.ptypeLimitList, &localdb::PtypeLimitDO::toJson, &PtypeDbManager::insertPtypeLimit,
            config.ptypeLimitTableTimestamp);
        put(all.stockList, &localdb::StockDO::toJson, &PtypeDbManager::insertPtypeStock, config.stockTableTimestamp);
        put(all.skuList, &localdb::SkuDO::toJson, &PtypeDbManager::insertPtypeSku, config.skuTableTimestamp);
        put(all.unitList, &localdb::UnitDO::toJson, &PtypeDbManager::insertPtypeUnit, config.unitTableTimestamp);
        put(all.comboDetailList, &localdb::ComboDetailDO::toJson, &PtypeDbManager::insertComboDetail,
            config.comboDetailTableTimestamp);
        put(all.fullBarcodeList, &localdb::FullBarcodeDO::toJson, &PtypeDbManager::insertFullBarcode,
            config.fullBarcodeTableTimestamp);
        put(all.ptypeXcodeList, &localdb::XcodeDO::toJson, &PtypeDbManager::insertXcode, config.xcodeTableTimestamp);
    } catch (const std::exception& e) {
        // The goods are saved on the back end; the next download brings them.
        qWarning() << "goods creation: local goods not written:" << e.what();
        co_return LocalPull::Failed;
    }
    co_return LocalPull::Written;
}

} // namespace goods
