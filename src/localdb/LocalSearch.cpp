/*
 * Builds the SQL that finds goods in one generation of the local goods tables and turns the rows
 * into goods records. A search first settles its filters, then takes one of two ways: a text with
 * a usable search index is answered from batches of candidate rowids until the page is full, and
 * the rest run one statement with a LIMIT. Both ways share the same statement builder, so they
 * test and order rows alike. Rows pass through recordsOf, and combos then get their content lines
 * from a second query. The generation is passed down through the helpers, so the statements of one
 * search read the same set of tables.
 */
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsRows.h"
#include "localdb/LocalSql.h"
#include "localdb/PtypeDbManager.h"

#include "model/goods/PtypePriceDto.h"
#include "model/goods/UnitsBean.h"
#include "model/item/PtypeListModel.h"
#include "model/page/SmallRequests.h"

#include <algorithm>
#include <array>
#include <limits>

namespace localdb {

namespace {

using core::Json;

// An absent text and an empty one count the same: no filter, class or employee was given.
bool hasText(const std::optional<QString>& s) { return s && !s->isEmpty(); }

// A table's quoted name and its "AS <base name>" form, made once per table
// and stamp: a scan writes its statement's text anew each time, and making
// the names took a quarter of it.
struct TableNames {
    // Empty until the slot's first use; an empty optional differs from any number, so the first
    // look-up makes the names.
    std::optional<qint64> stamp;
    QString named, from;
};
// The reference points into the memo, and a later call for the same table with another stamp
// overwrites it. from() and named() therefore hand out copies.
const TableNames& namesOf(const GoodsGeneration& g, GoodsTable t)
{
    // One slot per table, indexed by the enum's value, so the values of GoodsTable must stay below
    // the size of kGoodsTables. Being per thread, the memo needs no lock.
    thread_local std::array<TableNames, std::size(kGoodsTables)> memo;
    TableNames& n = memo[static_cast<std::size_t>(t)];
    const qint64 stamp = g.stampOf(t);
    if (n.stamp != stamp) {
        n.named = DatabaseHelper::quoteIdentifier(PtypeDbManager::getTimeSpanTableName(t, stamp));
        n.from = n.named + QStringLiteral(" AS ") + PtypeDbManager::baseName(t);
        // Set last, so a slot carries a stamp once both of its names belong to it.
        n.stamp = stamp;
    }
    return n;
}

// A table of the generation under its base name.
QString from(const GoodsGeneration& g, GoodsTable t) { return namesOf(g, t).from; }
// For sub-selects, which give the table an alias of their own (m, b) or none, so that it isn't
// confused with the joined table under its base name.
QString named(const GoodsGeneration& g, GoodsTable t) { return namesOf(g, t).named; }

// Shared by the unit/SKU statement and the combo content statement. The ids and the SKU's picture
// get aliases because both statements also select ptype.*; recordsOf looks for them as skuId,
// unitId and skuPicUrl, so an alias changed here must be changed there too.
const QString& skuAndUnitColumns()
{
    static const QString columns = [] {
        QString s = QStringLiteral("ptype_sku.id AS sku_id");
        // One arg(n) fills all four %1 of the piece: n = 2 gives prop_id2, prop_name2,
        // propvalue_id2 and propvalue_name2.
        for (int n = 1; n <= 6; ++n)
            s += QStringLiteral(", ptype_sku.prop_id%1, ptype_sku.prop_name%1, ptype_sku.propvalue_id%1, ptype_sku.propvalue_name%1")
                     .arg(n);
        return s + QStringLiteral(", ptype_sku.pic_url AS sku_pic_url, ptype_sku.prop_names, ptype_sku.propvalue_names, "
                                  "ptype_unit.id AS unit_id, ptype_unit.unit_code, ptype_unit.unit_name, ptype_unit.unit_rate, "
                                  "ptype_unit.ptype_weight");
    }();
    return columns;
}

// The price rows of a goods item are kept per SKU only when sku_price is 1;
// the others carry sku id "0".
const QString kPriceSku = QStringLiteral("(CASE WHEN ptype.sku_price = 1 THEN ptype_sku.id ELSE '0' END)");

// A LEFT JOIN that meets at most one row of the table: the first (by
// insertion) of the rows `m` matching `where`, preferring rows for which
// `prefer` holds. Several barcodes, codes or price rows of one goods, SKU and
// unit thus never repeat a result row.
void joinFirst(BoundSql& sql, const GoodsGeneration& g, GoodsTable t, const BoundSql& where, const BoundSql& prefer = {})
{
    // The sub-select picks one rowid, so the join can't multiply rows; when it finds none, the
    // LEFT JOIN keeps the goods row with NULLs in this table's columns. `where` may name tables
    // joined earlier in the statement, so the order of the joinFirst calls and the joins before
    // them matters.
    sql.add(QStringLiteral(" LEFT JOIN %1 ON %2.rowid = (SELECT m.rowid FROM %3 AS m WHERE ")
                .arg(from(g, t), PtypeDbManager::baseName(t), named(g, t)));
    // Values are bound by position: those of `where` must be added before those of `prefer`, as
    // their ? stand in the text.
    sql.append(where).add(QStringLiteral(" ORDER BY "));
    if (!prefer.text.isEmpty())
        sql.add(QStringLiteral("(")).append(prefer).add(QStringLiteral(") DESC, "));
    // With no preferred row, or several, the oldest one wins, so the same search shows the same
    // barcode or price each time.
    sql.add(QStringLiteral("m.rowid LIMIT 1)"));
}

// The second form expects exactly one ? in the text, for its one value.
BoundSql condition(const QString& text) { return BoundSql{text, {}}; }
BoundSql condition(const QString& text, const QVariant& value) { return BoundSql{text, {value}}; }

// Scan compares for equality with barcodes, and with codes when skuBarCode is given; Text looks
// for the text anywhere in names and barcodes. skuBarCode has no effect with Text.
struct Filter {
    enum Kind { None, Scan, Text } kind = None;
    QString text;
    QString skuBarCode;
};

// Empty fields switch parts of the statement off: no ktypeId means no stock column, no otypeId no
// store prices, no typeId no class condition. etypeId is read only when limit is set.
struct UnitSkuOptions {
    QString ktypeId;
    QString otypeId;
    bool limit = false;
    QString etypeId;
    QString typeId;
    Filter filter;
};

// The goods-limit condition: goods listed for the employee, the id "0" and
// every combo pass.
void addLimitCondition(BoundSql& sql, const GoodsGeneration& g, const QString& etypeId)
{
    // The outer brackets hold the three alternatives together; without them the OR would undo the
    // conditions before it.
    sql.add(QStringLiteral(" AND (ptype.id = '0' OR ptype.pcategory = 2 OR EXISTS (SELECT 1 FROM %1 AS ptype_limit "
                           "WHERE ptype_limit.ptype_id = ptype.id AND ptype_limit.etype_id = ")
                .arg(named(g, GoodsTable::PtypeLimit)))
        .bind(etypeId)
        .add(QStringLiteral("))"));
}

// Takes the class and what lies below it, since the type id of a lower class begins with that of
// its parent: 00001 also finds goods under 0000100003.
void addClassCondition(BoundSql& sql, const QString& typeId)
{
    sql.add(QStringLiteral(" AND ptype.typeid LIKE ")).bind(startsWithPattern(typeId)).add(QStringLiteral(" ESCAPE '\\'"));
}

// Each rowid is a bound parameter of its own, so the largest batch of pageOfCandidates (4000),
// plus the filter's values, must stay within SQLite's limit on parameters per statement.
void addRowidCondition(BoundSql& sql, const QVariantList& rowids)
{
    sql.add(QStringLiteral(" AND ptype.rowid IN ("));
    for (qsizetype i = 0; i < rowids.size(); ++i) {
        if (i > 0)
            sql.add(QStringLiteral(","));
        sql.bind(rowids.at(i));
    }
    sql.add(QStringLiteral(")"));
}

// The goods rows a text may match, from the generation's search index, in
// the goods' order: a superset of the matches (the statement then tests the
// goods' own columns), read a batch at a time. Texts of three characters or
// more go through the trigram index. Shorter ones (which no trigram holds)
// are looked for in the goods' texts: first in the rows that hold the texts
// of many goods, then in the goods of the rows that have it.
class TextCandidates {
public:
    // Chooses how candidates will be found and prepares the statement for it. available_ stays
    // false for an empty text, when the barcode table has another stamp than the goods table, or
    // when the generation has no index; the caller must then search the whole table. The text is
    // checked first, so searches without one don't ask the database about the index.
    TextCandidates(const GoodsGeneration& g, const QString& text, bool namesOnly)
        : g_(g)
    {
        const qint64 stamp = g.config.ptypeTableTimestamp;
        if (text.isEmpty() || g.config.fullBarcodeTableTimestamp != stamp || !PtypeDbManager::hasSearchIndex(g_.db, stamp))
            return;
        available_ = true;
        // Counted in code points, not UTF-16 units: two characters outside the basic plane have a
        // size() of 4, yet form no trigram, and the index would find nothing for them.
        if (text.toUcs4().size() >= 3) {
            const QString index = DatabaseHelper::quoteIdentifier(PtypeDbManager::textIndexName(stamp));
            // One phrase: the text itself, quotes doubled, in the chosen columns.
            QString phrase = text;
            // The text 12"A becomes the phrase "12""A". A single quote mark left as it is would
            // end the phrase, and the rest would be read as FTS5 query syntax.
            phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            // Ends inside the WHERE, as the chunked statement does, so that next() can go on with
            // AND.
            match_ = BoundSql{QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?").arg(index),
                              {(namesOnly ? QStringLiteral("{names} : \"") : QStringLiteral("{names codes} : \"")) + phrase
                               + QLatin1Char('"')}};
            return;
        }
        const QString pattern = containsPattern(text);
        // The same test serves the chunks (c) and the goods (s), as both tables have the columns
        // names and codes. The brackets are needed because the two tests are joined with AND.
        const auto contains = [&](const char* table) {
            BoundSql sql;
            sql.add(QStringLiteral("(%1.names LIKE ? ESCAPE '\\'").arg(QLatin1String(table))).values << pattern;
            if (!namesOnly)
                sql.add(QStringLiteral(" OR %1.codes LIKE ? ESCAPE '\\'").arg(QLatin1String(table))).values << pattern;
            sql.add(QStringLiteral(")"));
            return sql;
        };
        // The chunks in their order, each chunk's goods in theirs: the
        // goods' order without sorting.
        const int n = PtypeDbManager::kSearchChunk;
        // Chunk c covers the goods rowids from c * n to c * n + n - 1; with n = 100, chunk 3 would
        // hold 300 to 399. SQLite doesn't reorder a CROSS JOIN, so the chunks stay the outer loop
        // and a chunk without the text spares the look at its goods.
        match_.add(QStringLiteral("SELECT s.rowid AS rowid FROM %1 AS c CROSS JOIN %2 AS s ON s.rowid BETWEEN c.rowid * %3 "
                                  "AND c.rowid * %3 + %4 WHERE ")
                       .arg(DatabaseHelper::quoteIdentifier(PtypeDbManager::chunkTableName(stamp)),
                            DatabaseHelper::quoteIdentifier(PtypeDbManager::searchTableName(stamp)))
                       .arg(n)
                       .arg(n - 1))
            .append(contains("c"))
            .add(QStringLiteral(" AND "))
            .append(contains("s"));
        // Tells next() to name c.rowid and s.rowid; a plain rowid would be ambiguous with two
        // tables.
        chunked_ = true;
    }

