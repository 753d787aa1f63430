#include "stock/StockPtypeChoiceRules.h"

#include "core/Json.h"

namespace stock {

namespace {

core::Json choiceText(const core::Json& from, const char* key)
{
    if (!from.is_object())
        return "";
    const auto it = from.find(key);
    if (it == from.end() || it->is_null())
        return "";
    return it->is_string() ? *it : core::Json(it->dump());
}

core::Json choiceValue(const core::Json& from, const char* key, core::Json fallback)
{
    const auto it = from.find(key);
    return it == from.end() || it->is_null() ? fallback : *it;
}

} // namespace

core::Json choiceSearchRequest(const ChoiceStore& store, const QString& filterValue)
{
    core::Json r = core::Json::object();
    r["btypeId"] = store.btypeId.toStdString();
    r["otypeId"] = store.otypeId.toStdString();
    r["ktypeId"] = store.ktypeId.toStdString();
    r["filterValue"] = filterValue.toStdString();
    r["searchBySn"] = true;
    r["fullBarCode"] = false;
    r["ptypeLimit"] = true;
    r["stockSelect"] = true;
    r["searchByPtype"] = false;
    return r;
}

core::Json choiceLine(const core::Json& goods)
{
    const core::Json sku = choiceValue(goods, "sku", core::Json::object());
    const core::Json unit = choiceValue(goods, "unit", core::Json::object());
    core::Json line = core::Json::object();
    line["ptypeId"] = choiceText(goods, "id");
    line["id"] = choiceText(goods, "id");
    line["fullname"] = choiceText(goods, "fullname");
    line["barcode"] = choiceText(goods, "fullbarcode");
    line["propValues"] = choiceText(sku, "propvalueNames");
    line["unitName"] = choiceText(unit, "unitName");
    // Prices and quantities stay as the back end wrote them: never truncated.
    line["stockQty"] = choiceValue(goods, "qty", 0);
    line["batchenabled"] = choiceValue(goods, "batchenabled", false);
    line["skuId"] = choiceText(sku, "id");
    line["costMode"] = choiceValue(goods, "costMode", 0);
    line["snenabled"] = choiceValue(goods, "snenabled", 0);
    line["protectDays"] = choiceValue(goods, "protectDays", 0);
    line["protectDaysUnit"] = choiceValue(goods, "protectDaysUnit", 0);
    line["propenabled"] = choiceValue(goods, "propenabled", false);
    for (int i = 1; i <= 6; ++i) {
        const std::string key = "propvalueName" + std::to_string(i);
        line[key] = choiceText(sku, key.c_str());
    }
    return line;
}

core::Json choiceQuery(const core::Json& line, const QString& ktypeId)
{
    core::Json p = core::Json::object();
    p["id"] = choiceText(line, "id");
    p["skuId"] = choiceText(line, "skuId");
    for (int i = 1; i <= 6; ++i) {
        const std::string key = "propvalueName" + std::to_string(i);
        p[key] = choiceText(line, key.c_str());
    }
    p["propenabled"] = choiceValue(line, "propenabled", false);
    core::Json q = core::Json::object();
    q["ptypeIds"] = core::Json::array({choiceText(line, "id")});
    q["skuIds"] = core::Json::array({choiceText(line, "skuId")});
    q["ktypeId"] = ktypeId.toStdString();
    q["checkBatchStock"] = true;
    q["checkPtypes"] = core::Json::array({std::move(p)});
    q["scanSnAndBarcode"] = false;
    q["scanPtype"] = false;
    q["snNo"] = "";
    return q;
}

QString choiceStockText(const core::Decimal& stock)
{
    return stock.isZero() ? QStringLiteral("0") : stock.toQString();
}

} // namespace stock
