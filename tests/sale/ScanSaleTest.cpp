// Scanning codes through the local goods database onto a bill, and one whole
// sale: merged line, combo, weighed label and a member price.
#include "GoodsFixture.h"
#include "NoMemberCalls.h"

#include "localdb/DatabaseConfig.h"
#include "sale/BarcodeScale.h"
#include "sale/SaleBusiness.h"
#include "sale/ScanTool.h"
#include "settings/SpTool.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using core::Decimal;
using model::BillType;
using model::GoodsDetailDto;
using sale::GoodsLines;
using sale::ScanTool;

namespace {

// Answers the scan's dialogs as a cashier would and notes what was asked.
class CashierUi : public sale::ScanUi {
public:
    std::vector<QString> toasts;
    // Gets one entry each time the selector opens, holding the number of records offered, so an
    // empty vector shows that the scan asked nothing.
    std::vector<size_t> selectorSizes;
    int batchDialogs = 0;
    int snDialogs = 0;
    int comboDialogs = 0;
    int pick = 0; // the record the cashier picks in the selector; -1 closes it

    void toast(const QString& text) override { toasts.push_back(text); }
    QCoro::Task<std::optional<model::PtypeListModel>> chooseGoods(QString,
                                                                 std::vector<model::PtypeListModel> records) override
    {
        // Noted before the pick is looked at, so a selector that the cashier closes is counted as
        // well.
        selectorSizes.push_back(records.size());
        if (pick < 0)
            co_return std::nullopt;
        // at() throws when a test picks beyond the offered records, where operator[] would read
        // past the end.
        co_return records.at(size_t(pick));
    }
    QCoro::Task<std::optional<GoodsDetailDto>> bindBatch(GoodsDetailDto line, BillType) override
    {
        ++batchDialogs;
        co_return line;
    }
    QCoro::Task<std::optional<GoodsDetailDto>> bindSerialNumbers(GoodsDetailDto line, std::vector<QString>, BillType,
                                                                 bool) override
    {
        ++snDialogs;
        co_return line;
    }
    QCoro::Task<void> bindComboBatches(GoodsLines&, GoodsDetailDto&) override
    {
        ++comboDialogs;
        co_return;
    }
    QCoro::Task<void> bindComboSerialNumbers(GoodsDetailDto&, GoodsLines&, std::vector<QString>) override
    {
        ++comboDialogs;
        co_return;
    }
};

// A function pointer, so the sale test calls noCards() to get the argument it hands to
// SaleBusiness.
constexpr auto noCards = &testsupport::noMemberCalls;

} // namespace