    // While this is false, match_ is empty and next() must not be called.
    bool available() const { return available_; }

    // The next candidates after the goods row `after`, at most `limit`.
    QVariantList next(qlonglong after, int limit) const
    {
        // Works on a copy, since each call adds its own bounds. Going on from the last rowid
        // instead of an OFFSET keeps late batches as cheap as early ones.
        BoundSql sql = match_;
        if (chunked_) {
            // Passes over whole chunks that lie before `after`. With chunks of 100 and `after`
            // 250, reading resumes in chunk 2, and the test on s.rowid drops its goods up to 250.
            // The negative starting value of the first call counts as chunk 0.
            sql.add(QStringLiteral(" AND c.rowid >= ")).bind(after < 0 ? 0 : after / PtypeDbManager::kSearchChunk);
            sql.add(QStringLiteral(" AND s.rowid > ")).bind(after).add(QStringLiteral(" ORDER BY c.rowid, s.rowid LIMIT ")).bind(limit);
        } else {
            sql.add(QStringLiteral(" AND rowid > ")).bind(after).add(QStringLiteral(" ORDER BY rowid LIMIT ")).bind(limit);
        }
        QVariantList rowids;
        for (const Json& row : selectJsonRows(g_.db, sql))
            rowids << QVariant::fromValue<qlonglong>(row.value("rowid", 0LL));
        return rowids;
    }

private:
    // Held by reference: the generation must outlive this object.
    const GoodsGeneration& g_;
    bool available_ = false;
    bool chunked_ = false;
    BoundSql match_;
};

// One page of the rows a statement gives for the candidates: the statement
// runs for a batch of candidates at a time, in the goods' order, until the
// page is full or the candidates end; rows before the page are counted, not
// read. The same rows, in the same order, as the statement over the whole
// table with its LIMIT and OFFSET.
template <class Statement>
std::vector<Json> pageOfCandidates(const GoodsGeneration& g, const TextCandidates& candidates, int pageIndex,
                                   int pageSize, Statement statementFor)
{
    // Pages count from 1, and anything lower is taken as the first: page 3 of 20 skips 40 rows.
    // The factors are widened before multiplying, so a high page number doesn't overflow an int.
    std::size_t skip = pageIndex <= 1 ? 0 : static_cast<std::size_t>(pageSize) * static_cast<std::size_t>(pageIndex - 1);
    // A negative page size becomes 0; the loop then doesn't run and the page is empty.
    const std::size_t take = static_cast<std::size_t>(std::max(pageSize, 0));
    std::vector<Json> rows;
    // The lowest value there is, so the first batch starts at the front of the goods table.
    qlonglong after = std::numeric_limits<qlonglong>::min();
    // Small batches first (a common text fills a page from its first
    // goods), larger ones when the candidates rarely match.
    int batch = static_cast<int>(std::clamp<std::size_t>(skip + take, 64, 1000));
    while (rows.size() < take) {
        // The first page of 20 asks for 64 candidates, page 10 for 200 (180 to skip and 20 to
        // take).
        const QVariantList rowids = candidates.next(after, batch);
        if (rowids.isEmpty())
            break;
        std::size_t seen = 0;
        // Skipping counts result rows, not candidates, because one goods item can give several
        // rows or none. With 40 to skip, a batch of 25 rows is passed over whole and leaves 15; if
        // the next gives 30, 15 more are passed over and up to 15 kept.
        for (Json& row : selectJsonRows(g.db, statementFor(rowids), skip, take - rows.size(), &seen))
            rows.push_back(std::move(row));
        skip -= std::min(skip, seen);
        // Fewer candidates than asked for means these were the last, which saves a query that
        // would come back empty.
        if (rowids.size() < batch)
            break;
        // Candidates come in ascending order, so the last is the highest. All rows of one goods
        // item come from the same batch, so none are repeated or lost between batches.
        after = rowids.back().toLongLong();
        // Grows from 64 through 128 and 256 up to 4000, so a text whose candidates seldom pass the
        // other conditions doesn't take hundreds of small queries.
        batch = std::min(batch * 2, 4000);
    }
    return rows;
}

// The unit/SKU-level statement: one row per goods item, SKU and unit, in the
// goods' insertion order; with `rowids`, only of those goods rows.
BoundSql unitSkuStatement(const GoodsGeneration& g, const UnitSkuOptions& o, const QStringList* ids,
                          const QVariantList* rowids = nullptr)
{
    // These two flags govern both the columns and the joins below. They must agree, or the
    // statement would name a table it hasn't joined.
    const bool store = !o.otypeId.isEmpty();
    const bool stock = !o.ktypeId.isEmpty();
    BoundSql sql;
    // primaryId tells the rows of one goods item apart: goods 12 with SKU 34 and unit 5 gives
    // 12|34|5, a combo without either 12|0|0.
    sql.add(QStringLiteral("SELECT ptype.id || '|' || IFNULL(ptype_sku.id, 0) || '|' || IFNULL(ptype_unit.id, 0) AS primaryId, "
                           "ptype.*, 1 AS count, (CASE WHEN ptype.pcategory = 2 THEN ptype.id ELSE NULL END) AS combo_id, "
                           "(CASE WHEN ptype.pcategory = 2 THEN 1 ELSE 0 END) AS combo_row, "));
    sql.add(skuAndUnitColumns());
    sql.add(QStringLiteral(", (CASE WHEN ptype.pcategory != 2 THEN ptype_fullbarcode.fullbarcode ELSE ptype.barcode END) AS fullbarcode, "
                           "ptype_xcode.xcode"));
    // A store price above 0 wins; otherwise the retail price holds, and 0 when there is none. A
    // store price of 0 with a retail price of 9.50 gives 9.50.
    if (store)
        sql.add(QStringLiteral(", (CASE WHEN IFNULL(ptype_otype_price.sale_price, 0) > 0 THEN ptype_otype_price.sale_price "
                               "ELSE IFNULL(ptype_price.retail_price, 0) END) AS currency_price, "
                               "ptype_otype_price.sale_otype_vip_price"));
    else
        sql.add(QStringLiteral(", IFNULL(ptype_price.retail_price, 0) AS currency_price"));
    if (stock)
        sql.add(QStringLiteral(", IFNULL(ptype_stock.qty, 0) AS stock_qty"));

    sql.add(QStringLiteral(" FROM ")).add(from(g, GoodsTable::Ptype));
    // SKUs and units are joined independently of each other, so three SKUs and two units give six
    // rows.
    sql.add(QStringLiteral(" LEFT JOIN %1 ON ptype.id = ptype_sku.ptype_id").arg(from(g, GoodsTable::Sku)));
    sql.add(QStringLiteral(" LEFT JOIN %1 ON ptype.id = ptype_unit.ptype_id").arg(from(g, GoodsTable::Unit)));

    // Names ptype_sku and ptype_unit, so it can be used only after their joins. On a row without a
    // SKU the comparison with NULL fails, and no barcode or code is joined.
    const QString sameUnit = QStringLiteral("m.ptype_id = ptype.id AND m.sku_id = ptype_sku.id AND m.unit_id = ptype_unit.id");
    // The barcode and the code shown are ones that match the scan or the
    // text when there are such.
    BoundSql preferBarcode;
    // More than a matter of display: the WHERE below tests the joined barcode. If a unit has two
    // barcodes and the second was scanned, joining the first would drop the row.
    if (o.filter.kind == Filter::Text)
        preferBarcode = condition(QStringLiteral("m.fullbarcode LIKE ? ESCAPE '\\'"), containsPattern(o.filter.text));
    else if (o.filter.kind == Filter::Scan)
        preferBarcode = condition(QStringLiteral("m.fullbarcode = ?"), o.filter.text);
    joinFirst(sql, g, GoodsTable::FullBarcode, condition(sameUnit), preferBarcode);
    const QString samePrice = QStringLiteral("m.ptype_id = ptype.id AND m.sku_id = %1 AND m.unit_id = ptype_unit.id").arg(kPriceSku);
    joinFirst(sql, g, GoodsTable::PtypePrice, condition(samePrice));
    BoundSql preferXcode;
    // Needed for the same reason as the barcode's preference: the scan condition tests the code
    // that was joined.
    if (o.filter.kind == Filter::Scan && !o.filter.skuBarCode.isEmpty())
        preferXcode = condition(QStringLiteral("m.xcode = ?"), o.filter.skuBarCode);
    joinFirst(sql, g, GoodsTable::Xcode, condition(sameUnit), preferXcode);
    if (store)
        joinFirst(sql, g, GoodsTable::OtypePrice, condition(samePrice + QStringLiteral(" AND m.xtype_id = ?"), o.otypeId));
    // Stock is looked up by SKU, not by unit, so all unit rows of a SKU carry the same quantity.
    // Adding them up would count it once per unit; searchPtype takes this into account.
    if (stock)
        joinFirst(sql, g, GoodsTable::Stock, condition(QStringLiteral("m.sku_id = ptype_sku.id AND m.ktype_id = ?"), o.ktypeId));

    // Rows with classed = 1 are the goods classes, which share this table. Goods without a SKU are
    // left out, except combos.
    sql.add(QStringLiteral(" WHERE ptype.classed = 0 AND (ptype.pcategory = 2 OR ptype_sku.id IS NOT NULL)"));
    if (o.limit)
        addLimitCondition(sql, g, o.etypeId);
    if (!o.typeId.isEmpty())
        addClassCondition(sql, o.typeId);
    // `ids` and `rowids` are separate restrictions, and a null pointer means none. An empty list
    // is not the same as null: it would match no goods.
    if (ids) {
        sql.add(QStringLiteral(" AND ptype.id IN (")).bindList(*ids).add(QStringLiteral(")"));
    }
    if (rowids)
        addRowidCondition(sql, *rowids);
    if (o.filter.kind == Filter::Scan) {
        // The candidates first, through the barcode and code indexes; then
        // the row's own barcode, code or goods barcode must match.
        sql.add(QStringLiteral(" AND ptype.id IN (SELECT id FROM %1 WHERE barcode = ").arg(named(g, GoodsTable::Ptype)))
            .bind(o.filter.text)
            .add(QStringLiteral(" UNION ALL SELECT ptype_id FROM %1 WHERE fullbarcode = ").arg(named(g, GoodsTable::FullBarcode)))
            .bind(o.filter.text);
        // Goes together with the xcode test further down: without that one, goods found here by
        // their code alone would be dropped again.
        if (!o.filter.skuBarCode.isEmpty())
            sql.add(QStringLiteral(" UNION ALL SELECT ptype_id FROM %1 WHERE xcode = ").arg(named(g, GoodsTable::Xcode)))
                .bind(o.filter.skuBarCode);
        // A candidate brings all its SKU and unit rows, and this narrows them. A scan of the
        // goods' own barcode keeps them all; a scan of one unit's barcode keeps just the rows
        // joined to it.
        sql.add(QStringLiteral(") AND (ptype.barcode = ")).bind(o.filter.text);
        sql.add(QStringLiteral(" OR ptype_fullbarcode.fullbarcode = ")).bind(o.filter.text);
        if (!o.filter.skuBarCode.isEmpty())
            sql.add(QStringLiteral(" OR ptype_xcode.xcode = ")).bind(o.filter.skuBarCode);
        sql.add(QStringLiteral(")"));
    } else if (o.filter.kind == Filter::Text) {
        const QString pattern = containsPattern(o.filter.text);
        const auto like = [&](const QString& column) { return condition(column + QStringLiteral(" LIKE ? ESCAPE '\\'"), pattern); };
        // Carries its four values with it, so it can be appended twice below with the ? and the
        // values still in step.
        BoundSql goodsMatch;
        goodsMatch.append(like(QStringLiteral("ptype.fullname"))).add(QStringLiteral(" OR "));
        goodsMatch.append(like(QStringLiteral("ptype.usercode"))).add(QStringLiteral(" OR "));
        goodsMatch.append(like(QStringLiteral("ptype.namepy"))).add(QStringLiteral(" OR "));
        goodsMatch.append(like(QStringLiteral("ptype.barcode")));
        // First a test on the goods item alone (its names, codes or any of
        // its barcodes), so goods that cannot match are passed over before
        // their SKUs and units are joined; then the row's own barcode.
        sql.add(QStringLiteral(" AND (")).append(goodsMatch);
        sql.add(QStringLiteral(" OR EXISTS (SELECT 1 FROM %1 AS b WHERE b.ptype_id = ptype.id AND ").arg(named(g, GoodsTable::FullBarcode)))
            .append(like(QStringLiteral("b.fullbarcode")))
            .add(QStringLiteral("))"));
        // A match in the name keeps all rows of the goods item. If just the barcode of its second
        // unit contains the text, the EXISTS lets the goods through and this keeps that unit's row
        // alone.
        sql.add(QStringLiteral(" AND (")).append(goodsMatch).add(QStringLiteral(" OR ")).append(like(QStringLiteral("ptype_fullbarcode.fullbarcode"))).add(QStringLiteral(")"));
    }
    // pageOfCandidates relies on ptype.rowid coming first: its batches follow that order, and so
    // the pages agree with those of the whole statement.
    sql.add(QStringLiteral(" ORDER BY ptype.rowid, ptype_sku.rowid, ptype_unit.rowid"));
    return sql;
}

// Query rows (camelCase keys) as goods records, with the SKU and unit of the
// row when it has them.
std::vector<model::PtypeListModel> recordsOf(const std::vector<Json>& rows)
{
    std::vector<model::PtypeListModel> records;
    records.reserve(rows.size());
    for (const Json& j : rows) {
        // Reads the goods' own fields; SKU and unit are then read from the same flat row.
        model::PtypeListModel r = model::PtypeListModel::fromMap(j);
        // A row whose LEFT JOIN found no SKU has null here, and the record is left without one.
        const Json* skuId = core::find(j, "skuId");
        if (skuId && skuId->is_string() && !skuId->get<std::string>().empty()) {
            if (auto sku = model::SkuBean::fromMap(j)) {
                // The row's plain "id" is the goods' id, from ptype.*, so the SKU's must be set
                // from its alias after fromMap.
                sku->id = core::qstr(skuId->get<std::string>());
                const Json* pic = core::find(j, "skuPicUrl");
                // Also clears the picture when the SKU has none, so that nothing fromMap took from
                // the row stands in for it.
                sku->picUrl = pic && pic->is_string() ? std::optional<QString>(core::qstr(pic->get<std::string>())) : std::nullopt;
                r.sku = std::move(sku);
            }
        }
        const Json* unitId = core::find(j, "unitId");
        if (unitId && unitId->is_string() && !unitId->get<std::string>().empty()) {
            model::UnitsBean unit = model::UnitsBean::fromMap(j);
            // As with the SKU, the plain "id" of the row belongs to the goods.
            unit.id = core::qstr(unitId->get<std::string>());
            r.unit = std::move(unit);
        }
        records.push_back(std::move(r));
    }
    return records;
}

// All SKU and unit rows of the given goods, without paging. The employee's limit and the class
// aren't tested again, so the ids must come from a search that has done so.
std::vector<model::PtypeListModel> unitSkuRecordsByIds(const GoodsGeneration& g, const QString& ktypeId,
                                                       const QString& otypeId, const QStringList& ids)
{
    // No goods on the page, no query.
    if (ids.isEmpty())
        return {};
    UnitSkuOptions o;
    o.ktypeId = ktypeId;
    o.otypeId = otypeId;
    return recordsOf(selectJsonRows(g.db, unitSkuStatement(g, o, &ids)));
}

void attachComboDetails(const GoodsGeneration& g, std::vector<model::PtypeListModel>& records)
{
    // Points into `records`, which must not grow until the details are filled in.
    std::vector<model::PtypeListModel*> combos;
    for (auto& r : records)
        if (r.comboRow)
            combos.push_back(&r);
    PtypeDbManager::getComboDetails(g, combos);
}

} // namespace

// A missing ptypeLimited counts as limited; it takes an explicit 0 to lift the limit.
// Administrators, and requests that name no employee, see all goods.
bool PtypeDbManager::shouldLimitPtype(bool isAdmin, const std::optional<QString>& etypeId,
                                      std::optional<long long> ptypeLimited)
{
    return !isAdmin && hasText(etypeId) && ptypeLimited.value_or(1) != 0;
}

std::vector<model::PtypeListModel> PtypeDbManager::searchUnitSku(bool isAdmin, int pageIndex, int pageSize,
                                                                 std::optional<long long> ptypeLimited,
                                                                 const model::BillPtypeRequest& request)
{
    // Taken once for the whole search. Without a current generation the result is empty, which a
    // caller can't tell from a search that found nothing.
    const auto g = currentGeneration();
    return g ? searchUnitSku(*g, isAdmin, pageIndex, pageSize, ptypeLimited, request) : std::vector<model::PtypeListModel>{};
}

// Gives one record per goods item, SKU and unit, so pageSize counts those rows and a goods item
// may be split between two pages.
std::vector<model::PtypeListModel> PtypeDbManager::searchUnitSku(const GoodsGeneration& g, bool isAdmin, int pageIndex,
                                                                 int pageSize, std::optional<long long> ptypeLimited,
                                                                 const model::BillPtypeRequest& request)
{
    UnitSkuOptions o;
    o.ktypeId = request.ktypeId.value_or(QString());
    o.otypeId = request.otypeId.value_or(QString());
    o.limit = shouldLimitPtype(isAdmin, request.etypeId, ptypeLimited);
    o.etypeId = request.etypeId.value_or(QString());
    o.typeId = request.typeId.value_or(QString());
    // fullBarCode decides between the exact scan and the search within texts. Without a filter
    // value the kind stays None, and a skuBarCode on its own is ignored.
    if (hasText(request.filterValue)) {
        o.filter.kind = request.fullBarCode ? Filter::Scan : Filter::Text;
        o.filter.text = *request.filterValue;
        o.filter.skuBarCode = request.skuBarCode.value_or(QString());
    }
    std::vector<Json> rows;
    // Any other kind of filter passes an empty text, which makes the candidates unavailable at
    // once.
    const TextCandidates candidates(g, o.filter.kind == Filter::Text ? o.filter.text : QString(), false);
    if (o.filter.kind == Filter::Text && candidates.available()) {
        rows = pageOfCandidates(g, candidates, pageIndex, pageSize,
                                [&](const QVariantList& rowids) { return unitSkuStatement(g, o, nullptr, &rowids); });
    } else {
        BoundSql sql = unitSkuStatement(g, o, nullptr);
        // Appended to the finished text, as LIMIT must follow the ORDER BY.
        DatabaseHelper::addSearchLimit(pageIndex, pageSize, sql.text);
        rows = selectJsonRows(g.db, sql);
    }
    auto records = recordsOf(rows);
    // Done after paging, so content lines are read just for the combos on this page.
    attachComboDetails(g, records);
    return records;
}

std::vector<model::PtypeListModel> PtypeDbManager::searchPtype(bool isAdmin, int pageIndex, int pageSize,
                                                               std::optional<long long> ptypeLimited,
                                                               const model::BillPtypeRequest& request)
{
    const auto g = currentGeneration();
    return g ? searchPtype(*g, isAdmin, pageIndex, pageSize, ptypeLimited, request) : std::vector<model::PtypeListModel>{};
}

// Gives one record per goods item, so pageSize counts goods here. A second query fetches the SKU
// and unit rows of the page's goods; they are nested in unitSkuPtypeList and also yield the item's
// price and stock.
std::vector<model::PtypeListModel> PtypeDbManager::searchPtype(const GoodsGeneration& g, bool isAdmin, int pageIndex,
                                                               int pageSize, std::optional<long long> ptypeLimited,
                                                               const model::BillPtypeRequest& request)
{
    // Built anew for each batch with its rowids, or once with null for the whole table.
    const auto statement = [&](const QVariantList* rowids) {
        BoundSql sql;
        sql.add(QStringLiteral("SELECT ptype.*, 1 AS count, (CASE WHEN ptype.pcategory = 2 THEN ptype.id ELSE NULL END) AS combo_id, "
                               "(CASE WHEN ptype.pcategory = 2 THEN 1 ELSE 0 END) AS combo_row FROM "))
            .add(from(g, GoodsTable::Ptype))
            .add(QStringLiteral(" WHERE ptype.classed = 0"));
        // shouldLimitPtype is true only when the employee id has text, so the optional can be
        // dereferenced.
        if (shouldLimitPtype(isAdmin, request.etypeId, ptypeLimited))
            addLimitCondition(sql, g, *request.etypeId);
        if (hasText(request.typeId))
            addClassCondition(sql, *request.typeId);
        if (hasText(request.filterValue)) {
            const QString pattern = containsPattern(*request.filterValue);
            sql.add(QStringLiteral(" AND (ptype.fullname LIKE ? ESCAPE '\\' OR ptype.usercode LIKE ? ESCAPE '\\' OR ptype.namepy LIKE ? ESCAPE '\\')"));
            sql.values << pattern << pattern << pattern; // the same text in each
        }
        if (rowids)
            addRowidCondition(sql, *rowids);
        // The order in which pageOfCandidates hands over its batches; it must stay the same.
        sql.add(QStringLiteral(" ORDER BY ptype.rowid"));
        return sql;
    };
    std::vector<Json> rows;
    // Asks for names only, because the statement above doesn't test barcodes: candidates found by
    // a code would just be rejected.
    const TextCandidates candidates(g, request.filterValue.value_or(QString()), true);
    if (hasText(request.filterValue) && candidates.available()) {
        rows = pageOfCandidates(g, candidates, pageIndex, pageSize,
                                [&](const QVariantList& rowids) { return statement(&rowids); });
    } else {
        BoundSql sql = statement(nullptr);
        DatabaseHelper::addSearchLimit(pageIndex, pageSize, sql.text);
        rows = selectJsonRows(g.db, sql);
    }
    auto goods = recordsOf(rows);

    QStringList ids;
    for (const auto& r : goods)
        ids << r.id;
    const auto unitSku = unitSkuRecordsByIds(g, request.ktypeId.value_or(QString()), request.otypeId.value_or(QString()), ids);

    for (auto& item : goods) {
        // Starts from the item's own quantity if it has one, and the rows' stock is added to that.
        core::Decimal stock = item.stockQty.value_or(core::Decimal(0));
        for (const auto& r : unitSku) {
            if (r.id != item.id)
                continue;
            const core::Decimal price = r.currencyPrice.value_or(core::Decimal(0));
            // The item shows its lowest price: rows at 12, 9.50 and 30 give 9.50. A row without a
            // price counts as 0.
            if (!item.currencyPrice || price < *item.currencyPrice)
                item.currencyPrice = price;
            // The stock is repeated on each unit row of a SKU, so it is counted on unit code 1
            // alone. Two SKUs with 5 and 3 in stock and two units each give 8, not 16.
            if (r.unit && r.unit->unitCode == 1)
                stock = stock + r.stockQty.value_or(core::Decimal(0));
            item.unitSkuPtypeList.push_back(r);
            // A combo is represented by its first row.
            if (r.pcategory == 2)
                break;
        }
        item.stockQty = stock;
    }
    // Collected in a second pass, once the nested lists are complete: a push_back could move the
    // elements and leave these pointers dangling.
    std::vector<model::PtypeListModel*> combos;
    for (auto& item : goods)
        for (auto& r : item.unitSkuPtypeList)
            if (r.pcategory == 2)
                combos.push_back(&r);
    // The content lines land on the nested rows, not on the goods items themselves.
    getComboDetails(g, combos);
    return goods;
}

// For rows already read as variant maps: jsonOfRow brings them into the form recordsOf expects, so
// they become records in the same way as the searches' own rows.
std::vector<model::PtypeListModel> PtypeDbManager::changePtypeListModelFromSelectResult(const QList<QVariantMap>& rows)
{
    std::vector<Json> json;
    json.reserve(static_cast<std::size_t>(rows.size()));
    for (const QVariantMap& row : rows)
        json.push_back(jsonOfRow(row));
    return recordsOf(json);
}

// Content lines grouped by combo id, in the order they were inserted. A combo without usable lines
// has no entry in the map, so look it up with find.
std::map<QString, std::vector<model::PtypeListModel>> PtypeDbManager::getComboDetailsByIds(const GoodsGeneration& g,
                                                                                          const QStringList& comboIds)
{
    std::map<QString, std::vector<model::PtypeListModel>> byCombo;
    if (comboIds.isEmpty())
        return byCombo;
    BoundSql sql;
    // The content table leads and the goods are LEFT JOINed, so a line whose goods are gone still
    // comes back and can be logged below. Count and price are those of the line within the combo,
    // not of the goods item.
    sql.add(QStringLiteral("SELECT ptype.*, 0 AS combo_row, ptype_combo_detail.combo_id, ptype_combo_detail.gifted, "
                           "ptype_combo_detail.total, ptype_combo_detail.scale, ptype_combo_detail.qty AS count, "
                           "IFNULL(ptype_combo_detail.price, 0) AS currency_price, "))
        .add(skuAndUnitColumns())
        .add(QStringLiteral(", ptype_fullbarcode.fullbarcode FROM "))
        .add(from(g, GoodsTable::ComboDetail))
        .add(QStringLiteral(" LEFT JOIN %1 ON ptype.id = ptype_combo_detail.ptype_id").arg(from(g, GoodsTable::Ptype)))
        .add(QStringLiteral(" LEFT JOIN %1 ON ptype.id = ptype_sku.ptype_id AND ptype_sku.id = ptype_combo_detail.sku_id")
                 .arg(from(g, GoodsTable::Sku)))
        .add(QStringLiteral(" LEFT JOIN %1 ON ptype.id = ptype_unit.ptype_id AND ptype_unit.id = ptype_combo_detail.unit_id")
                 .arg(from(g, GoodsTable::Unit)));
    joinFirst(sql, g, GoodsTable::FullBarcode,
              condition(QStringLiteral("m.ptype_id = ptype.id AND m.sku_id = ptype_sku.id AND m.unit_id = ptype_unit.id")));
    sql.add(QStringLiteral(" WHERE ptype_combo_detail.combo_id IN (")).bindList(comboIds).add(QStringLiteral(") ORDER BY ptype_combo_detail.rowid"));

    std::vector<Json> kept;
    for (Json& row : selectJsonRows(g.db, sql)) {
        const Json* id = core::find(row, "id");
        // ptype.id is null when the join found no goods item for the line.
        if (!id || id->is_null()) {
            // A content line of goods that are not in the goods table: the
            // rest of the combo (and the search) stays usable.
            const Json* combo = core::find(row, "comboId");
            qCWarning(lcLocalDb) << "combo content line without its goods item skipped, combo"
                                 << (combo && combo->is_string() ? core::qstr(combo->get<std::string>()) : QString());
            continue;
        }
        // The content line's gift flag is the goods record's "gift".
        const Json* gifted = core::find(row, "gifted");
        // True for the integer 1 alone; null, other numbers and other types count as no gift.
        row["gift"] = gifted && gifted->is_number_integer() && gifted->get<std::int64_t>() == 1;
        kept.push_back(std::move(row));
    }
    for (auto& r : recordsOf(kept)) {
        // Copied before the record is moved from in the next statement.
        const QString combo = r.comboId.value_or(QString());
        byCombo[combo].push_back(std::move(r));
    }
    return byCombo;
}

// Fills comboDetails in the records pointed to, replacing what was there. The pointers must stay
// valid for the length of the call.
void PtypeDbManager::getComboDetails(const GoodsGeneration& g, std::vector<model::PtypeListModel*>& combos)
{
    if (combos.empty())
        return;
    QStringList ids;
    for (const auto* c : combos)
        ids << c->id;
    // The same combo may stand in several records; its lines are queried once.
    ids.removeDuplicates();
    auto byCombo = getComboDetailsByIds(g, ids);
    for (auto* c : combos) {
        const auto it = byCombo.find(c->id);
        // Copied, not moved, because another record may need the same lines. A combo without lines
        // gets an empty list.
        c->comboDetails = it == byCombo.end() ? std::vector<model::PtypeListModel>{} : it->second;
    }
}

std::vector<model::PtypeUnitDto> PtypeDbManager::getPtypeUnitList(const QString& ptypeId, const QString& skuId)
{
    const auto g = currentGeneration();
    return g ? getPtypeUnitList(*g, ptypeId, skuId) : std::vector<model::PtypeUnitDto>{};
}

// The units of one goods item in insertion order, each with the first barcode stored for the given
// SKU and that unit.
std::vector<model::PtypeUnitDto> PtypeDbManager::getPtypeUnitList(const GoodsGeneration& g, const QString& ptypeId,
                                                                  const QString& skuId)
{
    BoundSql sql;
    sql.add(QStringLiteral("SELECT ptype_unit.id, ptype_unit.ptype_id, ptype_unit.unit_code, ptype_unit.unit_name, "
                           "ptype_unit.unit_rate, ptype_fullbarcode.fullbarcode AS barcode FROM "))
        .add(from(g, GoodsTable::Unit));
    // The values follow the ? in the text: goods id and SKU id in the join, then the goods id
    // again in the WHERE. An empty SKU id is bound as NULL, which equals nothing in SQL, so the
    // units are still listed but without barcodes.
    sql.add(QStringLiteral(" LEFT JOIN %1 ON ptype_fullbarcode.rowid = (SELECT m.rowid FROM %2 AS m WHERE m.ptype_id = ")
                .arg(from(g, GoodsTable::FullBarcode), named(g, GoodsTable::FullBarcode)))
        .bind(ptypeId)
        .add(QStringLiteral(" AND m.sku_id = "))
        .bind(skuId.isEmpty() ? QVariant() : QVariant(skuId))
        .add(QStringLiteral(" AND m.unit_id = ptype_unit.id ORDER BY m.rowid LIMIT 1) WHERE ptype_unit.ptype_id = "))
        .bind(ptypeId)
        .add(QStringLiteral(" ORDER BY ptype_unit.rowid"));
    std::vector<model::PtypeUnitDto> units;
    for (const Json& row : selectJsonRows(g.db, sql))
        units.push_back(model::PtypeUnitDto::fromJson(row));
    return units;
}

std::vector<model::GoodsType> PtypeDbManager::getPtypeAllRootType()
{
    const auto g = currentGeneration();
    return g ? getPtypeAllRootType(*g) : std::vector<model::GoodsType>{};
}

// Classes are rows of the goods table with classed = 1, which the searches leave out. Only those
// directly under '00000' are returned; lower classes are reached through the type id prefix in
// addClassCondition.
std::vector<model::GoodsType> PtypeDbManager::getPtypeAllRootType(const GoodsGeneration& g)
{
    BoundSql sql;
    sql.add(QStringLiteral("SELECT typeid, fullname FROM "))
        .add(named(g, GoodsTable::Ptype))
        .add(QStringLiteral(" WHERE classed = 1 AND partypeid = '00000' ORDER BY rowid"));
    std::vector<model::GoodsType> types;
    for (const Json& row : selectJsonRows(g.db, sql))
        types.push_back(model::GoodsType::fromMap(row));
    return types;
}

} // namespace localdb
