/*
 * Builds and runs the SQL that creates, indexes, fills and drops the goods tables of a generation,
 * whose names end in its timestamp. The definitions in specOf feed the table and index statements,
 * and runAll executes a batch in one transaction. An empty generation is made whole by
 * createGeneration, after which triggers keep its search tables in step with inserts. For a bulk
 * load, the tables can be created without indexes and filled first; finishGeneration then adds the
 * indexes and builds the search tables from the rows.
 */
#include "localdb/DatabaseHelper.h"
#include "localdb/LocalSql.h"
#include "localdb/PtypeDbManager.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace localdb {

namespace {

// Index names are shared by a whole SQLite database, and base names repeat here (idx_ptypeId
// serves both ptype_sku and ptype_unit), so indexNames appends the table's name to make them
// distinct.
struct IndexSpec {
    const char* name; // the index's base name
    const char* columns;
};

// The strings go into the SQL as they stand. A null columns pointer, as for ptype_sku, means that
// the list comes from skuColumns.
struct TableSpec {
    const char* base;
    const char* columns; // after id and profile_id
    std::vector<IndexSpec> indexes;
};

// Gives ptype_id, four columns for each of the six slots and three closing columns, 28 in all.
// Slot 2 adds prop_id2, prop_name2, propvalue_id2 and propvalue_name2, the names that the numbered
// SKU keys must turn into. The text starts without a comma because the CREATE TABLE statement
// supplies it.
QString skuColumns()
{
    QString s = QStringLiteral("ptype_id TEXT");
    for (int n = 1; n <= 6; ++n)
        s += QStringLiteral(", prop_id%1 TEXT, prop_name%1 TEXT, propvalue_id%1 TEXT, propvalue_name%1 TEXT").arg(n);
    return s + QStringLiteral(", pic_url TEXT, prop_names TEXT, propvalue_names TEXT");
}

const TableSpec& specOf(GoodsTable t)
{
    // The first index of each table is its lookup index. The others make the
    // scan (an exact barcode or code) an index look-up, and let the text
    // search test a goods item's barcodes without reading their rows.
    static const std::vector<TableSpec> specs = {
        {"ptype",
         "usercode TEXT, partypeid TEXT, snenabled INTEGER, propenabled INTEGER, batchenabled INTEGER, typeid TEXT, "
         "fullname TEXT, shortname TEXT, namepy TEXT, standard TEXT, ptype_type TEXT, tax_rate REAL, cost_mode "
         "INTEGER, cost_price REAL, weight REAL, weight_unit INTEGER, sku_price INTEGER, protect_days INTEGER, "
         "protect_days_unit INTEGER, pcategory INTEGER, classed INTEGER, ktype_limit INTEGER, barcode TEXT, pic_url TEXT",
         {{"idx_barcode", "barcode"}}},
        {"ptype_price", "ptype_id TEXT, sku_id TEXT, unit_id TEXT, retail_price REAL",
         {{"idx_ptypeId_skuId_unitId", "ptype_id, sku_id, unit_id"}}},
        {"ptype_otype_price",
         "ptype_id TEXT, sku_id TEXT, unit_id TEXT, xtype_id TEXT, sale_price REAL, sale_otype_vip_price REAL",
         {{"idx_ptypeId_skuId_unitId_xtypeId", "ptype_id, sku_id, unit_id, xtype_id"}}},
        {"ptype_limit", "ptype_id TEXT, etype_id TEXT", {{"idx_ptypeId_etypeId", "ptype_id, etype_id"}}},
        {"ptype_stock", "ptype_id TEXT, sku_id TEXT, ktype_id TEXT, qty REAL", {{"idx_skuId_ktypeId", "sku_id, ktype_id"}}},
        {"ptype_sku", nullptr, {{"idx_ptypeId", "ptype_id"}}},
        {"ptype_unit", "ptype_id TEXT, unit_code INTEGER, unit_name TEXT, unit_rate REAL, ptype_weight REAL",
         {{"idx_ptypeId", "ptype_id"}}},
        {"ptype_combo_detail",
         "combo_id TEXT, ptype_id TEXT, sku_id TEXT, unit_id TEXT, qty REAL, price REAL, total REAL, scale REAL, "
         "gifted INTEGER",
         {{"idx_comboId", "combo_id"}}},
        {"ptype_fullbarcode", "ptype_id TEXT, sku_id TEXT, unit_id TEXT, fullbarcode TEXT, defaulted INTEGER",
         {{"idx_ptypeId_skuId_unitId", "ptype_id, sku_id, unit_id"},
          {"idx_fullbarcode", "fullbarcode"},
          {"idx_ptypeId_fullbarcode", "ptype_id, fullbarcode"}}},
        {"ptype_xcode", "ptype_id TEXT, sku_id TEXT, unit_id TEXT, xcode TEXT, defaulted INTEGER, info_type INTEGER",
         {{"idx_ptypeId_skuId_unitId", "ptype_id, sku_id, unit_id"}, {"idx_xcode", "xcode"}}},
    };
    // The enumerator's number is the position in the list, so the entries must stay in the order
    // of GoodsTable. A value beyond the end throws std::out_of_range.
    return specs.at(static_cast<std::size_t>(t));
}

// The base names of a generation's search table and text index.
constexpr const char* kSearchBase = "ptype_search";
constexpr const char* kTextBase = "ptype_text";
constexpr const char* kChunkBase = "ptype_chunk";

// Stamps become part of table names, and dropStatements recognises names by their digits alone. A
// negative stamp would give a table that no clean-up finds. Zero is accepted.
qint64 validStamp(qint64 stamp)
{
    if (stamp < 0)
        throw DatabaseError(QStringLiteral("商品数据的时间戳有误"));
    return stamp;
}

// Turns Qt's false return into an exception, which is what makes runAll stop at the first failing
// statement and roll back.
void execOrThrow(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        throw DatabaseError(QStringLiteral("本地数据库操作失败：") + q.lastError().text());
}

// Runs the statements in one transaction: all or nothing.
void runAll(QSqlDatabase& db, const QStringList& statements)
{
    // SQLite does not nest transactions, so the caller must not have one open on this connection.
    if (!db.transaction())
        throw DatabaseError(QStringLiteral("本地数据库操作失败：") + db.lastError().text());
    try {
        // The query lives inside the try block, so it is gone before the commit or rollback and
        // leaves no open statement in the way.
        QSqlQuery q(db);
        for (const QString& sql : statements)
            execOrThrow(q, sql);
    } catch (...) {
        // SQLite's CREATE and DROP are transactional too, so this also takes back tables and
        // indexes made earlier in the batch.
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        // The text is fetched before the rollback, which can replace the connection's last error.
        // The rollback is needed because a commit that failed, for example on a busy file, can
        // leave the transaction open.
        const QString text = db.lastError().text();
        db.rollback();
        throw DatabaseError(QStringLiteral("本地数据库操作失败：") + text);
    }
}

} // namespace

