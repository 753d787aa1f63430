/*
 * Checks the tables that hold one generation of goods, from their names to the rows stored in
 * them. One group of tests builds table and index names from a stamp, creates several generations
 * in a single database and compares what is left after the old ones are dropped. The other follows
 * a record from JSON through its reader and writer, and on through toRow and insert into a table
 * that is then read back. The database tests share the fixture's connection, and a generation has
 * to be created before rows go into it.
 */
#include "LocalDbFixture.h"

#include "localdb/GoodsRows.h"
#include "localdb/PtypeDbManager.h"

#include <QSqlQuery>
#include <QSqlRecord>

using core::Json;
using localdb::DatabaseError;
using localdb::GoodsTable;
using localdb::PtypeDbManager;

namespace {

// The filter leaves out SQLite's internal tables and the automatic indexes behind primary keys and
// unique columns, which no script names. The order is SQLite's bytewise one; for these ASCII names
// it agrees with QStringList::sort(), so callers can compare whole lists.
QStringList namesOf(QSqlDatabase db, const char* type)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = '%1' AND name NOT LIKE 'sqlite_%' ORDER BY name")
                           .arg(QLatin1String(type))));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Reads the table's single row into a map from column name to value. An empty table gives an empty
// map, so the caller notices it when it looks for a column.
QVariantMap onlyRow(QSqlDatabase db, const QString& table)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table)));
    QVariantMap row;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i), q.value(i));
    // A second row would mean that an insert wrote more than the one record, or that two cases
    // share a table.
    EXPECT_FALSE(q.next());
    return row;
}

} // namespace

using GoodsTablesTest = LocalDbTest;

TEST(GoodsTableNames, AreTheBaseNameAndTheDecimalStamp)
{
    EXPECT_EQ(PtypeDbManager::getTimeSpanTableName(GoodsTable::Ptype, 1700000000123), QStringLiteral("ptype_1700000000123"));
    EXPECT_EQ(PtypeDbManager::getTimeSpanTableName(GoodsTable::Unit, 7), QStringLiteral("ptype_unit_7"));
    // A negative stamp has no table name and must throw rather than yield one with a minus sign.
    EXPECT_THROW(PtypeDbManager::getTimeSpanTableName(GoodsTable::Unit, -1), DatabaseError);
    // Index names differ per table and stamp even where the columns agree.
    QStringList all;
    // Index names share one namespace within an SQLite database, so two generations can stand side
    // by side only if no name repeats. Two stamps with 13 names each must leave 26 after
    // duplicates are removed; one clash would leave 25.
    for (qint64 stamp : {1, 2})
        for (GoodsTable t : localdb::kGoodsTables)
            all += PtypeDbManager::indexNames(t, stamp);
    all.removeDuplicates();
    EXPECT_EQ(all.size(), 2 * 13);
}

