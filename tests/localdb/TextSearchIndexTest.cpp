// The text search through a generation's search index gives exactly the
// records, in exactly the order and paging, that the plain LIKE search over
// the goods tables gives: one generated catalogue is stored three times (a
// generation without search index, one whose index follows each insert, one
// whose index is built after the last rows as a download builds it) and
// every pattern is searched in all three.
#include "LocalDbFixture.h"

#include "localdb/GoodsRows.h"
#include "localdb/PtypeDbManager.h"
#include "model/item/PtypeListModel.h"
#include "model/page/SmallRequests.h"

#include <QSqlQuery>
#include <random>

using localdb::GoodsGeneration;
using localdb::GoodsTable;
using localdb::PtypeDbManager;

namespace {

constexpr qint64 kPlain = 100;   // no search index: LIKE over the goods tables
constexpr qint64 kFollowed = 200; // index kept up to date row by row
constexpr qint64 kBuilt = 300;    // index built after the last page

const char* const kBrands[] = {"雪碧", "伊利", "蒙牛", "康师傅", "农夫山泉", "Café", "ABC食品", "50%折扣", "a_b店", "反\\斜"};
const char* const kKinds[] = {"纯牛奶", "酸奶", "矿泉水", "红烧牛肉面", "雪饼", "Latte", "可乐", "碧螺春", "牛轧糖", "奶茶"};
const char* const kSizes[] = {"250ml", "500ML", "1L", "12袋装", "", "\"特\"", "100g", "5kg"};

// About 250 goods (every tenth with two SKUs, one to three units, a
// barcode per SKU and unit), goods classes and combos, as row maps of the
// ten tables.
std::map<GoodsTable, QList<QVariantMap>> catalogue()
{
    std::map<GoodsTable, QList<QVariantMap>> rows;
    std::mt19937 rnd(42);
    long long next = 1;
    const auto id = [&next] { return QString::number(next++); };
    for (const char* cls : {"001", "002"})
        rows[GoodsTable::Ptype] << QVariantMap{{"id", QStringLiteral("C") + cls}, {"profile_id", "1"}, {"typeid", cls},
                                               {"partypeid", "00000"}, {"fullname", QStringLiteral("牛奶类%1").arg(cls)},
                                               {"usercode", "KL-CLASS"}, {"classed", 1}, {"pcategory", 0}};
    for (int i = 0; i < 250; ++i) {
        const QString p = QStringLiteral("p%1").arg(i);
        const bool combo = i % 53 == 52;
        const QString name = QString::fromUtf8(kBrands[rnd() % std::size(kBrands)]) + QString::fromUtf8(kKinds[rnd() % std::size(kKinds)])
            + QString::fromUtf8(kSizes[rnd() % std::size(kSizes)]);
        rows[GoodsTable::Ptype] << QVariantMap{
            {"id", p},
            {"profile_id", "1"},
            {"typeid", i % 3 ? "00101" : "002"},
            {"partypeid", "001"},
            {"usercode", QStringLiteral("SP-%1%2").arg(i % 7 ? "a" : "A").arg(i, 5, 10, QLatin1Char('0'))},
            {"fullname", name},
            {"namepy", i % 5 ? QStringLiteral("py%1").arg(i % 40) : QString()},
            {"classed", 0},
            {"pcategory", combo ? 2 : 0},
            {"sku_price", 0},
            {"barcode", combo ? QStringLiteral("TC%1").arg(i) : QString()},
        };
        const int skus = combo ? 1 : (i % 10 == 3 ? 2 : 1);
        const int units = combo ? 1 : 1 + static_cast<int>(rnd() % 3);
        QStringList unitIds;
        for (int u = 0; u < units; ++u) {
            unitIds << id();
            rows[GoodsTable::Unit] << QVariantMap{{"id", unitIds.back()}, {"profile_id", "1"}, {"ptype_id", p},
                                                  {"unit_code", u + 1}, {"unit_name", u ? "箱" : "个"}, {"unit_rate", u ? 12 : 1}};
            rows[GoodsTable::PtypePrice] << QVariantMap{{"id", id()},        {"profile_id", "1"},   {"ptype_id", p},
                                                        {"sku_id", "0"},     {"unit_id", unitIds.back()},
                                                        {"retail_price", 1.5 + i % 50}};
        }
        for (int k = 0; k < skus; ++k) {
            const QString sku = id();
            rows[GoodsTable::Sku] << QVariantMap{{"id", sku}, {"profile_id", "1"}, {"ptype_id", p}};
            rows[GoodsTable::Stock] << QVariantMap{{"id", id()}, {"profile_id", "1"}, {"ptype_id", p}, {"sku_id", sku},
                                                   {"ktype_id", "w1"}, {"qty", i % 9}};
            for (const QString& unit : unitIds) {
                if (rnd() % 8 == 0)
                    continue; // a unit without a barcode
                rows[GoodsTable::FullBarcode] << QVariantMap{
                    {"id", id()},     {"profile_id", "1"}, {"ptype_id", p},
                    {"sku_id", sku},  {"unit_id", unit},
                    {"fullbarcode", QStringLiteral("69%1").arg(static_cast<qlonglong>(rnd() % 100000000000ULL), 11, 10, QLatin1Char('0'))},
                    {"defaulted", 1}};
            }
        }
        if (combo)
            rows[GoodsTable::ComboDetail] << QVariantMap{{"id", id()},    {"profile_id", "1"}, {"combo_id", p}, {"ptype_id", "p1"},
                                                         {"sku_id", "0"}, {"unit_id", "0"},    {"qty", 2}};
        if (i % 4 == 0)
            rows[GoodsTable::PtypeLimit] << QVariantMap{{"id", id()}, {"profile_id", "1"}, {"ptype_id", p}, {"etype_id", "e1"}};
    }
    return rows;
}

class TextSearchIndexTest : public LocalDbTest {
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        db_ = localdb::DatabaseHelper::instance().database();
        const auto rows = catalogue();
        for (GoodsTable t : localdb::kGoodsTables)
            PtypeDbManager::createTable(db_, t, kPlain);
        PtypeDbManager::createGeneration(db_, kFollowed);
        for (GoodsTable t : localdb::kGoodsTables)
            PtypeDbManager::createTable(db_, t, kBuilt, false);
        // The goods after their barcodes in one generation, before them in
        // the others: the index sees both orders.
        for (qint64 stamp : {kPlain, kFollowed, kBuilt}) {
            for (GoodsTable t : {GoodsTable::FullBarcode, GoodsTable::Ptype, GoodsTable::Sku, GoodsTable::Unit,
                                 GoodsTable::PtypePrice, GoodsTable::Stock, GoodsTable::ComboDetail, GoodsTable::PtypeLimit}) {
                const auto it = rows.find(t);
                if (it == rows.end())
                    continue;
                // Pages of 500 rows, as a download stores them.
                for (qsizetype from = 0; from < it->second.size(); from += 500)
                    PtypeDbManager::insert(db_, t, it->second.mid(from, 500), stamp);
            }
        }
        PtypeDbManager::finishGeneration(db_, kBuilt);
    }
    void TearDown() override
    {
        db_ = QSqlDatabase();
        LocalDbTest::TearDown();
    }