// The configuration keeps a stamp per table, so the tables of one generation need not share a
// number; go through this method and do not reuse one table's stamp for another.
qint64 GoodsGeneration::stampOf(GoodsTable t) const
{
    switch (t) {
    case GoodsTable::Ptype: return config.ptypeTableTimestamp;
    case GoodsTable::PtypePrice: return config.ptypePriceTableTimestamp;
    case GoodsTable::OtypePrice: return config.otypePriceTableTimestamp;
    case GoodsTable::PtypeLimit: return config.ptypeLimitTableTimestamp;
    case GoodsTable::Stock: return config.stockTableTimestamp;
    case GoodsTable::Sku: return config.skuTableTimestamp;
    case GoodsTable::Unit: return config.unitTableTimestamp;
    case GoodsTable::ComboDetail: return config.comboDetailTableTimestamp;
    case GoodsTable::FullBarcode: return config.fullBarcodeTableTimestamp;
    case GoodsTable::Xcode: return config.xcodeTableTimestamp;
    }
    return 0;
}

QString GoodsGeneration::table(GoodsTable t) const { return PtypeDbManager::getTimeSpanTableName(t, stampOf(t)); }

QString PtypeDbManager::baseName(GoodsTable t) { return QString::fromLatin1(specOf(t).base); }

// Unit with stamp 42 gives "ptype_unit_42". The name is returned bare; the statements quote it
// where they use it as an identifier. A negative stamp throws.
QString PtypeDbManager::getTimeSpanTableName(GoodsTable t, qint64 stamp)
{
    return baseName(t) + QLatin1Char('_') + QString::number(validStamp(stamp));
}

// The names come in the order of the table's index list, which indexStatements relies on to pair
// them with their columns. Ptype with stamp 42 gives "idx_barcode_ptype_42".
QStringList PtypeDbManager::indexNames(GoodsTable t, qint64 stamp)
{
    const QString table = getTimeSpanTableName(t, stamp);
    QStringList names;
    for (const IndexSpec& index : specOf(t).indexes)
        names << QString::fromLatin1(index.name) + QLatin1Char('_') + table;
    return names;
}

