/*
 * Turns the column choices of the goods tables into JSON and back, and supplies the default column
 * lists. One table of names, kMatchOrder, serves both directions, and one field table,
 * columnFields, serves both reading and writing, so the two sides cannot drift apart. The defaults
 * are written as compact rows, pass through build and ColumnConfig::toJson, and are kept as JSON
 * objects made on first use. The sale list without stock is filtered from the full sale list, so
 * it follows changes made there.
 */
#include "settings/ColumnConfig.h"

#include "settings/RecordFields.h"

namespace settings {

using core::Json;
namespace f = core::fields;

namespace {

// One pairing of a type with its text in JSON. The names are plain ASCII, which is why they are
// read as Latin-1.
struct TypeName {
    ColumnType type;
    const char* name;
};

// The order in which a text is matched to a type.
constexpr TypeName kMatchOrder[] = {
    {ColumnType::all, "all"},
    {ColumnType::userCode, "userCode"},
    {ColumnType::barCode, "barCode"},
    {ColumnType::pName, "pName"},
    {ColumnType::number, "number"},
    {ColumnType::price, "price"},
    {ColumnType::discount, "discount"},
    {ColumnType::stockQty, "stockQty"},
    {ColumnType::reducedPrice, "reducedPrice"},
    {ColumnType::currentPrice, "currentPrice"},
    {ColumnType::subtotalPrice, "subtotalPrice"},
    {ColumnType::unit, "unit"},
};

// A default column in short form. The two flags stand side by side as bools, so swapping them
// still compiles: `true, false` is a column that is shown and not required.
struct Row {
    ColumnType type;
    const char* title;
    bool shown;
    bool required;
};

// Goes through toJson instead of assembling the objects by hand, so a default has the same keys
// and type names as a written column.
std::vector<Json> build(std::initializer_list<Row> rows)
{
    std::vector<Json> out;
    for (const auto& r : rows) {
        ColumnConfig c;
        c.type = r.type;
        c.title = QString::fromUtf8(r.title);
        c.isShow = r.shown;
        c.isRequired = r.required;
        out.push_back(c.toJson());
    }
    return out;
}

} // namespace

// A type without a row in kMatchOrder comes out as "all", so a new enumerator needs its row there
// or it loses its identity when written.
QString columnTypeName(ColumnType t)
{
    for (const auto& tn : kMatchOrder)
        if (tn.type == t)
            return QString::fromLatin1(tn.name);
    return QStringLiteral("all");
}

QString toString(ColumnType t) { return QStringLiteral("ColumnType.") + columnTypeName(t); }

QString toString(ColumnPagesType t)
{
    // No default branch, so that a compiler can warn about an enumerator that has no case.
    switch (t) {
    case ColumnPagesType::ColumnPagesBillingSale:
        return QStringLiteral("ColumnPagesType.ColumnPagesBillingSale");
    case ColumnPagesType::ColumnPagesBillingSaleBack:
        return QStringLiteral("ColumnPagesType.ColumnPagesBillingSaleBack");
    case ColumnPagesType::ColumnPagesBills:
        return QStringLiteral("ColumnPagesType.ColumnPagesBills");
    }
    // Reached only by a value outside the enumerators, which gives an empty string.
    return {};
}

ColumnType ColumnConfig::typeFromString(const QString& text)
{
    // The comparison is exact: "stockQty" gives stockQty, while "stockqty" runs through the whole
    // table and ends as `all`.
    for (const auto& tn : kMatchOrder)
        if (text == QLatin1String(tn.name))
            return tn.type;
    return ColumnType::all;
}

namespace {

constexpr std::string_view kTypeKey = "type";

// Every key must be there. A column made in code without a type is written
// with the type "0", which reads back as `all`.
const auto& columnFields()
{
    using C = ColumnConfig;
    static const auto table = f::table(
        f::custom<C>(
            kTypeKey,
            [](const Json* v, C& c) {
                // A null value counts as an absent key. The call must not return, since the line
                // after it dereferences the pointer.
                if (!v || v->is_null())
                    core::strict::missing(kTypeKey);
                // An unknown name is no error here; it becomes `all`. A column without a type
                // therefore does not survive a round trip unchanged: it is written as "0" and
                // comes back with a type set.
                c.type = C::typeFromString(core::strict::asString(*v, kTypeKey));
            },
            [](const C& c) { return Json(c.type ? columnTypeName(*c.type).toStdString() : std::string("0")); }),
        f::field("title", &C::title).required(), f::field("isShow", &C::isShow).required(),
        f::field("isRequired", &C::isRequired).required());
    return table;
}

} // namespace

ColumnConfig ColumnConfig::fromMap(const Json& m) { return fields::readFresh<ColumnConfig>(columnFields(), m); }

Json ColumnConfig::toJson() const { return f::write(columnFields(), *this); }

const std::vector<Json>& columnBillsConfigList()
{
    // Built once and handed out by const reference; a caller that wants to change columns works on
    // its own copy. This list has neither a unit nor a stock column, and here the price is
    // required too.
    static const std::vector<Json> list = build({
        {ColumnType::all, "全部", true, false},
        {ColumnType::userCode, "商品编号", false, false},
        {ColumnType::barCode, "条码", false, false},
        {ColumnType::pName, "商品名称", true, true},
        {ColumnType::number, "数量", true, true},
        {ColumnType::price, "单价(元)", true, true},
        {ColumnType::discount, "折扣", true, false},
        {ColumnType::reducedPrice, "优惠(元)", true, false},
        {ColumnType::currentPrice, "现价(元)", true, false},
        {ColumnType::subtotalPrice, "小计(元)", true, false},
    });
    return list;
}

const std::vector<Json>& columnBillingConfigListSaleBack()
{
    static const std::vector<Json> list = build({
        {ColumnType::all, "全部", true, false},
        {ColumnType::userCode, "商品编号", false, false},
        {ColumnType::barCode, "条码", true, false},
        {ColumnType::pName, "商品名称", true, true},
        {ColumnType::number, "数量", true, true},
        {ColumnType::unit, "单位", true, false},
        {ColumnType::price, "单价(元)", true, false},
        {ColumnType::discount, "最终折扣", true, false},
        {ColumnType::reducedPrice, "最终优惠", true, false},
        {ColumnType::currentPrice, "现价(元)", true, false},
        {ColumnType::subtotalPrice, "小计(元)", true, false},
    });
    return list;
}

const std::vector<Json>& columnBillingConfigListSale()
{
    // Only the name and the quantity are required. Stock, discount and current price start hidden,
    // unlike the return list, which shows the latter two and has no stock column.
    static const std::vector<Json> list = build({
        {ColumnType::all, "全部", true, false},
        {ColumnType::userCode, "商品编号", false, false},
        {ColumnType::barCode, "条码", true, false},
        {ColumnType::pName, "商品名称", true, true},
        {ColumnType::number, "数量", true, true},
        {ColumnType::unit, "单位", true, false},
        {ColumnType::price, "单价(元)", true, false},
        {ColumnType::stockQty, "库存", false, false},
        {ColumnType::discount, "折", false, false},
        {ColumnType::reducedPrice, "优惠(元)", true, false},
        {ColumnType::currentPrice, "现价(元)", false, false},
        {ColumnType::subtotalPrice, "小计(元)", true, false},
    });
    return list;
}

const std::vector<Json>& columnBillingConfigListSaleNoStockQty()
{
    // The sale columns without the stock one.
    static const std::vector<Json> list = [] {
        // The list holds JSON, so the type is compared by its written name and not by the
        // enumerator.
        const std::string stock = columnTypeName(ColumnType::stockQty).toStdString();
        std::vector<Json> out;
        // Each column has a "type", because build wrote it through toJson. Of the twelve sale
        // columns eleven remain, in the same order.
        for (const Json& column : columnBillingConfigListSale())
            if (column["type"] != stock)
                out.push_back(column);
        return out;
    }();
    return list;
}

} // namespace settings