    GoodsGeneration generation(qint64 stamp) const
    {
        localdb::DatabaseConfig config;
        config.setPtypeTimestamp(stamp);
        config.hasPtypeData = true;
        return GoodsGeneration{db_, config};
    }

    // The pages of a search (every page, or the first `pages`), each record
    // as its JSON text.
    std::vector<std::string> allPages(qint64 stamp, const model::BillPtypeRequest& request, bool byGoods, int pageSize,
                                      bool isAdmin = true, int pages = 400)
    {
        std::vector<std::string> out;
        const GoodsGeneration g = generation(stamp);
        for (int page = 1; page <= pages; ++page) {
            const auto records = byGoods ? PtypeDbManager::searchPtype(g, isAdmin, page, pageSize, 1, request)
                                         : PtypeDbManager::searchUnitSku(g, isAdmin, page, pageSize, 1, request);
            for (const auto& r : records)
                out.push_back(r.toJson().dump());
            if (static_cast<int>(records.size()) < pageSize)
                break;
        }
        return out;
    }

    QSqlDatabase db_;
};

model::BillPtypeRequest textRequest(const QString& text)
{
    model::BillPtypeRequest r;
    r.filterValue = text;
    r.fullBarCode = false;
    r.otypeId = QStringLiteral("s1");
    r.ktypeId = QStringLiteral("w1");
    return r;
}

} // namespace