// Puts id and profile_id in front of the columns from the definition. Without indexes the table
// loads faster, as SQLite need not update them row by row; indexStatements can add them
// afterwards.
QStringList PtypeDbManager::tableStatements(GoodsTable t, qint64 stamp, bool withIndexes)
{
    const TableSpec& spec = specOf(t);
    const QString table = getTimeSpanTableName(t, stamp);
    const QString columns = spec.columns ? QString::fromLatin1(spec.columns) : skuColumns();
    QStringList statements{QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id TEXT PRIMARY KEY, profile_id TEXT, %2)")
                               .arg(DatabaseHelper::quoteIdentifier(table), columns)};
    if (withIndexes)
        statements << indexStatements(t, stamp);
    return statements;
}

// The table must exist when these run. Indexes already there are left as they are, so the
// statements can also run on a table created with its indexes.
QStringList PtypeDbManager::indexStatements(GoodsTable t, qint64 stamp)
{
    const TableSpec& spec = specOf(t);
    const QString table = getTimeSpanTableName(t, stamp);
    const QStringList names = indexNames(t, stamp);
    QStringList statements;
    for (std::size_t i = 0; i < spec.indexes.size(); ++i)
        statements << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                          .arg(DatabaseHelper::quoteIdentifier(names.at(static_cast<qsizetype>(i))),
                               DatabaseHelper::quoteIdentifier(table), QString::fromLatin1(spec.indexes[i].columns));
    return statements;
}

QString PtypeDbManager::searchTableName(qint64 stamp)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(kSearchBase)).arg(validStamp(stamp));
}

QString PtypeDbManager::textIndexName(qint64 stamp)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(kTextBase)).arg(validStamp(stamp));
}

QString PtypeDbManager::chunkTableName(qint64 stamp)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(kChunkBase)).arg(validStamp(stamp));
}

