/*
 * Runs the local goods search against the fixture's small data set and pins down which records
 * come back, in which order, and with which prices, barcodes and stock. Most tests build a
 * BillPtypeRequest, pass it with the fixture's generation() to PtypeDbManager, and reduce the
 * records to id strings that compare as whole lists. searchUnitSku answers with one record per
 * goods, SKU and unit, while searchPtype answers with one per goods and nests the unit records
 * inside. The last test drops the fixture's own handles and uses the overloads without a
 * generation, which depend on the profile that is logged in.
 */
#include "GoodsFixture.h"

#include "model/goods/PtypePriceDto.h"
#include "model/goods/UnitsBean.h"
#include "model/item/PtypeListModel.h"
#include "model/page/SmallRequests.h"

using core::Decimal;
using localdb::PtypeDbManager;
using model::BillPtypeRequest;
using model::PtypeListModel;

namespace {

// "goods/sku/unit" of each record, in order.
QStringList keysOf(const std::vector<PtypeListModel>& records)
{
    // Order and repeated records are kept, so comparing the list also catches a wrong order or a
    // doubled row. A missing SKU or unit, or one without an id, becomes "-": the combo p4 has no
    // SKU and reads "p4/-/u4".
    QStringList keys;
    for (const auto& r : records)
        keys << r.id + QLatin1Char('/') + (r.sku && r.sku->id ? *r.sku->id : QStringLiteral("-")) + QLatin1Char('/') +
                    (r.unit && r.unit->id ? *r.unit->id : QStringLiteral("-"));
    return keys;
}

// Each goods id appears once, at the place of its first record. Two unit records of p1 followed by
// one of p4 give {"p1", "p4"}, so tests can check the goods order without caring how many units
// each one has.
QStringList goodsOf(const std::vector<PtypeListModel>& records)
{
    QStringList ids;
    for (const auto& r : records)
        if (!ids.contains(r.id))
            ids << r.id;
    return ids;
}

// An empty argument leaves its field as the request was built instead of storing an empty string,
// which is how the tests ask for "no store" or "no warehouse". The filter is decoded as UTF-8
// because some tests search for Chinese text; the ids are plain ASCII.
BillPtypeRequest request(const char* filter = "", bool scan = false, const char* store = "s1", const char* warehouse = "w1")
{
    BillPtypeRequest r;
    if (*filter)
        r.filterValue = QString::fromUtf8(filter);
    r.fullBarCode = scan;
    if (*store)
        r.otypeId = QString::fromLatin1(store);
    if (*warehouse)
        r.ktypeId = QString::fromLatin1(warehouse);
    return r;
}

} // namespace

using LocalSearch = GoodsTest;

TEST_F(LocalSearch, AScanFindsTheUnitOfTheBarcodeWithTheStoreOrRetailPrice)
{
    const struct {
        const char* code;
        const char* store;
        const char* key;
        const char* price;
        const char* shownBarcode;
    } cases[] = {
        {"6901", "s1", "p1/k1/u1", "2.5", "6901"},  // the store's sale price
        {"6901B", "s1", "p1/k1/u1", "2.5", "6901B"}, // a second barcode of the unit, shown as scanned
        {"6902", "s1", "p1/k1/u2", "30", "6902"},   // the store sells it at 0: the retail price
        {"6901", "", "p1/k1/u1", "3", "6901"},      // no store: the retail price
        {"6901", "s9", "p1/k1/u1", "3", "6901"},    // a store without a price row
        {"7001", "s1", "p2/k2a/u3", "12", "7001"},  // priced per SKU
        {"COMBO4", "s1", "p4/-/u4", "0", "COMBO4"}, // a combo by its goods barcode, no price row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " at " + c.store);
        // The arguments after the generation are the admin flag, the page, the page size, the
        // goods limit and the request. Admin with limit 0 keeps the employee rule out of this
        // test.
        const auto found = PtypeDbManager::searchUnitSku(generation(), true, 1, 40, 0, request(c.code, true, c.store));
        // This has to be an ASSERT: the lines below index found[0], which must not happen on an
        // empty list.
        ASSERT_EQ(keysOf(found), QStringList{QString::fromLatin1(c.key)});
        EXPECT_EQ(found[0].currencyPrice, Decimal::parseOr0(c.price));
        EXPECT_EQ(found[0].fullbarcode, QString::fromLatin1(c.shownBarcode));
    }
    // A part of a barcode is no scan match; a scan does not search names.
    EXPECT_TRUE(PtypeDbManager::searchUnitSku(generation(), true, 1, 40, 0, request("690", true)).empty());
    EXPECT_TRUE(PtypeDbManager::searchUnitSku(generation(), true, 1, 40, 0, request("可口可乐", true)).empty());

    // The filter matches no barcode, so the record can only be found through skuBarCode.
    BillPtypeRequest bySkuCode = request("no-such-barcode", true);
    bySkuCode.skuBarCode = QStringLiteral("TS-RED");
    const auto found = PtypeDbManager::searchUnitSku(generation(), true, 1, 40, 0, bySkuCode);
    ASSERT_EQ(keysOf(found), QStringList{QStringLiteral("p2/k2a/u3")});
    EXPECT_EQ(found[0].xcode, QStringLiteral("TS-RED"));
    EXPECT_EQ(found[0].sku->propvalueNames, QStringLiteral("红"));
}

