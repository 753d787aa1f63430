#include "stock/StockCheckRules.h"

#include "core/DateUtil.h"
#include "core/Json.h"

namespace stock {

namespace {

std::string text(const core::Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    return it->dump();
}

} // namespace

bool scanSendable(const QString& text)
{
    return !text.trimmed().isEmpty();
}

bool CountEdit::take(const QString& text)
{
    if (handled_ && text == last_)
        return false;
    handled_ = true;
    last_ = text;
    return true;
}

ScanKeys scanKeys(bool isScanPtype, bool isSnno, const QString& scan)
{
    ScanKeys k;
    if (isScanPtype) {
        k.scanMode = QStringLiteral("barcode");
        k.scanPtypeFilter = scan;
    }
    if (isSnno) {
        k.scanMode = QStringLiteral("snno");
        k.scanPtypeFilter = scan;
    }
    return k;
}

SendKind sendKind(const QString& checkId, bool insert)
{
    if (checkId.isEmpty())
        return SendKind::create;
    return insert ? SendKind::add : SendKind::update;
}

int checkTypeOf(CheckTableType mode)
{
    return mode == CheckTableType::select ? 1 : 0;
}

CheckTableType modeOf(long long checkType)
{
    return checkType == 1 ? CheckTableType::select : CheckTableType::all;
}

core::Json createBody(const core::Json& rows, const CheckHead& head, const ScanKeys& keys)
{
    core::Json b = core::Json::object();
    b["checkPtypes"] = rows.is_array() ? rows : core::Json::array();
    b["checkId"] = 0;
    b["checkBatchStock"] = true;
    b["scanMode"] = keys.scanMode.toStdString();
    b["scanPtypeFilter"] = keys.scanPtypeFilter.toStdString();
    b["checkMode"] = 0;
    b["checkKtypeId"] = head.ktypeId.toStdString();
    b["summary"] = "盘点开单";
    b["checkTime"] = head.startTime.toString(core::DateUtil::kDefaultPattern).toStdString();
    b["memo"] = "";
    b["number"] = head.number.toStdString();
    b["reCheck"] = false;
    b["checkType"] = checkTypeOf(head.mode);
    b["checkEtypeId"] = head.checker.toStdString();
    return b;
}

core::Json addBody(const core::Json& rows, long long checkId, const ScanKeys& keys)
{
    core::Json b = core::Json::object();
    b["checkPtypes"] = rows.is_array() ? rows : core::Json::array();
    b["checkId"] = checkId;
    b["checkBatchStock"] = true;
    b["scanMode"] = keys.scanMode.toStdString();
    b["scanPtypeFilter"] = keys.scanPtypeFilter.toStdString();
    b["checkMode"] = 0;
    b["checkKtypeId"] = "";
    b["summary"] = "";
    b["checkTime"] = "";
    b["memo"] = "";
    b["number"] = "";
    b["reCheck"] = false;
    b["checkType"] = 0;
    b["checkEtypeId"] = "";
    return b;
}

ScanQuery scanQuery(const core::Json& hits, const QString& ktypeId)
{
    ScanQuery out;
    core::Json ptypeIds = core::Json::array();
    core::Json skuIds = core::Json::array();
    core::Json checkPtypes = core::Json::array();
    std::string snNo;
    for (const auto& hit : hits) {
        ptypeIds.push_back(text(hit, "id"));
        skuIds.push_back(text(hit, "skuId"));
        core::Json p = core::Json::object();
        const std::string ptypeId = text(hit, "ptypeId");
        p["id"] = ptypeId.empty() ? text(hit, "id") : ptypeId;
        p["skuId"] = text(hit, "skuId");
        for (int i = 1; i <= 6; ++i) {
            const std::string key = "propvalueName" + std::to_string(i);
            p[key] = text(hit, key.c_str());
        }
        const auto prop = hit.find("propenabled");
        p["propenabled"] = prop != hit.end() && prop->is_boolean() ? prop->get<bool>() : false;
        checkPtypes.push_back(std::move(p));
        const auto sn = hit.find("snno");
        if (sn != hit.end() && !sn->is_null()) {
            snNo = text(hit, "snno");
            out.hasSerial = true;
        }
    }
    core::Json q = core::Json::object();
    q["ptypeIds"] = std::move(ptypeIds);
    q["skuIds"] = std::move(skuIds);
    q["ktypeId"] = ktypeId.toStdString();
    q["checkBatchStock"] = true;
    q["checkPtypes"] = std::move(checkPtypes);
    q["scanSnAndBarcode"] = true;
    q["scanPtype"] = false;
    q["snNo"] = snNo;
    out.query = std::move(q);
    return out;
}

core::Json saveBody(const QString& checkId, const QString& checker, bool finish)
{
    core::Json b = core::Json::object();
    b["stockCheckId"] = checkId.toStdString();
    b["memo"] = finish ? "" : "新增盘点，保存盘点";
    b["checkMemo"] = "";
    b["etypeId"] = checker.toStdString();
    return b;
}

} // namespace stock
