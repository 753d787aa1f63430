// The download reads a page's rows straight from the reply into the table.
// What it stores must be exactly what the row records store (read by their
// fromMap, written by their writer): the same values of the same SQL types,
// the same defaults for missing and null values, unknown keys ignored; and a
// row a record cannot read fails the page in both. The envelope and the page
// head follow the request entry's and the page's rules.
#include "LocalDbFixture.h"

#include "localdb/GoodsPageReader.h"
#include "localdb/GoodsRows.h"
#include "localdb/LocalSql.h"
#include "localdb/PtypeDbManager.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

using core::Json;
using localdb::GoodsPageReader;
using localdb::GoodsTable;
using localdb::PtypeDbManager;

namespace {

// Both stamps live in the one profile database. getTimeSpanTableName() builds a table name from
// the table and the stamp, so each goods table exists twice, and the two copies can be filled by
// different paths and then compared.
constexpr qint64 kByRecords = 10;
constexpr qint64 kByReader = 20;

// The rows of a table through its record and writer, as the stock refresh
// and the goods creation store them.
using RecordRows = std::function<QList<QVariantMap>(const Json& list)>;

// R is deduced from the member function pointer, so a table's entry names just its writer. PriceDO
// serves two tables this way: the same fromMap, but a different writer for each.
template <class R>
RecordRows throughRecord(Json (R::*writer)() const)
{
    // The writer is captured by value because the returned function outlives this call. An
    // exception from fromMap leaves the lambda before toRows runs, which the failing-row test
    // relies on to catch the record's error.
    return [writer](const Json& list) {
        std::vector<R> records;
        for (const Json& row : list)
            records.push_back(R::fromMap(row));
        return localdb::toRows(records, writer);
    };
}

// Ties a goods table to its record path and to the JSON text that feeds both paths. The text stays
// unparsed here and each test parses it when needed.
struct TableCase {
    GoodsTable table;
    RecordRows records;
    // Rows every record reads: values of each JSON kind, missing and null
    // values, keys no record knows (with lists and objects under them),
    // texts with escapes and characters beyond the basic plane.
    const char* rows;
};

// One entry per table, as the failing-row test also looks entries up by table. The last Ptype row
// holds numbers at the edges: 9223372036854775807 is the largest signed 64-bit integer,
// 18446744073709551615 the largest unsigned one, and 9007199254740993 is 2^53 + 1, which a double
// cannot hold exactly. Both paths must store the same result for them.
const TableCase kTables[] = {
    {GoodsTable::Ptype, throughRecord(&localdb::PtypeDO::toJson), R"([
        {"id":"p1","profileId":"100001","typeid":"00101","partypeid":"001","usercode":"KL01","fullname":"可口\"可乐\"\n 500ml 😀",
         "shortname":null,"namepy":"kkkl","classed":false,"standard":"","ptypeType":"x","costMode":1,"pcategory":0,"taxRate":13,
         "costPrice":1.25,"ktypeLimit":true,"snenabled":2,"propenabled":true,"batchenabled":false,"protectDays":365,
         "protectDaysUnit":1,"weight":0.5,"weightUnit":1,"skuPrice":1,"barcode":"6901","picUrl":"http://x/y.png",
         "extra":{"deep":[1,2,{"a":null}]},"more":[{"x":1}]},
        {"id":"C1","classed":true,"fullname":"饮料类","partypeid":"00000"},
        {"usercode":"","picUrl":null,"taxRate":0.0,"weight":3.0,"costPrice":-0.1,"pcategory":2,"snenabled":null},
        {"id":"p4","taxRate":18446744073709551615,"weight":9007199254740993,"costMode":9223372036854775807}])"},
    {GoodsTable::PtypePrice, throughRecord(&localdb::PriceDO::toPtypePriceJson), R"([
        {"id":"r1","ptypeId":"p1","skuId":"0","unitId":"u1","retailPrice":3.5,"salePrice":2,"saleOtypeVipPrice":null,"xtypeId":"s1"},
        {"id":"r2","ptypeId":"p1","unitId":"u2","retailPrice":30},
        {"id":"r3"}])"},
    {GoodsTable::OtypePrice, throughRecord(&localdb::PriceDO::toOtypePriceJson), R"([
        {"id":"o1","ptypeId":"p1","skuId":"0","unitId":"u1","xtypeId":"s1","salePrice":2.5,"saleOtypeVipPrice":2.2,"retailPrice":9},
        {"id":"o2","ptypeId":"p1","unitId":"u2","salePrice":0},
        {"id":"o3","xtypeId":null}])"},
    {GoodsTable::PtypeLimit, throughRecord(&localdb::PtypeLimitDO::toJson), R"([
        {"id":"l1","profileId":"1","ptypeId":"p1","etypeId":"e1"},{"id":"l2"}])"},
    {GoodsTable::Stock, throughRecord(&localdb::StockDO::toJson), R"([
        {"id":"t1","ptypeId":"p1","skuId":"k1","ktypeId":"w1","qty":10},
        {"id":"t2","ptypeId":"p1","skuId":"k2","ktypeId":"w1","qty":-2.75},{"id":"t3","qty":null}])"},
    {GoodsTable::Sku, throughRecord(&localdb::SkuDO::toJson), R"([
        {"id":"k1","ptypeId":"p1","propId1":"9","propName1":"颜色","propvalueId1":"91","propvalueName1":"红",
         "propId6":"96","propvalueName6":"XL","picUrl":"","propNames":"颜色","propvalueNames":"红:XL"},
        {"id":"k2","propName3":null,"propvalueId2":"7"}])"},
    {GoodsTable::Unit, throughRecord(&localdb::UnitDO::toJson), R"([
        {"id":"u1","ptypeId":"p1","unitCode":1,"unitName":"瓶","unitRate":1,"ptypeWeight":0.5},
        {"id":"u2","ptypeId":"p1","unitCode":2,"unitName":"箱","unitRate":12.0},{"id":"u3","unitCode":null}])"},
    {GoodsTable::ComboDetail, throughRecord(&localdb::ComboDetailDO::toJson), R"([
        {"id":"d1","comboId":"p4","ptypeId":"p1","skuId":"k1","unitId":"u1","qty":2,"price":2.5,"total":5,"gifted":false,"scale":33.33},
        {"id":"d2","comboId":"p4","gifted":true}])"},
    {GoodsTable::FullBarcode, throughRecord(&localdb::FullBarcodeDO::toJson), R"([
        {"id":"b1","ptypeId":"p1","skuId":"k1","unitId":"u1","fullbarcode":"6901","defaulted":1},{"id":"b2","fullbarcode":null}])"},
    {GoodsTable::Xcode, throughRecord(&localdb::XcodeDO::toJson), R"([
        {"id":"x1","ptypeId":"p1","skuId":"k1","unitId":"u1","xcode":"TS-RED","defaulted":0,"infoType":3},{"id":"x2"}])"},
};