TEST_F(LocalSearch, RecordsCarryStockOnlyWithAWarehouse)
{
    const auto withStock = PtypeDbManager::searchUnitSku(generation(), true, 1, 40, 0, request("", false, "s1", "w1"));
    ASSERT_EQ(keysOf(withStock), (QStringList{"p1/k1/u1", "p1/k1/u2", "p2/k2a/u3", "p2/k2b/u3", "p4/-/u4", "p5/k5/u5"}));
    // One entry per key asserted above, so the index stays in range. Both units of p1 expect 10:
    // the stock is repeated on each unit record and not divided by the unit's rate, which is 12
    // for the second one. The combo p4 expects 0, not an absent value.
    const Decimal expected[] = {10, 10, 5, 7, 0, 0};
    for (std::size_t i = 0; i < withStock.size(); ++i)
        EXPECT_EQ(withStock[i].stockQty, expected[i]) << i;
    EXPECT_EQ(withStock[1].unit->unitRate, Decimal(12));
    EXPECT_EQ(withStock[0].saleOtypeVipPrice, QStringLiteral("2.2"));

    for (const auto& r : PtypeDbManager::searchUnitSku(generation(), true, 1, 40, 0, request("", false, "s1", "")))
        EXPECT_FALSE(r.stockQty) << r.id.toStdString();
}

TEST_F(LocalSearch, TextSearchMatchesNamesCodesPinyinAndBarcodesLiterally)
{
    const struct {
        const char* text;
        QStringList goods;
    } cases[] = {
        {"可乐", {"p1", "p4"}},
        {"kkkl", {"p1"}},
        {"TX0", {"p2"}},
        {"7001", {"p2"}},      // a barcode of one SKU
        {"KL-CLASS", {}},      // classes are never listed
        {"%", {"p5"}},         // "%" and "_" are plain characters
        {"_", {"p5"}},
        {"无规格", {}},        // goods without SKU rows are not listed
        {"\\", {}},
    };
    // Comparing through goodsOf keeps the table independent of how many units or SKUs a match
    // brings along; the row-level effect of a barcode match is checked separately below.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(goodsOf(PtypeDbManager::searchUnitSku(generation(), true, 1, 40, 0, request(c.text))), c.goods);
    }
    // A barcode match keeps only the rows of that SKU and unit.
    EXPECT_EQ(keysOf(PtypeDbManager::searchUnitSku(generation(), true, 1, 40, 0, request("7001"))),
              QStringList{QStringLiteral("p2/k2a/u3")});

    // With no filter text, the class id alone narrows the list, here to p1.
    BillPtypeRequest inClass = request();
    inClass.typeId = QStringLiteral("001");
    EXPECT_EQ(goodsOf(PtypeDbManager::searchUnitSku(generation(), true, 1, 40, 0, inClass)), QStringList{QStringLiteral("p1")});
    inClass.typeId = QStringLiteral("0_1"); // no wildcard either
    EXPECT_TRUE(PtypeDbManager::searchUnitSku(generation(), true, 1, 40, 0, inClass).empty());
}