// The catalogue of GoodsTest (store s1 sells p1 u1 at 2.5, member price 2.2)
// with: p6 weighed apples (code 12345, 1 per unit of weight, 10 each); p7
// and p8 sharing the barcode 8888; p9 a combo "COMBO9" at 8 of 2 × p1 (5,
// 62.5 %) and 1 × p2 red (3, 37.5 %).
class ScanSaleTest : public GoodsTest {
protected:
    // The base fixture comes first because the combo rows below point at its goods p1 and p2. The
    // user, the local goods switch and the store follow, so every scan in a test finds them in
    // place.
    void SetUp() override
    {
        GoodsTest::SetUp();
        settings::LoginUserModel user;
        user.profileId = QStringLiteral("100001");
        user.employeeId = QStringLiteral("200001");
        user.adminStatus = true;
        testsupport::waitFor(settings::SpTool::saveLoginUser(user));
        localdb::DatabaseConfig config = localdb::DatabaseConfig::load();
        config.enableLocalPtype = true;
        // A fatal failure inside SetUp makes gtest skip the test body, so no scan runs with the
        // local goods switch unsaved.
        ASSERT_TRUE(testsupport::waitFor(config.save()));
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("s1");
        store.ktypeId = QStringLiteral("w1");
        store.ktypeName = QStringLiteral("一店仓库");
        store.btypeId = QStringLiteral("b1");
        // These digits fit the label built in ScriptedSale: it starts with the two-digit mark 20,
        // and its 01500 reads as 1.500 with three decimals and as 15.00 with two.
        settings::BarcodeScaleConfig scale;
        scale.outputFormatType = 0;
        scale.markDigit = 2;
        scale.weightDigit = 3;
        scale.totalDigit = 2;
        store.barcodeScaleConfig = scale;
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveStoreInfo(store)));

        using localdb::GoodsTable;
        // p6 has no barcode of its own and is reached through the xcode row 12345 below. p7 and p8
        // share 8888 on purpose, which is what forces the selector open.
        fill<localdb::PtypeDO>(GoodsTable::Ptype, R"([
            {"id":"p6","typeid":"003","fullname":"散称苹果","usercode":"PG01","weight":1},
            {"id":"p7","typeid":"003","fullname":"矿泉水","usercode":"KS01","barcode":"8888"},
            {"id":"p8","typeid":"003","fullname":"纯净水","usercode":"CJ01","barcode":"8888"},
            {"id":"p9","typeid":"003","fullname":"早餐套餐","usercode":"TC09","pcategory":2,"barcode":"COMBO9"}])");
        fill<localdb::SkuDO>(GoodsTable::Sku, R"([
            {"id":"k6","ptypeId":"p6"},{"id":"k7","ptypeId":"p7"},{"id":"k8","ptypeId":"p8"}])");
        fill<localdb::UnitDO>(GoodsTable::Unit, R"([
            {"id":"u6","ptypeId":"p6","unitCode":1,"unitName":"斤","unitRate":1},
            {"id":"u7","ptypeId":"p7","unitCode":1,"unitName":"瓶","unitRate":1},
            {"id":"u8","ptypeId":"p8","unitCode":1,"unitName":"瓶","unitRate":1},
            {"id":"u9","ptypeId":"p9","unitCode":1,"unitName":"份","unitRate":1}])");
        fill<localdb::XcodeDO>(GoodsTable::Xcode, R"([
            {"id":"x6","ptypeId":"p6","skuId":"k6","unitId":"u6","xcode":"12345"}])");
        fillWith<localdb::PriceDO>(GoodsTable::PtypePrice, &localdb::PriceDO::toPtypePriceJson, R"([
            {"id":"r6","ptypeId":"p6","skuId":"0","unitId":"u6","retailPrice":10},
            {"id":"r7","ptypeId":"p7","skuId":"0","unitId":"u7","retailPrice":2},
            {"id":"r8","ptypeId":"p8","skuId":"0","unitId":"u8","retailPrice":3},
            {"id":"r9","ptypeId":"p9","skuId":"0","unitId":"u9","retailPrice":8}])");
        // The shares agree with the combo's price of 8: 62.5 % of 8 is 5 and 37.5 % is 3, together
        // 8 again. Change a price, total or scale here and the others must follow, as must the
        // rows expected in ScriptedSale.
        fill<localdb::ComboDetailDO>(GoodsTable::ComboDetail, R"([
            {"id":"d9a","comboId":"p9","ptypeId":"p1","skuId":"k1","unitId":"u1","qty":2,"price":2.5,"total":5,"scale":62.5},
            {"id":"d9b","comboId":"p9","ptypeId":"p2","skuId":"k2a","unitId":"u3","qty":1,"price":3,"total":3,"scale":37.5}])");
    }

    // Runs the scan to its end before returning, so the tests read the dialogs' notes straight
    // away. An empty optional means that no line is to be added, be it a refused code or a closed
    // selector.
    std::optional<GoodsLines> scan(const QString& code, const GoodsLines& onBill = {},
                                   BillType kind = BillType::SaleBill, const QString& skuBarCode = QString())
    {
        return testsupport::waitFor(ScanTool::scan(kind, nullptr, ui, onBill, code, true, skuBarCode));
    }

    CashierUi ui;
};

TEST_F(ScanSaleTest, OneMatchAddsWithoutADialogAndSeveralOpenTheSelector)
{
    const auto one = scan(QStringLiteral("6901"));
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ(one->front().ptypeId, QStringLiteral("p1"));
    EXPECT_EQ(one->front().unitQty, Decimal(1));
    EXPECT_TRUE(ui.selectorSizes.empty());

    // The pick counts from 0, so 1 takes the second record, p8. This also holds the order in which
    // the two goods are offered.
    ui.pick = 1;
    const auto chosen = scan(QStringLiteral("8888"));
    // The braces make a vector with the single element 2: one selector was opened, with two
    // records in it.
    ASSERT_EQ(ui.selectorSizes, std::vector<size_t>{2});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->front().ptypeId, QStringLiteral("p8"));

    // Closing the selector is the cashier's own choice, so the scan gives nothing and no toast
    // explains it.
    ui.pick = -1;
    EXPECT_FALSE(scan(QStringLiteral("8888")));
    EXPECT_TRUE(ui.toasts.empty());
}