// A page reply around rows, the envelope's keys in the order given.
QByteArray pageReply(const Json& rows, const char* head = R"("pageNum":1,"pages":1,"hasNextPage":false)")
{
    // The code comes after data, so the reader meets the rows before it can know whether the
    // request succeeded. The first literal opens the data object and the last one closes it, so
    // head must be a list of members without a trailing comma.
    return QByteArray(R"({"data":{)") + head + R"(,"list":)" + QByteArray::fromStdString(rows.dump()) +
        R"(},"code":200,"message":"成功"})";
}

// Gives each test an empty pair of tables per goods table, one for the records and one for the
// reader, on a single connection. The helpers read(), clear() and count() work on the reader's
// tables only, while stored() takes the stamp and so can show either side.
class GoodsPageReaderTest : public LocalDbTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the database is asked for, and the tables must exist
        // before a reader is pointed at one.
        LocalDbTest::SetUp();
        db_ = localdb::DatabaseHelper::instance().database();
        for (GoodsTable t : localdb::kGoodsTables) {
            PtypeDbManager::createTable(db_, t, kByRecords);
            PtypeDbManager::createTable(db_, t, kByReader, false);
        }
        // The raw handle belongs to the connection behind db_. It is borrowed, so nothing here
        // closes it, and it may be used only while that connection stays open.
        handle_ = localdb::sqliteHandleOf(db_);
        ASSERT_NE(handle_, nullptr);
    }
    void TearDown() override
    {
        // Drops this fixture's reference to the connection before the base class tears down, since
        // Qt expects no QSqlDatabase copy to be in use when a connection is removed.
        db_ = QSqlDatabase();
        LocalDbTest::TearDown();
    }

    // A new reader is built for each page, so nothing from one reply can carry over into the next.
    // The rows always go to the kByReader table of t.
    backend::Result<localdb::DownloadPageHead> read(GoodsTable t, const QByteArray& body)
    {
        GoodsPageReader reader(handle_, t, PtypeDbManager::getTimeSpanTableName(t, kByReader));
        return reader.read(body);
    }

    // Every row of a table with each value's SQL type, in key order.
    std::vector<std::string> stored(GoodsTable t, qint64 stamp)
    {
        QSqlQuery q(db_);
        // Without the ORDER BY, SQLite promises no row order, and the two lists could differ
        // although their rows are equal.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY id").arg(PtypeDbManager::getTimeSpanTableName(t, stamp))));
        std::vector<std::string> rows;
        while (q.next()) {
            Json row = Json::object();
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i) {
                const QVariant v = q.value(i);
                // The type name is kept beside the text because the text alone hides differences:
                // an integer 3 and a real 3.0 both print as "3". A null is written as "NULL", so
                // it differs from an empty string, which prints as nothing.
                row[r.fieldName(i).toStdString()] = {QMetaType(v.typeId()).name() ? QMetaType(v.typeId()).name() : "null",
                                                      v.isNull() ? "NULL" : v.toString().toStdString()};
            }
            // Rows are kept as text so that a failed comparison prints the columns that differ.
            rows.push_back(row.dump());
        }
        return rows;
    }

    // Cases reuse ids such as "ok" and "a", so the table is emptied between them. That way no case
    // depends on what an earlier page, read or failed, left behind.
    void clear(GoodsTable t)
    {
        EXPECT_TRUE(QSqlQuery(db_).exec(QStringLiteral("DELETE FROM \"%1\"").arg(PtypeDbManager::getTimeSpanTableName(t, kByReader))));
    }

    // Returns -1 when the query gives no row, a value no case expects, so a failed count cannot
    // pass for an empty table.
    long long count(GoodsTable t)
    {
        QSqlQuery q(db_);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(PtypeDbManager::getTimeSpanTableName(t, kByReader))));
        return q.next() ? q.value(0).toLongLong() : -1;
    }

    QSqlDatabase db_;
    // Set in SetUp from db_ and handed to each reader.
    sqlite3* handle_ = nullptr;
};

} // namespace