TEST_F(LocalSearch, TheGoodsLimitShowsALimitedEmployeeOnlyTheirGoodsAndEveryCombo)
{
    // The limit applies only when the caller is no admin, the flag is not 0 and an employee id is
    // given. Dropping one of these conditions brings back the full list, as the last three cases
    // show one by one.
    const struct {
        bool admin;
        std::optional<long long> limited;
        const char* employee;
        QStringList goods;
    } cases[] = {
        {false, 1, "e1", {"p1", "p4"}},
        {false, std::nullopt, "e1", {"p1", "p4"}}, // no user info counts as limited
        {false, 1, "e2", {"p4"}},
        {true, 1, "e1", {"p1", "p2", "p4", "p5"}},
        {false, 0, "e1", {"p1", "p2", "p4", "p5"}},
        {false, 1, "", {"p1", "p2", "p4", "p5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("admin ") + (c.admin ? "yes" : "no") + ", employee " + c.employee);
        BillPtypeRequest r = request();
        r.etypeId = QString::fromLatin1(c.employee);
        EXPECT_EQ(goodsOf(PtypeDbManager::searchUnitSku(generation(), c.admin, 1, 40, c.limited, r)), c.goods);
        // The presence of p2 marks the unlimited cases. For those the goods level also lists p3,
        // which has no unit records and so is absent from c.goods. A limited employee gets the
        // same goods at both levels, for example only the combo p4 for e2.
        EXPECT_EQ(goodsOf(PtypeDbManager::searchPtype(generation(), c.admin, 1, 40, c.limited, r)),
                  c.goods.contains("p2") ? QStringList({"p1", "p2", "p3", "p4", "p5"}) : c.goods);
    }
}

TEST_F(LocalSearch, CombosComeWithTheirContentLines)
{
    const auto found = PtypeDbManager::searchUnitSku(generation(), true, 1, 40, 0, request("COMBO4", true));
    // A scan of the combo's barcode gives one record for the combo itself; its contents hang below
    // it in comboDetails and are not records of their own.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].comboRow);
    EXPECT_EQ(found[0].comboId, QStringLiteral("p4"));
    // The line of goods that are missing is left out; the others stay.
    ASSERT_EQ(keysOf(found[0].comboDetails), (QStringList{"p1/k1/u1", "p2/k2a/u3"}));
    const PtypeListModel& cola = found[0].comboDetails[0];
    EXPECT_EQ(cola.count, Decimal(2));
    EXPECT_EQ(cola.currencyPrice, Decimal::parseOr0("2.5"));
    // The count times the store's price: 2 x 2.5 = 5.
    EXPECT_EQ(cola.total, Decimal(5));
    EXPECT_FALSE(cola.comboRow);
    EXPECT_FALSE(cola.gift);
    EXPECT_EQ(cola.fullbarcode, QStringLiteral("6901")); // one line although the unit has two barcodes
    EXPECT_TRUE(found[0].comboDetails[1].gift);
}

TEST_F(LocalSearch, GoodsLevelSearchShowsTheLowestPriceAndTheBaseUnitStock)
{
    const auto found = PtypeDbManager::searchPtype(generation(), true, 1, 40, 0, request());
    ASSERT_EQ(goodsOf(found), (QStringList{"p1", "p2", "p3", "p4", "p5"}));
    // p1 shows 2.5, the lower of its unit prices 2.5 and 30, and its stock of 10 counts once
    // although it has two unit records. The stock of p2 is the sum over its SKUs, 5 + 7 = 12. A
    // null price means that no price may be set, which differs from the "0" of the last two goods.
    const struct {
        const char* price;
        const char* stock;
        int unitSkuRecords;
    } expected[] = {{"2.5", "10", 2}, {"10", "12", 2}, {nullptr, "0", 0}, {"0", "0", 1}, {"0", "0", 1}};
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(found[i].id.toStdString());
        if (expected[i].price)
            EXPECT_EQ(found[i].currencyPrice, Decimal::parseOr0(expected[i].price));
        else
            EXPECT_FALSE(found[i].currencyPrice);
        EXPECT_EQ(found[i].stockQty, Decimal::parseOr0(expected[i].stock));
        EXPECT_EQ(found[i].unitSkuPtypeList.size(), static_cast<std::size_t>(expected[i].unitSkuRecords));
    }
    // The combo inside carries its content lines.
    EXPECT_EQ(found[3].unitSkuPtypeList[0].comboDetails.size(), 2u);
    // Names, codes and pinyin only: no barcodes.
    EXPECT_EQ(goodsOf(PtypeDbManager::searchPtype(generation(), true, 1, 40, 0, request("kkkl"))), QStringList{"p1"});
    EXPECT_TRUE(PtypeDbManager::searchPtype(generation(), true, 1, 40, 0, request("6901")).empty());
}

TEST_F(LocalSearch, PagesFollowTheOrderTheGoodsWereStoredIn)
{
    std::vector<localdb::PtypeDO> goods;
    QList<QVariantMap> skus, units;
    // The ids run backwards: i = 1 gives g25 and i = 25 gives g1. Sorting by id, as text or as
    // number, would therefore not produce the expected pages.
    for (int i = 1; i <= 25; ++i) {
        localdb::PtypeDO g;
        g.id = QStringLiteral("g%1").arg(26 - i); // ids that do not sort like the insertion
        g.fullname = QStringLiteral("批量商品%1").arg(i);
        goods.push_back(g);
        skus << QVariantMap{{"id", "gs" + g.id}, {"ptype_id", g.id}};
        units << QVariantMap{{"id", "gu" + g.id}, {"ptype_id", g.id}, {"unit_code", 1}};
    }
    // Every goods gets one SKU and one unit, because the unit-level search leaves out goods
    // without SKU rows. With a single record per goods, a page of 20 records is also 20 goods, so
    // both levels can share the same expectations.
    localdb::PtypeDbManager::insert(db_, localdb::GoodsTable::Ptype, localdb::toRows(goods, &localdb::PtypeDO::toJson), kStamp);
    localdb::PtypeDbManager::insert(db_, localdb::GoodsTable::Sku, skus, kStamp);
    localdb::PtypeDbManager::insert(db_, localdb::GoodsTable::Unit, units, kStamp);

    for (bool byGoods : {false, true}) {
        SCOPED_TRACE(byGoods ? "goods level" : "unit level");
        const auto search = [&](int page) {
            return goodsOf(byGoods ? PtypeDbManager::searchPtype(generation(), true, page, 20, 0, request("批量"))
                                   : PtypeDbManager::searchUnitSku(generation(), true, page, 20, 0, request("批量")));
        };
        // The filter "批量" matches only the goods added here. Page 1 holds i = 1 to 20, that is g25
        // down to g6, and page 2 holds the remaining five.
        const QStringList first = search(1), second = search(2);
        ASSERT_EQ(first.size(), 20);
        EXPECT_EQ(first.front(), QStringLiteral("g25"));
        EXPECT_EQ(second, (QStringList{"g5", "g4", "g3", "g2", "g1"}));
        // Page 0 is answered like page 1.
        EXPECT_EQ(search(0), first);
    }
}

TEST_F(LocalSearch, UnitsAndTopClasses)
{
    // The barcode of a unit depends on the SKU, so the list is asked for p1 with k1. Unit u1 has
    // two barcodes, 6901 and 6901B, and still gives one entry.
    const auto units = PtypeDbManager::getPtypeUnitList(generation(), QStringLiteral("p1"), QStringLiteral("k1"));
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].id, QStringLiteral("u1"));
    EXPECT_EQ(units[0].barcode, QStringLiteral("6901"));
    EXPECT_EQ(units[1].unitName, QStringLiteral("箱"));
    EXPECT_EQ(units[1].barcode, QStringLiteral("6902"));
    // Without a SKU id the units are still looked up, but carry no barcode.
    for (const auto& u : PtypeDbManager::getPtypeUnitList(generation(), QStringLiteral("p1"), QString()))
        EXPECT_FALSE(u.barcode) << u.id.toStdString();

    const auto roots = PtypeDbManager::getPtypeAllRootType(generation());
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0].typeId, QStringLiteral("001"));
    EXPECT_EQ(roots[0].fullname, QStringLiteral("饮料类"));
}