// The statements must run in this order, after the ptype and full barcode tables exist. With fill,
// the rows are copied before the triggers are made, so the copy does not fire them row by row. The
// fill expects empty search tables: a rowid inserted a second time is a conflict, and runAll then
// undoes the batch.
QStringList PtypeDbManager::searchIndexStatements(qint64 stamp, bool fill)
{
    const QString search = DatabaseHelper::quoteIdentifier(searchTableName(stamp));
    const QString text = DatabaseHelper::quoteIdentifier(textIndexName(stamp));
    const QString chunk = DatabaseHelper::quoteIdentifier(chunkTableName(stamp));
    const QString ptype = DatabaseHelper::quoteIdentifier(getTimeSpanTableName(GoodsTable::Ptype, stamp));
    const QString barcodes = DatabaseHelper::quoteIdentifier(getTimeSpanTableName(GoodsTable::FullBarcode, stamp));
    // What a text search looks through, per goods item: its names and codes
    // in one text, its goods barcode and every full barcode in another,
    // joined by a character no one types (a match across a join is only a
    // candidate: the search tests the columns themselves again).
    const auto names = [](const QString& p) {
        // In SQL, joining with NULL gives NULL, so without IFNULL one missing name would blank the
        // whole text.
        return QStringLiteral("IFNULL(%1.fullname, '') || char(31) || IFNULL(%1.usercode, '') || char(31) || "
                              "IFNULL(%1.namepy, '')")
            .arg(p);
    };
    // Every full barcode brings its own char(31) in front, hence the empty separator: goods
    // barcode 690 with full barcodes 691 and 692 gives the three numbers with one char(31) between
    // neighbours. Over no rows group_concat gives NULL, which the outer IFNULL turns into empty
    // text.
    const QString codesOfGoods = QStringLiteral(
        "IFNULL(%1.barcode, '') || IFNULL((SELECT group_concat(char(31) || IFNULL(b.fullbarcode, ''), '') FROM %2 AS b "
        "WHERE b.ptype_id = %1.id), '')");
    // The rowid ties everything together: a goods item has the same rowid in its ptype table, in
    // the search table and in the text index.
    QStringList statements;
    statements << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (names TEXT, codes TEXT)").arg(search);
    if (fill)
        statements << QStringLiteral("INSERT INTO %1 (rowid, names, codes) SELECT p.rowid, %2, %3 FROM %4 AS p")
                          .arg(search, names(QStringLiteral("p")), codesOfGoods.arg(QStringLiteral("p"), barcodes), ptype);
    // Trigrams find any text of three or more characters, also within words
    // and in Chinese; shorter texts hold no trigram and are looked for in
    // the texts themselves (below).
    statements << QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(names, codes, content='%2', "
                                 "tokenize='trigram')")
                      .arg(text, searchTableName(stamp));
    // The text index reads its texts from the search table and keeps no copy of them, and it does
    // not notice rows already there. The rebuild command makes it index them all at once.
    if (fill)
        statements << QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(text);
    // The texts of kSearchChunk goods in a row: a text too short for
    // trigrams is looked for there first, a long table scan made short.
    statements << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (names TEXT, codes TEXT)").arg(chunk);
    // Whole-number division groups the rows: if kSearchChunk were 100, rowids 200 to 299 would
    // form chunk 2. char(30) parts one goods item from the next, while char(31) parts the texts
    // within one. The first arg call fills %1, leaving %2 and %3 for the two uses below.
    const QString chunkOf = QStringLiteral("SELECT %2 / %1, group_concat(names, char(30)), group_concat(codes, char(30)) FROM %3")
                                .arg(kSearchChunk);
    if (fill)
        statements << QStringLiteral("INSERT INTO %1 (rowid, names, codes) %2 GROUP BY rowid / %3")
                          .arg(chunk, chunkOf.arg(QStringLiteral("rowid"), search))
                          .arg(kSearchChunk);
    // Goods and barcodes added later (goods made at the till) keep all three
    // up to date.
    const QString chunkOfNew = QStringLiteral("INSERT OR REPLACE INTO %1 (rowid, names, codes) %2 WHERE rowid BETWEEN "
                                              "(new.rowid / %3) * %3 AND (new.rowid / %3) * %3 + %4; ")
                                   .arg(chunk, chunkOf.arg(QStringLiteral("new.rowid"), search))
                                   .arg(kSearchChunk)
                                   .arg(kSearchChunk - 1);
    // Trigger names are also shared by the whole database, so each starts with its table's name,
    // as in "ptype_search_42_ai".
    const auto trigger = [](const QString& table, const QString& name) {
        return DatabaseHelper::quoteIdentifier(table + QLatin1Char('_') + name);
    };
    // A new search row enters the text index, then its whole chunk is joined again. With a chunk
    // size of 100, rowid 250 gives the range 200 to 299 and replaces chunk 2. The new row is
    // already in the table by then, because the trigger runs after the insert.
    statements << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 BEGIN "
                                 "INSERT INTO %3 (rowid, names, codes) VALUES (new.rowid, new.names, new.codes); %4END")
                      .arg(trigger(searchTableName(stamp), QStringLiteral("ai")), search, text, chunkOfNew);
    // The index cannot look up what a row held before, so it must be given the exact old texts to
    // remove them. Without that step, or with other texts, the old trigrams would go on pointing
    // at the row.
    statements << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE ON %2 BEGIN "
                                 "INSERT INTO %3 (%3, rowid, names, codes) VALUES ('delete', old.rowid, old.names, old.codes); "
                                 "INSERT INTO %3 (rowid, names, codes) VALUES (new.rowid, new.names, new.codes); %4END")
                      .arg(trigger(searchTableName(stamp), QStringLiteral("au")), search, text, chunkOfNew);
    // A new goods item gets its search row here, and that insert fires the trigger above for the
    // index and the chunk. The subquery also picks up barcodes that were stored before their goods
    // item.
    statements << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 BEGIN "
                                 "INSERT INTO %3 (rowid, names, codes) VALUES (new.rowid, %4, %5); END")
                      .arg(trigger(getTimeSpanTableName(GoodsTable::Ptype, stamp), QStringLiteral("search")), ptype,
                           search, names(QStringLiteral("new")), codesOfGoods.arg(QStringLiteral("new"), barcodes));
    // Appends the barcode in the form the fill uses, and the update passes it on to the index and
    // chunk. If the goods item is not there yet, the inner SELECT gives NULL and no row matches;
    // the goods trigger collects the barcode later. Goods and barcodes may thus arrive in either
    // order.
    statements << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 BEGIN "
                                 "UPDATE %3 SET codes = codes || char(31) || IFNULL(new.fullbarcode, '') "
                                 "WHERE rowid = (SELECT rowid FROM %4 WHERE id = new.ptype_id); END")
                      .arg(trigger(getTimeSpanTableName(GoodsTable::FullBarcode, stamp), QStringLiteral("search")),
                           barcodes, search, ptype);
    return statements;
}

// SQLite lists a virtual table under type 'table' as well, so one query covers all three names. It
// shows that the tables exist, not that they have been filled.
bool PtypeDbManager::hasSearchIndex(QSqlDatabase db, qint64 stamp)
{
    BoundSql sql;
    sql.add(QStringLiteral("SELECT COUNT(*) AS n FROM sqlite_master WHERE type = 'table' AND name IN ("))
        .bindList({searchTableName(stamp), textIndexName(stamp), chunkTableName(stamp)})
        .add(QStringLiteral(")"));
    const auto rows = selectJsonRows(db, sql);
    return !rows.empty() && rows.front().value("n", 0) == 3;
}