TEST_F(GoodsTablesTest, DroppingOldGenerationsKeepsExactlyTheCurrentTablesAndTheirIndexes)
{
    // Three stamps are set up: 1000 is a whole older generation, 2000 the one to keep, and 1500
    // has just two of its tables.
    QSqlDatabase db = localdb::DatabaseHelper::instance().database();
    PtypeDbManager::createGeneration(db, 1000);
    PtypeDbManager::createGeneration(db, 2000);
    PtypeDbManager::createPtypeTable(db, 1500); // a download that never finished
    PtypeDbManager::createPtypeUnitTable(db, 1500);
    PtypeDbManager::createGeneration(db, 2000); // running the scripts again changes nothing
    QSqlQuery q(db);
    // Near misses that the drop must leave alone: one has no number after the base name, one
    // differs in case, and one has a letter after the stamp. SQLite's LIKE ignores ASCII case by
    // default, so a LIKE pattern alone would also catch PTYPE_1.
    for (const char* other : {R"(CREATE TABLE "ptype_notes" (x))", R"(CREATE TABLE "PTYPE_1" (x))", R"(CREATE TABLE "ptype_unit_2000x" (x))"})
        ASSERT_TRUE(q.exec(QString::fromLatin1(other)));

    PtypeDbManager::dropPtypeTables(db, 2000);

    // The whole set of names is compared, so the database's tables outside the goods generations
    // are listed too. A table added to the database's setup has to be added here, and its indexes
    // below.
    QStringList expectedTables{QStringLiteral("PTYPE_1"), QStringLiteral("ptype_notes"), QStringLiteral("ptype_unit_2000x"),
                               QStringLiteral("login_user"), QStringLiteral("offline_sale_bill"),
                               QStringLiteral("permission_config"), QStringLiteral("payment_in_flight")};
    QStringList expectedIndexes{QStringLiteral("payment_in_flight_open")};
    for (GoodsTable t : localdb::kGoodsTables) {
        expectedTables << PtypeDbManager::getTimeSpanTableName(t, 2000);
        expectedIndexes += PtypeDbManager::indexNames(t, 2000);
    }
    // The search index of the generation: its tables, the text index and the
    // text index's own tables.
    const QString text = PtypeDbManager::textIndexName(2000);
    expectedTables << PtypeDbManager::searchTableName(2000) << text << PtypeDbManager::chunkTableName(2000);
    for (const char* own : {"_config", "_data", "_docsize", "_idx"})
        expectedTables << text + QLatin1String(own);
    expectedTables.sort();
    expectedIndexes.sort();
    EXPECT_EQ(namesOf(db, "table"), expectedTables);
    EXPECT_EQ(namesOf(db, "index"), expectedIndexes);
    // The expected index list comes from indexNames itself, so a changed name would pass the
    // comparison above. These spelled-out names pin the lookup indexes independently.
    for (const char* lookup : {"idx_ptypeId_skuId_unitId_ptype_price_2000", "idx_ptypeId_skuId_unitId_xtypeId_ptype_otype_price_2000",
                               "idx_ptypeId_etypeId_ptype_limit_2000", "idx_skuId_ktypeId_ptype_stock_2000",
                               "idx_ptypeId_ptype_sku_2000", "idx_ptypeId_ptype_unit_2000", "idx_comboId_ptype_combo_detail_2000",
                               "idx_ptypeId_skuId_unitId_ptype_fullbarcode_2000", "idx_ptypeId_skuId_unitId_ptype_xcode_2000"})
        EXPECT_TRUE(expectedIndexes.contains(QString::fromLatin1(lookup))) << lookup;
}

TEST_F(GoodsTablesTest, RecordsBecomeRowsOfTheirTables)
{
    QSqlDatabase db = localdb::DatabaseHelper::instance().database();
    PtypeDbManager::createGeneration(db, 5);
    using localdb::toRow;
    // Each case uses a different table, which is what lets onlyRow expect a single row. In the
    // first one, classed true becomes 1, taxRate 13 lands in tax_rate, the absent picture address
    // is stored as NULL and the absent profile id as "0".
    const struct {
        GoodsTable table;
        Json row; // the record's writer output
        std::map<QString, QVariant> expected;
    } cases[] = {
        {GoodsTable::Ptype,
         localdb::PtypeDO::fromMap(Json::parse(R"({"id":"p1","fullname":"可乐","classed":true,"taxRate":13,"costPrice":1.5})")).toJson(),
         {{"classed", 1}, {"pic_url", QVariant()}, {"tax_rate", 13.0}, {"cost_price", 1.5}, {"fullname", "可乐"}, {"profile_id", "0"}}},
        {GoodsTable::PtypePrice, localdb::PriceDO::fromMap(Json::parse(R"({"id":"r1","ptypeId":"p1"})")).toPtypePriceJson(),
         {{"retail_price", QVariant()}, {"sku_id", "0"}, {"unit_id", "0"}}},
        {GoodsTable::OtypePrice,
         localdb::PriceDO::fromMap(Json::parse(R"({"id":"o1","salePrice":9.9,"xtypeId":"s1"})")).toOtypePriceJson(),
         {{"sale_price", 9.9}, {"sale_otype_vip_price", QVariant()}, {"xtype_id", "s1"}}},
        {GoodsTable::PtypeLimit, localdb::PtypeLimitDO::fromMap(Json::parse(R"({"id":"l1","etypeId":"e1"})")).toJson(),
         {{"etype_id", "e1"}, {"ptype_id", "0"}}},
        {GoodsTable::Stock, localdb::StockDO::fromMap(Json::parse(R"({"id":"s1","qty":2.5})")).toJson(), {{"qty", 2.5}}},
        {GoodsTable::Sku,
         localdb::SkuDO::fromMap(Json::parse(R"({"id":"k1","propvalueName3":"红","propId6":"9","propNames":"颜色"})")).toJson(),
         {{"propvalue_name3", "红"}, {"prop_id6", "9"}, {"prop_id1", "0"}, {"prop_names", "颜色"}}},
        {GoodsTable::Unit, localdb::UnitDO::fromMap(Json::parse(R"({"id":"u1","unitName":"箱","unitRate":12})")).toJson(),
         {{"unit_code", 1}, {"unit_name", "箱"}, {"unit_rate", 12.0}}},
        {GoodsTable::ComboDetail, localdb::ComboDetailDO::fromMap(Json::parse(R"({"id":"c1","comboId":"p9","gifted":true})")).toJson(),
         {{"gifted", 1}, {"combo_id", "p9"}}},
        {GoodsTable::FullBarcode, localdb::FullBarcodeDO::fromMap(Json::parse(R"({"id":"b1","fullbarcode":"690","defaulted":1})")).toJson(),
         {{"fullbarcode", "690"}, {"defaulted", 1}}},
        {GoodsTable::Xcode, localdb::XcodeDO::fromMap(Json::parse(R"({"id":"x1","xcode":"A-1","infoType":2})")).toJson(),
         {{"xcode", "A-1"}, {"info_type", 2}}},
    };
    for (const auto& c : cases) {
        const QString table = PtypeDbManager::getTimeSpanTableName(c.table, 5);
        SCOPED_TRACE(table.toStdString());
        PtypeDbManager::insert(db, c.table, {toRow(c.row)}, 5);
        const QVariantMap row = onlyRow(db, table);
        for (const auto& [column, value] : c.expected) {
            ASSERT_TRUE(row.contains(column)) << column.toStdString();
            // NULL is compared first because a null QVariant turns into an empty string, which
            // would hide the difference between NULL and empty text.
            EXPECT_EQ(row.value(column).isNull(), value.isNull()) << column.toStdString();
            if (!value.isNull()) {
                // Comparing as text keeps the number's storage type out of it: 13 and 13.0 both
                // read "13".
                EXPECT_EQ(row.value(column).toString(), value.toString()) << column.toStdString();
            }
        }
    }
}