TEST_F(LocalSearch, WithoutGoodsDataNothingIsOpened)
{
    // QSqlDatabase copies share one connection, so the fixture lets go of its handles before the
    // helper closes the database. Only then does the login switch to a profile without goods data.
    generation_.reset();
    db_ = QSqlDatabase();
    localdb::DatabaseHelper::instance().close();
    loginTo(QStringLiteral("100002"));
    EXPECT_TRUE(PtypeDbManager::searchUnitSku(true, 1, 40, 0, request("6901", true)).empty());
    EXPECT_TRUE(PtypeDbManager::searchPtype(true, 1, 40, 0, request()).empty());
    EXPECT_TRUE(PtypeDbManager::getPtypeUnitList(QStringLiteral("p1"), QStringLiteral("k1")).empty());
    EXPECT_TRUE(PtypeDbManager::getPtypeAllRootType().empty());
    // Empty answers alone would not be enough: the searches must also not have opened a database
    // for this profile.
    EXPECT_TRUE(localdb::DatabaseHelper::instance().openProfileId().isEmpty());

    // The logged-in profile with data answers through its own file.
    loginTo(QStringLiteral("100001"));
    EXPECT_EQ(PtypeDbManager::searchUnitSku(true, 1, 40, 0, request("6901", true)).size(), 1u);
}