TEST_F(TextSearchIndexTest, TheIndexGivesTheRowsAndOrderOfTheLikeSearch)
{
    ASSERT_FALSE(PtypeDbManager::hasSearchIndex(db_, kPlain));
    ASSERT_TRUE(PtypeDbManager::hasSearchIndex(db_, kFollowed));
    ASSERT_TRUE(PtypeDbManager::hasSearchIndex(db_, kBuilt));

    const QString patterns[] = {
        // One and two Chinese characters (which no trigram holds): common,
        // rare, absent, and across the words of a name.
        QStringLiteral("奶"), QStringLiteral("碧"), QStringLiteral("龘"), QStringLiteral("雪碧"), QStringLiteral("牛奶"),
        QStringLiteral("碧雪"), QStringLiteral("师傅"), QStringLiteral("泉纯"),
        // Three and more characters.
        QStringLiteral("纯牛奶"), QStringLiteral("雪碧碧螺春"), QStringLiteral("康师傅红烧"), QStringLiteral("不存在的"),
        // Latin text, in other cases than stored (LIKE folds ASCII only).
        QStringLiteral("latte"), QStringLiteral("LATTE"), QStringLiteral("caf"), QStringLiteral("café"), QStringLiteral("CAFÉ"),
        QStringLiteral("ml"), QStringLiteral("sp-a001"), QStringLiteral("SP-A0001"), QStringLiteral("py3"), QStringLiteral("abc"),
        // Digits: codes and barcodes, short and long, and the combo's code.
        QStringLiteral("07"), QStringLiteral("69"), QStringLiteral("690"), QStringLiteral("00012"), QStringLiteral("TC52"),
        // LIKE's own characters, taken literally.
        QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("\\"), QStringLiteral("50%"), QStringLiteral("%折"),
        QStringLiteral("a_b"), QStringLiteral("反\\斜"), QStringLiteral("\\斜"), QStringLiteral("a%b"),
        // The text index's own syntax and the characters that join a goods'
        // texts in the index.
        QStringLiteral("\"特\""), QStringLiteral("\"特"), QStringLiteral("NEAR(牛奶"), QStringLiteral("ml") + QChar(31) + QStringLiteral("SP"),
        QStringLiteral("ml SP"), QStringLiteral(" "),
    };
    for (const QString& text : patterns) {
        for (bool byGoods : {false, true}) {
            // Every page of 60, and the first pages of 7 (pages that end
            // within a goods item's units).
            for (const auto& [pageSize, pages] : {std::pair{60, 400}, std::pair{7, 3}}) {
                SCOPED_TRACE(text.toStdString() + (byGoods ? " goods" : " units") + " page size " + std::to_string(pageSize));
                const auto request = textRequest(text);
                const auto plain = allPages(kPlain, request, byGoods, pageSize, true, pages);
                EXPECT_EQ(allPages(kFollowed, request, byGoods, pageSize, true, pages), plain);
                EXPECT_EQ(allPages(kBuilt, request, byGoods, pageSize, true, pages), plain);
            }
        }
    }
    // The catalogue is large enough that common texts fill many pages.
    EXPECT_GT(allPages(kPlain, textRequest(QStringLiteral("奶")), false, 50).size(), 120u);
}

TEST_F(TextSearchIndexTest, ClassAndGoodsLimitNarrowTheIndexedSearchAsTheyDoTheLikeSearch)
{
    for (const QString& text : {QStringLiteral("奶"), QStringLiteral("牛奶"), QStringLiteral("纯牛奶"), QStringLiteral("690")}) {
        SCOPED_TRACE(text.toStdString());
        auto request = textRequest(text);
        request.typeId = QStringLiteral("002");
        EXPECT_EQ(allPages(kBuilt, request, false, 9), allPages(kPlain, request, false, 9));
        EXPECT_EQ(allPages(kBuilt, request, true, 9), allPages(kPlain, request, true, 9));
        request.typeId.reset();
        request.etypeId = QStringLiteral("e1");
        EXPECT_EQ(allPages(kBuilt, request, false, 9, false), allPages(kPlain, request, false, 9, false));
        EXPECT_EQ(allPages(kBuilt, request, true, 9, false), allPages(kPlain, request, true, 9, false));
        EXPECT_FALSE(allPages(kPlain, request, false, 9, false).empty());
    }
}

// Goods made at the till after the download are inserted into the current
// generation: the index finds them by name and by each barcode, whichever
// of the two rows comes first.
TEST_F(TextSearchIndexTest, GoodsAddedLaterAreFoundThroughTheIndex)
{
    for (qint64 stamp : {kBuilt, kPlain}) {
        SCOPED_TRACE(stamp);
        PtypeDbManager::insert(db_, GoodsTable::FullBarcode,
                               {QVariantMap{{"id", "nb1"}, {"ptype_id", "new1"}, {"sku_id", "nk1"}, {"unit_id", "nu1"}, {"fullbarcode", "8812345678901"}}},
                               stamp);
        PtypeDbManager::insert(db_, GoodsTable::Ptype,
                               {QVariantMap{{"id", "new1"}, {"fullname", "新品桂花乌龙"}, {"usercode", "NEW-1"}, {"classed", 0}, {"pcategory", 0}}},
                               stamp);
        PtypeDbManager::insert(db_, GoodsTable::Sku, {QVariantMap{{"id", "nk1"}, {"ptype_id", "new1"}}}, stamp);
        PtypeDbManager::insert(db_, GoodsTable::Unit, {QVariantMap{{"id", "nu1"}, {"ptype_id", "new1"}, {"unit_code", 1}}}, stamp);
        PtypeDbManager::insert(db_, GoodsTable::FullBarcode,
                               {QVariantMap{{"id", "nb2"}, {"ptype_id", "new1"}, {"sku_id", "nk1"}, {"unit_id", "nu1"}, {"fullbarcode", "8898765432109"}}},
                               stamp);
        for (const QString& text : {QStringLiteral("桂花乌龙"), QStringLiteral("乌龙"), QStringLiteral("88123"), QStringLiteral("8898765"),
                                    QStringLiteral("new-")}) {
            SCOPED_TRACE(text.toStdString());
            const auto found = allPages(stamp, textRequest(text), false, 40);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_NE(found[0].find("new1"), std::string::npos);
        }
    }
}
