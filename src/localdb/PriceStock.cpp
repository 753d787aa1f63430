/*
 * Reads and writes prices and stock in the tables of a goods generation, with every outside value
 * bound to the statement. The forms without a generation or database find one themselves, return
 * early when there is nothing to do, and hand over to the forms that do the SQL. Price lookup
 * joins the asked items to the price tables in chunks. Stock changes either add to the stored
 * quantity or replace it, and a store price is written under the id of its price-book row.
 */
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsRows.h"
#include "localdb/LocalSql.h"
#include "localdb/PtypeDbManager.h"

#include "core/BaseTypeUtil.h"
#include "model/goods/GoodsDetailDto.h"
#include "settings/SpTool.h"

namespace localdb {

namespace {

using core::Json;

// Items per price statement: five bound values each, well inside SQLite's
// limit on bound values.
constexpr qsizetype kPriceChunk = 500;

// An absent key and a JSON null are treated alike, so no id reaches a statement as NULL, where it
// would silently match no row.
QString idOf(const Json& item, const char* key)
{
    const Json* v = core::find(item, key);
    if (!v || v->is_null())
        core::strict::missing(key);
    return core::strict::asString(*v, key);
}

// Prices and quantities are bound as floating-point numbers; addOrUpdateOtypePrice turns a stored
// one back into a Decimal before comparing.
QVariant sqlNumber(const core::Decimal& d) { return d.toDouble(); }

} // namespace

std::vector<Json> PtypeDbManager::selectPriceList(const std::vector<Json>& items, const QString& otypeId)
{
    // Tested before currentGeneration, which throws without a login: an empty list needs neither
    // login nor goods data.
    if (items.empty())
        return {};
    const auto g = currentGeneration();
    return g ? selectPriceList(*g, items, otypeId) : std::vector<Json>{};
}

// The items become an inline table (temp) of one SELECT each, which is left-joined to both price
// tables. 1200 items make three statements, for positions 0-499, 500-999 and 1000-1199.
std::vector<Json> PtypeDbManager::selectPriceList(const GoodsGeneration& g, const std::vector<Json>& items,
                                                  const QString& otypeId)
{
    std::vector<Json> out;
    out.reserve(items.size());
    const auto total = static_cast<qsizetype>(items.size());
    for (qsizetype start = 0; start < total; start += kPriceChunk) {
        BoundSql sql;
        // IFNULL covers both a join that found no row and a row whose price is NULL.
        sql.add(QStringLiteral("SELECT temp.*, IFNULL(ptype_price.retail_price, 0) AS retail_price, "
                               "IFNULL(ptype_otype_price.sale_price, 0) AS otype_price, "
                               "IFNULL(ptype_otype_price.sale_otype_vip_price, 0) AS vip_price FROM ("));
        const qsizetype end = std::min(total, start + kPriceChunk);
        for (qsizetype i = start; i < end; ++i) {
            const Json& item = items[static_cast<std::size_t>(i)];
            const QString ptypeId = idOf(item, "ptypeId");
            const QString skuId = idOf(item, "skuId");
            const QString unitId = idOf(item, "unitId");
            const Json* skuPriceValue = core::find(item, "skuPrice");
            const std::optional<long long> skuPrice = skuPriceValue ? core::BaseTypeUtil::toInt(*skuPriceValue) : std::nullopt;
            // Compared with start, not 0: otherwise the second chunk, beginning at 500, would open
            // with UNION ALL and be no valid SQL.
            if (i > start)
                sql.add(QStringLiteral(" UNION ALL "));
            // The position in the whole input, not in the chunk, so it stays unique and rising
            // across statements.
            sql.add(QStringLiteral("SELECT ")).bind(QVariant::fromValue<qlonglong>(i));
            sql.add(QStringLiteral(" AS primaryId, ")).bind(ptypeId);
            // Only an item with skuPrice 1 is looked up under its own SKU; any other value, or
            // none, uses the price row of SKU "0". The result then carries "0" as its SKU id too,
            // so match results to items by primaryId.
            sql.add(QStringLiteral(" AS ptype_id, ")).bind(skuPrice == 1 ? skuId : QStringLiteral("0"));
            sql.add(QStringLiteral(" AS sku_id, ")).bind(unitId);
            sql.add(QStringLiteral(" AS unit_id, ")).bind(skuPrice ? QVariant::fromValue<qlonglong>(*skuPrice) : QVariant());
            sql.add(QStringLiteral(" AS sku_price"));
        }
        sql.add(QStringLiteral(") AS temp LEFT JOIN %1 AS ptype_price ON temp.ptype_id = ptype_price.ptype_id AND "
                               "temp.sku_id = ptype_price.sku_id AND temp.unit_id = ptype_price.unit_id")
                    .arg(DatabaseHelper::quoteIdentifier(g.table(GoodsTable::PtypePrice))));
        // The store condition belongs in the join: in a WHERE it would drop the items that have no
        // price in this store.
        sql.add(QStringLiteral(" LEFT JOIN %1 AS ptype_otype_price ON temp.ptype_id = ptype_otype_price.ptype_id AND "
                               "temp.sku_id = ptype_otype_price.sku_id AND temp.unit_id = ptype_otype_price.unit_id AND "
                               "ptype_otype_price.xtype_id = ")
                    .arg(DatabaseHelper::quoteIdentifier(g.table(GoodsTable::OtypePrice))))
            .bind(otypeId);
        // One row per item even where several price rows match: the first.
        sql.add(QStringLiteral(" GROUP BY temp.primaryId ORDER BY temp.primaryId"));
        // Chunks run in input order and each is sorted by position, so appending keeps the input
        // order.
        for (Json& row : selectJsonRows(g.db, sql))
            out.push_back(std::move(row));
    }
    return out;
}

void PtypeDbManager::changePtypeStockQty(const std::vector<Json>& items)
{
    if (items.empty())
        return;
    const auto g = currentGeneration();
    if (g)
        changePtypeStockQty(*g, items);
}

// A relative change, so calling it twice counts twice. With 10 in stock, items of -3 and -2 for
// the same goods leave 5.
void PtypeDbManager::changePtypeStockQty(const GoodsGeneration& g, const std::vector<Json>& items)
{
    QList<QVariantList> rows;
    for (const Json& item : items) {
        const Json* qtyValue = core::find(item, "qty");
        const auto qty = qtyValue ? core::BaseTypeUtil::toNum(*qtyValue) : std::nullopt;
        // qty + NULL would wipe the stored stock.
        if (!qty)
            continue;
        // The values follow the order of the placeholders in the statement below. All rows are
        // gathered before it runs, so an item without an id throws before any stock is changed.
        rows << QVariantList{sqlNumber(*qty), idOf(item, "ptypeId"), idOf(item, "skuId"), idOf(item, "ktypeId")};
    }
    runBatch(g.db,
             QStringLiteral("UPDATE %1 SET qty = qty + ? WHERE ptype_id = ? AND sku_id = ? AND ktype_id = ?")
                 .arg(DatabaseHelper::quoteIdentifier(g.table(GoodsTable::Stock))),
             rows);
}

void PtypeDbManager::updatePtypeStock(const QList<QVariantMap>& rows, qint64 stamp)
{
    if (rows.isEmpty())
        return;
    // The stamp picks both the file opened here and the table name used in the other form.
    QSqlDatabase db = DatabaseHelper::instance().goodsDatabase(stamp);
    updatePtypeStock(db, rows, stamp);
}

// Unlike changePtypeStockQty this replaces the quantity, so repeating the same refresh gives the
// same stock.
void PtypeDbManager::updatePtypeStock(QSqlDatabase& db, const QList<QVariantMap>& rows, qint64 stamp)
{
    QList<QVariantList> values;
    for (const QVariantMap& row : rows) {
        // value() gives a null QVariant for an absent key as well; a quantity of 0 is not null and
        // is written.
        const QVariant qty = row.value(QStringLiteral("qty"));
        // A refresh row without a quantity says nothing about the stock.
        if (qty.isNull())
            continue;
        values << QVariantList{qty, row.value(QStringLiteral("id"))};
    }
    runBatch(db,
             QStringLiteral("UPDATE %1 SET qty = ? WHERE id = ?")
                 .arg(DatabaseHelper::quoteIdentifier(getTimeSpanTableName(GoodsTable::Stock, stamp))),
             values);
}

void PtypeDbManager::addOrUpdateOtypePrice(const model::GoodsDetailDto& line, const QString& priceRowId)
{
    const auto g = currentGeneration();
    if (!g)
        return;
    const auto store = settings::SpTool::getStoreInfo();
    // Without a store id there is no xtype_id to file the price under.
    if (!store || !store->otypeId)
        return;
    const settings::LoginUserModel user = settings::SpTool::getLoginUser();
    addOrUpdateOtypePrice(*g, line, priceRowId, *store->otypeId, user.profileId.value_or(QString()));
}

// Looks the row up by id alone: an equal price ends the call, a different one updates the row, and
// a missing row is inserted with all its keys.
void PtypeDbManager::addOrUpdateOtypePrice(const GoodsGeneration& g, const model::GoodsDetailDto& line,
                                           const QString& priceRowId, const QString& otypeId, const QString& profileId)
{
    // The same SKU rule as in selectPriceList, so that the lookup finds the inserted row: skuPrice
    // 1 with SKU "77" is stored under "77", but under "0" for a combo row or another skuPrice.
    const QString skuId = (line.comboRow || line.skuPrice != 1) ? QStringLiteral("0") : line.skuId.value_or(QStringLiteral("0"));
    const QString table = DatabaseHelper::quoteIdentifier(g.table(GoodsTable::OtypePrice));
    BoundSql read;
    read.add(QStringLiteral("SELECT sale_price FROM %1 WHERE id = ").arg(table)).bind(priceRowId);
    const QList<QVariantMap> found = selectRows(g.db, read);
    if (!found.isEmpty()) {
        const QVariant stored = found.first().value(QStringLiteral("sale_price"));
        // A stored NULL counts as different, so it is overwritten even by a price of 0.
        if (!stored.isNull() && core::Decimal::fromDouble(stored.toDouble()) == line.currencyPrice)
            return;
        // Only sale_price changes; the VIP price and the keys of the row stay as stored.
        runBatch(g.db, QStringLiteral("UPDATE %1 SET sale_price = ? WHERE id = ?").arg(table),
                 {QVariantList{sqlNumber(line.currencyPrice), priceRowId}});
        return;
    }
    PriceDO row;
    row.id = priceRowId;
    row.profileId = profileId;
    row.ptypeId = line.ptypeId;
    row.skuId = skuId;
    row.unitId = line.unitId;
    row.xtypeId = otypeId;
    row.salePrice = line.currencyPrice;
    row.saleOtypeVipPrice = core::Decimal(0);
    // insert takes a non-const reference and g is const; the copy is a handle on the same
    // connection.
    QSqlDatabase db = g.db;
    insert(db, GoodsTable::OtypePrice, {toRow(row.toOtypePriceJson())}, g.config.otypePriceTableTimestamp);
}

} // namespace localdb