TEST_F(ScanSaleTest, RefusedCodes)
{
    // The serial number on this line is deliberately the same text as the barcode of p1. The sale
    // case can therefore be refused only if the serial numbers on the bill are checked before the
    // goods are accepted, while the return case goes on to find p1.
    GoodsDetailDto withSerial;
    withSerial.snenabled = 1;
    model::PtypeSerialNoDto sn;
    sn.snno = QStringLiteral("6901");
    withSerial.serialNoList.push_back(sn);

    struct Case {
        const char* code;
        BillType kind;
        std::optional<QString> toast; // none: the goods are found
    };
    // The word "null" is refused just like an empty code, and with the same text.
    const Case cases[] = {
        {"", BillType::SaleBill, ScanTool::emptyCodeText},
        {"null", BillType::SaleBill, ScanTool::emptyCodeText},
        {"NOPE", BillType::SaleBill, ScanTool::notFoundText},
        // A serial number already on the bill; a return looks it up as a code.
        {"6901", BillType::SaleBill, ScanTool::alreadyAddedText},
        {"6901", BillType::SaleBackBill, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The cases share one ui, so a toast left from the case before would break the exact
        // comparison below.
        ui.toasts.clear();
        const auto found = scan(QString::fromLatin1(c.code), {withSerial}, c.kind);
        if (c.toast) {
            EXPECT_FALSE(found);
            EXPECT_EQ(ui.toasts, std::vector<QString>{*c.toast});
        } else {
            ASSERT_TRUE(found);
            EXPECT_TRUE(ui.toasts.empty());
        }
    }
}

TEST_F(ScanSaleTest, ComboBecomesAHeaderAndItsDetails)
{
    const auto lines = scan(QStringLiteral("COMBO9"));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 3u);
    const auto& header = (*lines)[0];
    EXPECT_TRUE(header.isComboRow());
    EXPECT_EQ(header.ktypeId, QStringLiteral("w1"));
    // A detail is tied to its header through the parent key, and its own key is the header's key
    // with the detail's index appended: header K gives K0 and K1.
    EXPECT_EQ((*lines)[1].comboRowParId, header.comboRowId);
    EXPECT_EQ((*lines)[1].comboRowId, header.comboRowId + QStringLiteral("0"));
    EXPECT_EQ((*lines)[2].comboRowId, header.comboRowId + QStringLiteral("1"));
    EXPECT_EQ((*lines)[1].unitQty, Decimal(2));
    EXPECT_EQ((*lines)[1].currencyTotal, Decimal(5));
    EXPECT_EQ(ui.comboDialogs, 0); // no batch or serial goods in it
}

TEST(ComboRowKey, UniqueWithinAMillisecondAndDetailsCountOn)
{
    // Both calls get the same millisecond, so the time alone cannot tell the keys apart. The
    // second key has to be the first plus one, which also requires keys to stay readable as whole
    // numbers.
    const QString a = ScanTool::nextComboRowKey(4102444800000);
    const QString b = ScanTool::nextComboRowKey(4102444800000);
    EXPECT_NE(a, b);
    EXPECT_EQ(b.toLongLong(), a.toLongLong() + 1);
}