TEST_F(GoodsPageReaderTest, StoresEveryTableAsItsRecordsDo)
{
    for (const TableCase& c : kTables) {
        SCOPED_TRACE(PtypeDbManager::baseName(c.table).toStdString());
        // Both paths start from this one parsed value. The records take it directly, while the
        // reader gets the text that dump() writes from it, not the literal in kTables.
        const Json rows = Json::parse(c.rows);
        PtypeDbManager::insert(db_, c.table, c.records(rows), kByRecords);
        const auto head = read(c.table, pageReply(rows));
        ASSERT_TRUE(head.ok()) << head.error().message.toStdString();
        EXPECT_EQ(stored(c.table, kByReader), stored(c.table, kByRecords));
        // Two empty tables would also compare equal, so the row count is checked against the
        // input, for example 4 for Ptype.
        EXPECT_EQ(stored(c.table, kByReader).size(), rows.size());
    }
}

// A value a record cannot read fails the page: the record's reader fails
// too, on the same key.
TEST_F(GoodsPageReaderTest, ARowTheRecordCannotReadFailsThePage)
{
    // The costMode cases mark the border of what an integer accepts: 1.0 fails although it is
    // whole, and 9223372036854775808 is one more than the largest value that kTables stores. The
    // Sku case gives just "propName", a prefix that matches whichever number the message puts
    // after it.
    const struct {
        GoodsTable table;
        const char* row;
        const char* key; // named by both
    } cases[] = {
        {GoodsTable::Ptype, R"({"id":7})", "id"},
        {GoodsTable::Ptype, R"({"id":"p","classed":1})", "classed"},
        {GoodsTable::Ptype, R"({"id":"p","costMode":1.5})", "costMode"},
        {GoodsTable::Ptype, R"({"id":"p","costMode":1.0})", "costMode"},
        {GoodsTable::Ptype, R"({"id":"p","costMode":"1"})", "costMode"},
        {GoodsTable::Ptype, R"({"id":"p","costMode":9223372036854775808})", "costMode"},
        {GoodsTable::Ptype, R"({"id":"p","taxRate":"13"})", "taxRate"},
        {GoodsTable::Ptype, R"({"id":"p","fullname":["可乐"]})", "fullname"},
        {GoodsTable::Ptype, R"({"id":"p","picUrl":{"url":"x"}})", "picUrl"},
        {GoodsTable::PtypePrice, R"({"id":"r","salePrice":"2"})", "salePrice"},  // read, though not stored
        {GoodsTable::OtypePrice, R"({"id":"o","retailPrice":true})", "retailPrice"}, // read, though not stored
        {GoodsTable::Sku, R"({"id":"k","propName4":4})", "propName"},
        {GoodsTable::Unit, R"({"id":"u","unitCode":true})", "unitCode"},
        {GoodsTable::ComboDetail, R"({"id":"d","gifted":"false"})", "gifted"},
        {GoodsTable::Xcode, R"({"id":"x","infoType":false})", "infoType"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // The row is wrapped in a list because the record path loops over a list.
        const Json rows = Json::array({Json::parse(c.row)});
        // A table used in cases needs an entry in kTables, as the iterator is dereferenced
        // directly.
        const TableCase& t = *std::find_if(std::begin(kTables), std::end(kTables), [&](const TableCase& k) { return k.table == c.table; });
        // Stays empty when nothing is thrown, so the find() below then returns npos and the case
        // fails.
        std::string recordError;
        try {
            t.records(rows);
        } catch (const core::JsonReadError& e) {
            recordError = e.what();
        }
        EXPECT_NE(recordError.find(c.key), std::string::npos) << recordError;
        clear(c.table);
        // A readable row goes first, so the failure comes from the second row, after the reader
        // has already worked through one.
        const auto head = read(c.table, pageReply(Json::array({Json::parse(R"({"id":"ok"})"), rows[0]})));
        ASSERT_FALSE(head.ok());
        EXPECT_EQ(head.error().kind, backend::RequestError::Kind::Format);
        EXPECT_TRUE(head.error().message.contains(QLatin1String(c.key))) << head.error().message.toStdString();
    }
    // A row that is no object, and a list that is no list.
    EXPECT_FALSE(read(GoodsTable::Unit, pageReply(Json::parse(R"([{"id":"u"}, "u2"])"))).ok());
    EXPECT_FALSE(read(GoodsTable::Unit, QByteArray(R"({"code":200,"data":{"pageNum":1,"list":{"id":"u"}}})")).ok());
}

TEST_F(GoodsPageReaderTest, TheEnvelopeAndThePageHeadFollowTheirRules)
{
    using Kind = backend::RequestError::Kind;
    // In "keys nobody reads" the list under x must not be taken for the page's rows, so exactly
    // one row is stored. The refusals expect Other, as does a reply with no code, while wrong
    // types, missing data and broken JSON expect Format.
    const struct {
        const char* name;
        const char* body;
        std::optional<Kind> failure; // none: the page is read
        // Compared only for pages that are read; for failures the 0 is just a filler.
        long long rows;
    } cases[] = {
        {"code after the rows", R"({"data":{"pageNum":2,"pages":3,"hasNextPage":true,"list":[{"id":"a"}]},"code":200})", {}, 1},
        {"code as text", R"({"code":"200","message":null,"data":{"pageNum":1,"pages":1,"list":[]}})", {}, 0},
        {"list missing", R"({"code":200,"data":{"pageNum":1,"pages":1}})", {}, 0},
        {"list null", R"({"code":200,"data":{"pageNum":1,"pages":1,"list":null}})", {}, 0},
        {"keys nobody reads", R"({"extra":[[[{}]]],"code":200,"data":{"x":{"list":[1]},"list":[{"id":"a","y":[{"z":[]}]}]}})", {}, 1},
        {"refused after the rows", R"({"data":{"list":[{"id":"a"}]},"code":500,"message":"查询失败"})", Kind::Other, 0},
        {"refused without message", R"({"code":401})", Kind::Other, 0},
        {"no code", R"({"data":{"list":[]}})", Kind::Other, 0},
        {"code of the wrong type", R"({"code":true,"data":{"list":[]}})", Kind::Format, 0},
        {"message of the wrong type", R"({"code":200,"message":5,"data":{"list":[]}})", Kind::Format, 0},
        {"data null", R"({"code":200,"data":null})", Kind::Format, 0},
        {"data a list", R"({"code":200,"data":[{"id":"a"}]})", Kind::Format, 0},
        {"data missing", R"({"code":200})", Kind::Format, 0},
        {"head of the wrong type", R"({"code":200,"data":{"pageNum":"1","list":[]}})", Kind::Format, 0},
        {"hasNextPage of the wrong type", R"({"code":200,"data":{"hasNextPage":"true","list":[]}})", Kind::Format, 0},
        {"no JSON", "<html>502</html>", Kind::Format, 0},
        {"cut off", R"({"code":200,"data":{"list":[{"id":"a"},{"id":)", Kind::Format, 0},
        {"not an object", R"([1,2])", Kind::Format, 0},
        {"empty", "", Kind::Format, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear(GoodsTable::Unit);
        const auto head = read(GoodsTable::Unit, QByteArray(c.body));
        // For a failed page only the kind is checked. What it left in the table is not, and the
        // next clear() removes it.
        if (c.failure) {
            ASSERT_FALSE(head.ok());
            EXPECT_EQ(head.error().kind, *c.failure) << head.error().message.toStdString();
            continue;
        }
        ASSERT_TRUE(head.ok()) << head.error().message.toStdString();
        EXPECT_EQ(count(GoodsTable::Unit), c.rows);
    }
    const auto refused = read(GoodsTable::Unit, QByteArray(R"({"code":500,"message":"查询失败","data":null})"));
    ASSERT_FALSE(refused.ok());
    // The server's own message becomes the error's message, and the reply stays attached to the
    // error.
    EXPECT_EQ(refused.error().message, QStringLiteral("查询失败"));
    ASSERT_TRUE(refused.error().reply.has_value());

    // The two numbers differ, so a mix-up of pageNum and pages would show.
    const auto head = read(GoodsTable::Unit, QByteArray(R"({"code":200,"data":{"pageNum":2,"pages":3,"hasNextPage":true,"list":[]}})"));
    ASSERT_TRUE(head.ok());
    EXPECT_EQ(head.value().pageNum, 2);
    EXPECT_EQ(head.value().pages, 3);
    EXPECT_TRUE(head.value().hasNextPage);
    // hasNextPage is left out of this reply and must then read as false.
    const auto last = read(GoodsTable::Unit, QByteArray(R"({"code":200,"data":{"pageNum":3,"pages":3,"list":[]}})"));
    ASSERT_TRUE(last.ok());
    EXPECT_FALSE(last.value().hasNextPage);
}

// A row whose id the table has already fails with the database's message.
TEST_F(GoodsPageReaderTest, ADuplicateIdFailsThePage)
{
    // The table starts empty, so the clash arises within the page: the first row stores u1 and the
    // second one hits it.
    const auto head = read(GoodsTable::Unit, pageReply(Json::parse(R"([{"id":"u1"},{"id":"u1"}])")));
    ASSERT_FALSE(head.ok());
    EXPECT_TRUE(head.error().message.contains(QStringLiteral("本地数据库写入失败"))) << head.error().message.toStdString();
}