void PtypeDbManager::createTable(QSqlDatabase& db, GoodsTable t, qint64 stamp, bool withIndexes)
{
    runAll(db, tableStatements(t, stamp, withIndexes));
}

// The goods tables come first because the triggers are attached to them. Nothing is filled, as
// there are no rows yet: those inserted later reach the search tables through the triggers.
void PtypeDbManager::createGeneration(QSqlDatabase& db, qint64 stamp)
{
    QStringList statements;
    for (GoodsTable t : kGoodsTables)
        statements << tableStatements(t, stamp, true);
    statements << searchIndexStatements(stamp, false);
    runAll(db, statements);
}

// Meant for tables that already exist and hold their rows; a missing one fails the batch and
// undoes all of it.
void PtypeDbManager::finishGeneration(QSqlDatabase& db, qint64 stamp)
{
    QStringList statements;
    // Indexes come before the search fill, which looks up the barcodes of each goods item by
    // ptype_id. Without the index, each item would cost a scan of the whole barcode table.
    for (GoodsTable t : kGoodsTables)
        statements << indexStatements(t, stamp);
    statements << searchIndexStatements(stamp, true);
    runAll(db, statements);
}

void PtypeDbManager::insert(QSqlDatabase& db, GoodsTable t, const QList<QVariantMap>& rows, qint64 stamp)
{
    DatabaseHelper::batchInsert(db, getTimeSpanTableName(t, stamp), rows);
}

void PtypeDbManager::insert(GoodsTable t, const QList<QVariantMap>& rows, qint64 stamp)
{
    // Returns before the generation's database is asked for, so an empty list opens nothing.
    if (rows.isEmpty())
        return;
    QSqlDatabase db = DatabaseHelper::instance().goodsDatabase(stamp);
    DatabaseHelper::batchInsert(db, getTimeSpanTableName(t, stamp), rows);
}

// Runs nothing itself: it picks the names to drop out of a list. With keepStamp 42,
// "ptype_unit_41" is dropped and "ptype_unit_42" stays. A negative keepStamp equals no captured
// number, so every generation in the list goes.
QStringList PtypeDbManager::dropStatements(const QStringList& tableNames, qint64 keepStamp)
{
    QStringList bases;
    for (GoodsTable t : kGoodsTables)
        bases << baseName(t);
    // The search table and text index of a generation go with it (the index
    // takes its own tables along).
    bases << QLatin1String(kSearchBase) << QLatin1String(kTextBase) << QLatin1String(kChunkBase);
    // The anchors make the whole name count. "ptype_text_41" matches, but the index's own
    // "ptype_text_41_data" does not, and neither does a stamp with a leading zero, which
    // getTimeSpanTableName never produces.
    static const QRegularExpression generationName(QStringLiteral("^(%1)_(0|[1-9][0-9]*)$").arg(bases.join(QLatin1Char('|'))));
    const QString keep = QString::number(keepStamp);
    QStringList drops;
    for (const QString& name : tableNames) {
        const QRegularExpressionMatch m = generationName.match(name);
        if (m.hasMatch() && m.captured(2) != keep)
            drops << QStringLiteral("DROP TABLE IF EXISTS ") + DatabaseHelper::quoteIdentifier(name);
    }
    return drops;
}

void PtypeDbManager::dropPtypeTables(QSqlDatabase& db, qint64 keepStamp)
{
    QSqlQuery q(db);
    execOrThrow(q, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    // Names are collected and the query closed before anything is dropped, because SQLite refuses
    // to drop a table while a SELECT on the same connection is still open.
    q.finish();
    const QStringList drops = dropStatements(names, keepStamp);
    if (!drops.isEmpty())
        runAll(db, drops);
}

// Works on the connection from database(), whereas inserting by stamp uses goodsDatabase(stamp).
void PtypeDbManager::dropPtypeTables(qint64 keepStamp)
{
    QSqlDatabase db = DatabaseHelper::instance().database();
    dropPtypeTables(db, keepStamp);
}

// Gives nothing when the configuration records no goods data, so callers must test the result. The
// ptype table's stamp alone chooses the database; the name of each table in it then comes from
// that table's own stamp.
std::optional<GoodsGeneration> PtypeDbManager::currentGeneration()
{
    DatabaseConfig config = DatabaseConfig::load();
    if (!config.hasPtypeData)
        return std::nullopt;
    return GoodsGeneration{DatabaseHelper::instance().goodsDatabase(config.ptypeTableTimestamp), config};
}

} // namespace localdb