TEST(SameBatch, Rules)
{
    struct Case {
        const char* name;
        // Changes a pair of default lines into the pair to be compared.
        std::function<void(GoodsDetailDto&, GoodsDetailDto&)> edit;
        bool same;
    };
    // Switches batch management on for both lines. The cases after the first need it, since lines
    // without it count as the same batch.
    const auto batched = [](GoodsDetailDto& a, GoodsDetailDto& b) { a.batchenabled = b.batchenabled = true; };
    // The last two cases differ only in costMode. A batch price of 1 on one line alone is ignored
    // at first, and keeps the lines apart once costMode is 1, even though only b carries it.
    const Case cases[] = {
        {"no batch management", [](auto&, auto&) {}, true},
        {"numbers differ by blanks",
         [&](auto& a, auto& b) {
             batched(a, b);
             a.batchNo = QStringLiteral(" B1 ");
             b.batchNo = QStringLiteral("B1");
         },
         true},
        {"same date, other batch prices",
         [&](auto& a, auto& b) {
             batched(a, b);
             a.produceDate = b.produceDate = QStringLiteral("2026-01-01");
             a.batchPrice = Decimal(1);
         },
         true},
        {"same date, other batch prices, costed by batch",
         [&](auto& a, auto& b) {
             batched(a, b);
             a.produceDate = b.produceDate = QStringLiteral("2026-01-01");
             a.batchPrice = Decimal(1);
             b.costMode = 1;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoodsDetailDto a, b;
        c.edit(a, b);
        EXPECT_EQ(ScanTool::isSameBatch(a, b), c.same);
    }
}

TEST_F(ScanSaleTest, ScriptedSale)
{
    sale::SaleBusiness page(BillType::SaleBill, nullptr, noCards());
    // Replaces the promotions with a step that does nothing, so the amounts below come from the
    // goods' prices and the member price alone.
    page.promotions = [](model::GoodsBillDto&, const pricing::PromotionMember&) {};
    page.loadData();
    ASSERT_TRUE(page.goodsList().empty());

    // Does what a scan on the sale page does: looks the code up against the lines already on the
    // bill, then hands the result to the page. The ASSERT leaves only this lambda, so after a
    // failed look-up the test carries on without that line.
    const auto add = [&](const QString& code, const QString& skuBarCode = QString(),
                         std::optional<model::BarcodeScaleScan> label = std::nullopt) {
        auto lines = scan(code, page.goodsList(), BillType::SaleBill, skuBarCode);
        ASSERT_TRUE(lines) << code.toStdString();
        testsupport::waitFor(page.setGoodsDetail(*lines, settings::SpTool::getStoreInfo()->barcodeScaleConfig, label));
    };
    add(QStringLiteral("6901"));
    add(QStringLiteral("6901")); // merges
    add(QStringLiteral("COMBO9"));
    // Mark 20, goods code 12345, two fields of 01500 and a last digit 9. The two fields agree with
    // each other: 1.500 at 10 each is 15.00.
    QString label = QStringLiteral("20") + QStringLiteral("12345") + QStringLiteral("01500") + QStringLiteral("01500")
        + QStringLiteral("9");
    const auto parsed = sale::BarcodeScale::parse(label, *settings::SpTool::getStoreInfo()->barcodeScaleConfig);
    ASSERT_TRUE(parsed);
    // The whole label goes in as the scanned code, and the goods code cut out of it goes in beside
    // it. The parsed label is passed on too, so that the line can take the weighed quantity 1.5.
    add(label, parsed->pTypePosition, parsed);

    sale::Member vip;
    vip.vip.emplace();
    vip.vip->id = QStringLiteral("v1");
    // The member joins after all goods are on the bill, so this must reprice lines already there:
    // 2 × p1 falls from 5 to 4.4, while the same goods inside the combo stay at 5.
    testsupport::waitFor(page.changeVip(vip));
    EXPECT_TRUE(page.lastError.isEmpty()) << page.lastError.toStdString();

    // goods, quantity, price, total, payable
    struct Row {
        const char* ptypeId;
        const char* qty;
        const char* total;
        const char* payable;
    };
    const Row expected[] = {
        {"p1", "2", "5", "4.4"},   // 2 × 2.5, member price 2.2
        {"p9", "1", "8", "8"},     // the combo header
        {"p1", "2", "5", "5"},     // combo detail: 62.5 % of 8
        {"p2", "1", "3", "3"},     // combo detail: 37.5 % of 8
        {"p6", "1.5", "15", "15"}, // 1.500 weighed at 10
    };
    const auto& lines = page.goodsList();
    // Fatal on purpose, because the loop indexes the expected rows by the bill's line count. Five
    // scans' worth of goods give five rows only if the second 6901 merged into the first.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].ptypeId, QString::fromLatin1(expected[i].ptypeId));
        EXPECT_EQ(lines[i].unitQty, Decimal::parseOr0(expected[i].qty));
        EXPECT_EQ(lines[i].currencyTotal, Decimal::parseOr0(expected[i].total));
        EXPECT_EQ(lines[i].posCurrencyDisedTaxedTotal, Decimal::parseOr0(expected[i].payable));
    }
    // The sums count the combo through its header and leave its details out: quantity 2 + 1 + 1.5
    // = 4.5, total 5 + 8 + 15 = 28, payable 4.4 + 8 + 15 = 27.4. Adding the details would count
    // the combo twice.
    EXPECT_EQ(page.sumQty, QStringLiteral("4.5"));
    EXPECT_EQ(Decimal::parseOr0(page.sumTotal), Decimal(28));
    EXPECT_EQ(Decimal::parseOr0(page.sumPosTotal), Decimal::parseOr0("27.4"));
    EXPECT_EQ(Decimal::parseOr0(page.sumPreferentialTotal), Decimal::parseOr0("0.6"));
    EXPECT_EQ(Decimal::parseOr0(page.goodsBillDto.currencyBillTotal), Decimal::parseOr0("27.4"));
    // The whole discount must be booked under the member price: 28 − 27.4 = 0.6, which is 0.3 off
    // each of the two p1.
    const auto* vipEntry = page.goodsBillDto.preferentialHelp.find(QStringLiteral("vipPrice"));
    ASSERT_TRUE(vipEntry);
    EXPECT_EQ(vipEntry->total, Decimal::parseOr0("0.6"));

    // Clearing starts the next sale from an empty bill without the member.
    page.doClear();
    EXPECT_TRUE(page.goodsList().empty());
    EXPECT_FALSE(page.vip);
    EXPECT_EQ(page.sumPosTotal, QStringLiteral("0"));
}