TEST(GoodsRows, ReadWithTheirTypesAndDefaults)
{
    // Comparing the dumped text also fixes the order of the keys and the form of the number: a
    // price of 3 is written as 3, not 3.0.
    EXPECT_EQ(localdb::PriceDO::fromMap(Json::parse(R"({"id":"1","retailPrice":3})")).toPtypePriceJson().dump(),
              R"({"id":"1","profileId":"0","skuId":"0","ptypeId":"0","unitId":"0","retailPrice":3})");
    // Without input the ids fall back to "0", while both prices and xtypeId are written as null
    // instead of being left out.
    EXPECT_EQ(localdb::PriceDO().toOtypePriceJson().dump(),
              R"({"id":"0","profileId":"0","skuId":"0","ptypeId":"0","unitId":"0","salePrice":null,"saleOtypeVipPrice":null,"xtypeId":null})");
    EXPECT_EQ(localdb::UnitDO::fromMap(Json::object()).unitCode, 1);

    // Each record has one field of the wrong JSON type: a number for a text id, or text where a
    // boolean or number belongs. Reading must throw, not convert.
    const char* wrongTypes[] = {R"({"id":1})", R"({"classed":"1"})", R"({"pcategory":"2"})", R"({"taxRate":"0.13"})"};
    for (const char* bad : wrongTypes) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(localdb::PtypeDO::fromMap(Json::parse(bad)), core::JsonReadError);
    }
    EXPECT_THROW(localdb::SkuDO::fromMap(Json::parse(R"({"propvalueId4":4})")), core::JsonReadError);

    // One list is given, one is null and the others are absent. Null and absent both read as no
    // list, and both are written back as null.
    const auto all = localdb::PtypeAllInfo::fromMap(Json::parse(R"({"ptypeList":[{"id":"p1"}],"skuList":null})"));
    ASSERT_TRUE(all.ptypeList);
    EXPECT_EQ(all.ptypeList->at(0).id, QStringLiteral("p1"));
    EXPECT_FALSE(all.skuList);
    const Json back = all.toJson();
    EXPECT_TRUE(back["skuList"].is_null());
    EXPECT_TRUE(back["fullBarcodeList"].is_null());
    EXPECT_EQ(back["ptypeList"][0]["id"], "p1");
}
