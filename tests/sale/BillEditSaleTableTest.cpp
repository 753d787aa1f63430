// The sale bill tables: the chosen columns and their widths, the cell texts,
// the quantity, delete and combo rules over the bill's own lines, the
// selectable table's ticks, and the table on screen.
#include "TestSupport.h"

#include "goods/PtypeDetailPage.h"
#include "kit/fields/ZeltoCountStepper.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "pricing/DecimalDisplayHelper.h"
#include "sale/BillEditSaleTable.h"
#include "sale/BillEditSaleTableSelect.h"

#include <QApplication>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using core::Decimal;
using model::BillType;
using model::GoodsDetailDto;
using sale::BillEditSaleTableRules;
using settings::ColumnType;

namespace {

// A line with its amounts already filled in, so no pricing code has to run first: the price, the
// discounted price and the taxed price agree, and the total is price times quantity, as 3.50 x 2 =
// 7. The name doubles as the ptypeId, so two lines with different names are different goods.
GoodsDetailDto tableLine(const char* name, int qty, const char* price = "10")
{
    GoodsDetailDto l;
    l.ptypeId = QString::fromUtf8(name);
    l.pFullName = QString::fromUtf8(name);
    l.unitId = QStringLiteral("1");
    l.unitName = QStringLiteral("个");
    l.unitQty = qty;
    l.currencyPrice = Decimal::parseOr0(price);
    l.discountPrice = l.currencyPrice;
    l.currencyDisedTaxedPrice = l.currencyPrice;
    l.currencyDisedTaxedTotal = l.currencyPrice * Decimal(qty);
    return l;
}

// A number with inStock false is one that the line's detail text shows in red.
model::PtypeSerialNoDto tableSn(const char* number, bool inStock = true)
{
    model::PtypeSerialNoDto s;
    s.snno = QString::fromUtf8(number);
    s.isInTheStock = inStock;
    return s;
}

model::PromotionHints tableHint(const char* text)
{
    model::PromotionHints h;
    h.promotionId = QStringLiteral("9");
    h.typeName = QStringLiteral("满赠");
    h.hints = QString::fromUtf8(text);
    return h;
}

// A combo header with two lines of its own (folded, as a new combo starts).
std::vector<GoodsDetailDto> tableCombo()
{
    GoodsDetailDto head = tableLine("套餐", 1);
    head.comboRow = true;
    head.comboRowId = QStringLiteral("77");
    head.comboId = QStringLiteral("7");
    std::vector<GoodsDetailDto> lines{head};
    for (const char* n : {"薯条", "汉堡"}) {
        GoodsDetailDto d = tableLine(n, 1);
        // The lines belong to the header through this id, which equals the header's comboRowId,
        // and not through their place in the list alone.
        d.comboRowParId = QStringLiteral("77");
        d.comboId = QStringLiteral("7");
        lines.push_back(d);
    }
    return lines;
}

// Fresh stored settings (default column lists and configuration) per test.
class BillEditSaleTableTest : public ::testing::Test {
protected:
    // The helper's settings are static and shared by the whole test program, so they are dropped
    // before and after each test; otherwise one test's number format could reach the next.
    void SetUp() override { pricing::DecimalDisplayHelper::reset(); }
    void TearDown() override { pricing::DecimalDisplayHelper::reset(); }

    // Rules over `bill` that record what they report.
    template <class Rules = BillEditSaleTableRules>
    Rules rules(BillType type)
    {
        // The rules work on the fixture's bill itself, not on a copy: a test may change `bill`
        // after this and ask the same rules again, and what the rules edit shows in `bill`.
        Rules r(type, bill);
        r.toast = [this](const QString& t) { toasts << t; };
        // Each report adds one entry, so comparing the whole vector checks the number of reports
        // as well as the focus flag. The lambdas hold the fixture and not `r`, which keeps them
        // valid when `r` is returned.
        r.changed = [this](bool focus) { reports.push_back(focus); };
        r.setShowConfigColumns();
        return r;
    }

    // Declared first, so the temporary data folder is there before the other members and goes
    // after them.
    testsupport::TempDataHome home;
    model::GoodsBillDto bill;
    QStringList toasts;
    std::vector<bool> reports;
};

QStringList tableTitles(const BillEditSaleTableRules& r)
{
    QStringList out;
    for (const auto& c : r.showColumns())
        out << c.title;
    return out;
}

} // namespace

TEST_F(BillEditSaleTableTest, DefaultColumnsAndTheirWidthsByWeight)
{
    auto sale = rules(BillType::SaleBill);
    EXPECT_EQ(tableTitles(sale).join(','), QStringLiteral("条码,商品名称,数量,单位,单价(元),优惠(元),小计(元)"));
    // The widths are shares of the total and not whole pixels: 1920 / 74 is about 25.95 a weight,
    // so 条码 gets about 207.6 and 商品名称 about 518.9. Hence the tolerance instead of an exact match.
    const auto widths = sale.columnWidths(1920);
    double sum = 0;
    for (double w : widths)
        sum += w;
    EXPECT_NEAR(sum, 1920, 1e-6);
    // 条码 8 and 商品名称 20 of the weights 8+20+14+6+8+8+10 = 74.
    EXPECT_NEAR(widths[0], 8.0 / 74 * 1920, 1e-6);
    EXPECT_NEAR(widths[1], 20.0 / 74 * 1920, 1e-6);

    // A return bill has its own default list of nine columns, with the final discount, the final
    // amount off and the current price where a sale shows just the amount off.
    auto back = rules(BillType::SaleBackBill);
    EXPECT_EQ(tableTitles(back).join(','),
              QStringLiteral("条码,商品名称,数量,单位,单价(元),最终折扣,最终优惠,现价(元),小计(元)"));
    // A stored list with the "全部" row and a hidden column keeps only the shown ones.
    std::vector<settings::ColumnConfig> stored(3);
    stored[0].title = QStringLiteral("全部");
    stored[0].type = ColumnType::all;
    stored[1].title = QStringLiteral("商品名称");
    stored[1].type = ColumnType::pName;
    stored[2].title = QStringLiteral("条码");
    stored[2].type = ColumnType::barCode;
    stored[2].isShow = false;
    sale.setShowColumns(stored);
    EXPECT_EQ(tableTitles(sale), QStringList{QStringLiteral("商品名称")});
    // The single column left holds the whole weight, whatever it is, and so the full width.
    EXPECT_EQ(sale.columnWidths(1000), std::vector<double>{1000});
}

TEST_F(BillEditSaleTableTest, CellTexts)
{
    // The same line goes to both sides of the bill, so any difference between the two texts comes
    // from the rules and not from the data.
    GoodsDetailDto l = tableLine("可乐", 2, "3.50");
    l.discount = Decimal::parseOr0("0.85");
    l.lastDiscount = Decimal::parseOr0("0.9");
    l.stockQty = 24;
    l.unitRate = 6;
    l.currencyPreferentialTotal = Decimal::parseOr0("1.05");
    // Splits the amount off for the 优惠 cell: a sale shows the whole 1.05, a return shows 1.05 -
    // 0.05 = 1.
    l.currencyGivePreferentialTotal = Decimal::parseOr0("0.05");
    l.posCurrencyDisedTaxedTotal = Decimal::parseOr0("6.5");
    bill.outDetail = {l};
    bill.inDetail = {l};
    auto sale = rules(BillType::SaleBill);
    auto back = rules<sale::BillEditSaleTableSelectRules>(BillType::SaleBackBill);
    // Discounts are shown in tenths: the sale reads `discount`, 0.85 as 8.5, and the return reads
    // `lastDiscount`, 0.9 as 9. Stock is counted in the line's unit, 24 / 6 = 4, and left blank on
    // a return. The subtotal is the line's total of 7 on a sale but the separate 6.5 on a return.
    struct Case {
        ColumnType type;
        const char* sale;
        const char* back;
    } const cases[] = {
        {ColumnType::discount, "8.5", "9"},
        {ColumnType::price, "3.5", "3.5"},
        {ColumnType::stockQty, "4", ""},
        {ColumnType::reducedPrice, "1.05", "1"},
        {ColumnType::subtotalPrice, "7", "6.5"},
        {ColumnType::unit, "个", "个"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(settings::columnTypeName(c.type).toStdString());
        EXPECT_EQ(sale.cellText(0, c.type), QString::fromUtf8(c.sale));
        EXPECT_EQ(back.cellText(0, c.type), QString::fromUtf8(c.back));
    }
    // A combo header and a promotion gift show no stock.
    bill.outDetail[0].promotionGift = true;
    EXPECT_EQ(sale.cellText(0, ColumnType::stockQty), QString());
}

TEST_F(BillEditSaleTableTest, QuantityChangesAndDeletions)
{
    // `del` lets a quantity of 0 remove the line, and `reset` is what comes out as the reported
    // focus flag. The last case tells them apart: with del false and reset true the report is
    // still true.
    struct Case {
        const char* name;
        BillType type;
        int value;
        bool del;
        bool reset;
        size_t linesLeft;
        bool focus;
    } const cases[] = {
        {"minus down to 0 removes the line", BillType::SaleBill, 0, true, true, 1, true},
        {"a typed 0 keeps the line for now", BillType::SaleBill, 0, false, false, 2, false},
        {"a return line is never removed", BillType::SaleBackBill, 0, true, true, 2, true},
        {"a new quantity", BillType::SaleBill, 3, false, true, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bill = {};
        reports.clear();
        (c.type == BillType::SaleBill ? bill.outDetail : bill.inDetail) = {tableLine("A", 1), tableLine("B", 1)};
        auto r = rules(c.type);
        r.countChange(0, Decimal(c.value), c.del, c.reset);
        EXPECT_EQ(r.dataSource().size(), c.linesLeft);
        // One report for each change, also when the line is removed or when a return keeps it.
        EXPECT_EQ(reports, std::vector<bool>{c.focus});
    }
    // The new quantity reprices the line.
    bill.outDetail = {tableLine("A", 1, "2.5")};
    auto r = rules(BillType::SaleBill);
    r.countChange(0, Decimal(4));
    EXPECT_EQ(bill.outDetail[0].unitQty, Decimal(4));
    // 2.5 x 4 = 10, up from the 2.5 that the line started with.
    EXPECT_EQ(bill.outDetail[0].currencyDisedTaxedTotal, Decimal(10));
}

TEST_F(BillEditSaleTableTest, AQuantityNeverFallsBelowTheSerialNumbers)
{
    GoodsDetailDto l = tableLine("手机", 3);
    l.snenabled = 1;
    l.serialNoList = {tableSn("S1"), tableSn("S2"), tableSn("S3")};
    bill.outDetail = {l};
    auto r = rules(BillType::SaleBill);
    // 2 is less than the three bound numbers, so the line keeps its 3 and the user is told why.
    // The check guards against a quantity that no longer covers its serial numbers; 0 is let
    // through below because it leads to deletion.
    r.countChange(0, Decimal(2), false, false);
    EXPECT_EQ(bill.outDetail[0].unitQty, Decimal(3));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("商品数量不能小于序列号数量")});
    // 0 is taken; the line goes only when the field is left.
    r.countChange(0, Decimal(0), false, false);
    ASSERT_EQ(bill.outDetail.size(), 1u);
    EXPECT_EQ(bill.outDetail[0].unitQty, Decimal(0));
    // The second half of a typed 0: countChange with del false stored the 0 and kept the line, and
    // this call takes it out, serial numbers and all.
    r.doDelete(0, true);
    EXPECT_TRUE(bill.outDetail.empty());
}

TEST_F(BillEditSaleTableTest, CombosFoldAndGoTogether)
{
    bill.outDetail = tableCombo();
    // Row 0 is the combo header, rows 1 and 2 are its lines and row 3 is a plain line that must
    // outlive the combo.
    bill.outDetail.push_back(tableLine("可乐", 1));
    auto r = rules(BillType::SaleBill);
    EXPECT_EQ(r.comboSwitchText(0), QStringLiteral("展开"));
    // Folding keeps the lines in the bill and gives their rows a height of 0, which the base table
    // shows as a hidden row. Row numbers therefore still match the bill's lines.
    EXPECT_EQ(r.rowConfig(1).rowHeight, 0);
    EXPECT_FALSE(r.showsDeleteIcon(1));
    EXPECT_TRUE(r.tags(0).combo);
    r.toggleCombo(0);
    EXPECT_EQ(r.comboSwitchText(0), QStringLiteral("收起"));
    // An opened combo line is lower than the usual 80 and its name is set in by 40, which marks it
    // as part of the header above.
    EXPECT_EQ(r.rowConfig(1).rowHeight, 60);
    EXPECT_EQ(r.rowConfig(1).nameIndent, 40);
    EXPECT_FALSE(r.rowConfig(1).showBottomLine);
    // The delete icon of the header takes its lines with it.
    r.countChange(0, Decimal(0));
    ASSERT_EQ(bill.outDetail.size(), 1u);
    EXPECT_EQ(bill.outDetail[0].pFullName, QStringLiteral("可乐"));
}

TEST_F(BillEditSaleTableTest, HintsMakeRowsTaller)
{
    bill.promotionHints = std::vector<model::PromotionHints>{tableHint("再买1件得赠品")};
    GoodsDetailDto first = tableLine("A", 1);
    first.promotionHints = std::vector<model::PromotionHints>{tableHint("x"), tableHint("y")};
    bill.outDetail = {first, tableLine("B", 1)};
    auto r = rules(BillType::SaleBill);
    // Row 0 carries the bill's one hint and two of its own: 80 + 40 + 2 x 30 = 180. Row 1 has none
    // of its own and does not repeat the bill's, so it stays at 80.
    EXPECT_EQ(r.rowConfig(0).rowHeight, 80 + 40 + 2 * 30);
    EXPECT_EQ(r.rowConfig(1).rowHeight, 80);
    EXPECT_TRUE(r.billHints(1).empty());
}

TEST_F(BillEditSaleTableTest, TagsAndControlsOfALine)
{
    struct Case {
        const char* name;
        // Changes a plain line of quantity 1 before the rules see it, so each case names just what
        // sets it apart.
        std::function<void(GoodsDetailDto&)> setUp;
        BillType type;
        bool promotionTag;
        bool discountTag;
        bool deleteIcon;
        bool quantityEditable;
        bool giftEdit;
    } const cases[] = {
        {"a plain line", [](GoodsDetailDto&) {}, BillType::SaleBill, false, false, true, true, false},
        {"a discounted line", [](GoodsDetailDto& l) { l.discount = Decimal::parseOr0("0.8"); }, BillType::SaleBill,
         false, true, true, true, false},
        {"no discount tag at quantity 0",
         [](GoodsDetailDto& l) {
             l.discount = Decimal::parseOr0("0.8");
             // The same 0.8 as in the case above; the quantity alone takes the tag away.
             l.unitQty = 0;
         },
         BillType::SaleBill, false, false, true, true, false},
        {"a promoted line on a return shows no tags",
         [](GoodsDetailDto& l) {
             // The line has both a promotion amount and a discount, so either tag would have a
             // reason to show; the return bill holds back both.
             l.currencyPtypePreferentialTotal = 1;
             l.discount = Decimal::parseOr0("0.8");
         },
         BillType::SaleBackBill, false, false, true, true, false},
        {"a same-goods promotion gift keeps no delete icon",
         [](GoodsDetailDto& l) {
             // Three flags and the type decide here: a gift of the same goods can be neither
             // deleted, nor given another quantity, nor swapped for another gift.
             l.gift = l.promotionGift = l.isSameGoodsGift = true;
             l.promotionType = 3;
         },
         BillType::SaleBill, true, false, false, false, false},
        {"unless its promotion is half price",
         [](GoodsDetailDto& l) {
             l.gift = l.promotionGift = l.isSameGoodsGift = true;
             // This type is the one difference from the case above, and it alone brings the delete
             // icon back. The quantity stays locked.
             l.promotionType = 2;
         },
         BillType::SaleBill, true, false, true, false, false},
        {"another promotion gift may be chosen again",
         [](GoodsDetailDto& l) {
             // Without isSameGoodsGift the gift may be swapped, so the edit icon appears, and the
             // line may be deleted too.
             l.gift = l.promotionGift = true;
             l.promotionType = 5;
         },
         BillType::SaleBill, true, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears both sides, since the cases switch between sale and return and a leftover line
        // would stay on the other side.
        bill = {};
        GoodsDetailDto l = tableLine("A", 1);
        c.setUp(l);
        (c.type == BillType::SaleBackBill ? bill.inDetail : bill.outDetail) = {l};
        auto r = rules(c.type);
        EXPECT_EQ(r.tags(0).promotion, c.promotionTag);
        EXPECT_EQ(r.tags(0).discount, c.discountTag);
        EXPECT_EQ(r.showsDeleteIcon(0), c.deleteIcon);
        EXPECT_EQ(r.quantityEditable(0), c.quantityEditable);
        EXPECT_EQ(r.showsGiftEditIcon(0), c.giftEdit);
    }
}

TEST_F(BillEditSaleTableTest, SerialNumbersOfALine)
{
    GoodsDetailDto a = tableLine("手机", 1);
    a.snenabled = 1;
    a.batchenabled = true;
    a.standard = QStringLiteral("128G");
    a.serialNoList = {tableSn("S1", false)};
    GoodsDetailDto b = tableLine("耳机", 1);
    b.snenabled = 2;
    b.serialNoList = {tableSn("E1")};
    bill.outDetail = {a, b, tableLine("可乐", 1)};
    auto r = rules(BillType::SaleBill);

    EXPECT_EQ(r.serialBindingRefusal(0), QStringLiteral("请先选择批次号"));
    EXPECT_EQ(r.serialBindingRefusal(1), std::nullopt);
    // Collected over all lines in bill order; the third line has no numbers and adds nothing.
    EXPECT_EQ(r.serialsInUse(), (std::vector<QString>{QStringLiteral("S1"), QStringLiteral("E1")}));
    const auto parts = r.detailParts(0);
    // The standard, the label 序: and one part for the single serial number. Parts are separate so
    // that each can have its own colour.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].text, QStringLiteral("128G;")); // no batch chosen yet: none shown
    EXPECT_EQ(parts[1].text, QStringLiteral("序:"));
    EXPECT_TRUE(parts[2].red); // not known in stock

    // Three numbers bound to a line of 1 raise it to 3.
    GoodsDetailDto bound = bill.outDetail[1];
    bound.serialNoList = {tableSn("E1"), tableSn("E2"), tableSn("E3")};
    // The opposite of countChange, which refuses a quantity below the numbers: here the numbers
    // lead and the quantity is raised to meet them.
    r.applySerialResult(1, bound);
    EXPECT_EQ(bill.outDetail[1].unitQty, Decimal(3));
    EXPECT_EQ(bill.outDetail[1].serialNoList.size(), 3u);
}

// The first detail part of a line: its standard, its type and its batch,
// the batch only once the line has one.
TEST_F(BillEditSaleTableTest, TheBatchOfALineShowsOnlyOnceItHasOne)
{
    // The standard comes from its own field, while the batch needs both batchenabled and a
    // batchNo. The last case has a number but the flag off, so just "550ml;" is shown. Each piece
    // ends with its own semicolon.
    struct Case {
        const char* name;
        bool batchenabled;
        const char* batchNo;
        const char* standard;
        const char* shown; // empty: no part
    } cases[] = {
        {"batch goods without a batch (a free gift)", true, "", "", ""},
        {"batch goods without a batch, with a standard", true, "", "550ml", "550ml;"},
        {"batch goods with its batch", true, "20261201", "", "批:20261201;"},
        {"goods kept without batches", false, "20261201", "550ml", "550ml;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoodsDetailDto l = tableLine("矿泉水", 1);
        l.batchenabled = c.batchenabled;
        l.batchNo = QString::fromUtf8(c.batchNo);
        l.standard = QString::fromUtf8(c.standard);
        bill.outDetail = {l};
        // The rules are a temporary that ends with this statement; `parts` is a copy and stays
        // usable.
        const auto parts = rules(BillType::SaleBill).detailParts(0);
        if (QString::fromUtf8(c.shown).isEmpty()) {
            // The message is built only when the check fails, and then `parts` has an entry, so
            // front() is not called on an empty list.
            EXPECT_TRUE(parts.empty()) << parts.front().text.toStdString();
        } else {
            ASSERT_EQ(parts.size(), 1u);
            EXPECT_EQ(parts[0].text, QString::fromUtf8(c.shown));
        }
    }
}

TEST_F(BillEditSaleTableTest, TheDetailResultReplacesTheLines)
{
    bill.outDetail = {tableLine("A", 1), tableLine("B", 1)};
    bill.outDetail[0].memo = QStringLiteral("手动修改零售价");
    auto r = rules(BillType::SaleBill);

    // Stands for the list the detail dialog hands back: the result is the edited line together
    // with all the lines, and both are passed in.
    auto copied = bill.outDetail;
    GoodsDetailDto edited = copied[0];
    edited.unitQty = 2;
    // The last argument says whether the retail price was changed. When false, the call returns
    // false and the memo about a manual price is cleared, since it would no longer be true.
    EXPECT_FALSE(r.applyDetailResult(0, edited, copied, false));
    EXPECT_EQ(bill.outDetail[0].unitQty, Decimal(2));
    EXPECT_EQ(bill.outDetail[0].memo, QString()); // no retail price change clears it
    EXPECT_EQ(reports, std::vector<bool>{true});

    edited.currencyPrice = 12;
    // `edited` still holds the memo it was copied with, because the call above cleared it in the
    // bill's line alone. With the flag true it is kept and the call returns true.
    EXPECT_TRUE(r.applyDetailResult(0, edited, bill.outDetail, true));
    EXPECT_EQ(bill.outDetail[0].memo, QStringLiteral("手动修改零售价"));

    // A quantity of 0 from the dialog removes the line.
    edited.unitQty = 0;
    r.applyDetailResult(0, edited, bill.outDetail, false);
    ASSERT_EQ(bill.outDetail.size(), 1u);
    EXPECT_EQ(bill.outDetail[0].pFullName, QStringLiteral("B"));
}

TEST_F(BillEditSaleTableTest, TicksOfTheSelectableTable)
{
    GoodsDetailDto a = tableLine("A", 2);
    // On the selectable table the tick is the quantity: ticked lines are returned in full, up to
    // maxQty, and unticked ones have 0. Both lines start at their most, so all are ticked.
    a.maxQty = 2;
    GoodsDetailDto b = tableLine("B", 1);
    b.maxQty = 1;
    b.promotionType = 5;
    GoodsDetailDto noMax = tableLine("C", 0);
    bill.inDetail = {a, b};
    auto r = rules<sale::BillEditSaleTableSelectRules>(BillType::SaleBackBill);
    EXPECT_TRUE(r.allSelected());
    EXPECT_TRUE(r.showsDeleteIcon(0));
    EXPECT_FALSE(r.showsDeleteIcon(1));

    // Everything is ticked, so this clears every line. The lines stay in the bill with quantity 0,
    // which keeps them there to be ticked again.
    r.doSelectAllItem();
    ASSERT_EQ(bill.inDetail.size(), 2u);
    EXPECT_EQ(bill.inDetail[0].unitQty, Decimal(0));
    EXPECT_EQ(bill.inDetail[1].unitQty, Decimal(0));
    EXPECT_FALSE(r.allSelected());

    // Sets the line back to its most, 1. Now one of two is ticked, and the next call on all must
    // fill up the rest instead of clearing this one.
    r.selectItem(1);
    EXPECT_EQ(bill.inDetail[1].unitQty, Decimal(1));
    r.doSelectAllItem();
    EXPECT_EQ(bill.inDetail[0].unitQty, Decimal(2));
    EXPECT_TRUE(r.allSelected());

    // The delete icon of a returned line sets it to not returned.
    r.countChange(0, Decimal(0));
    EXPECT_EQ(bill.inDetail.size(), 2u);
    EXPECT_FALSE(r.selected(0));

    // A line without a most stays at 0.
    bill.inDetail = {noMax};
    r.selectItem(0);
    EXPECT_EQ(bill.inDetail[0].unitQty, Decimal(0));
    r.doSelectAllItem();
    EXPECT_EQ(bill.inDetail[0].unitQty, Decimal(0));

    // No lines: ticked, and a tap changes nothing.
    bill.inDetail.clear();
    // The steps above have already reported, so the list is emptied to show that the tap on an
    // empty table adds nothing.
    reports.clear();
    EXPECT_TRUE(r.allSelected());
    r.doSelectAllItem();
    EXPECT_TRUE(reports.empty());
}

// ---- on screen

namespace {

// A sale table in a real window. Members end in reverse order, so the controller is gone before
// the window deletes the table it owns, the order that the base table's own test covers for a
// controller that ends early.
struct SaleTableScreen {
    QWidget window;
    sale::IndexScrollerController controller;
    sale::BillEditSaleTable* table = nullptr;
    std::vector<bool> changes;

    explicit SaleTableScreen(model::GoodsBillDto& bill)
    {
        auto* layout = new QVBoxLayout(&window);
        table = new sale::BillEditSaleTable(BillType::SaleBill, bill, &controller, &window);
        table->setOnChanged([this](model::GoodsBillDto&, bool focus) { changes.push_back(focus); });
        layout->addWidget(table);
        auto* other = new QLabel("scan", &window);
        // A label takes no focus by default. This one stands in for another input of the screen,
        // somewhere for the focus to go when a test leaves a quantity field.
        other->setFocusPolicy(Qt::StrongFocus);
        other->setObjectName("scan");
        layout->addWidget(other);
        window.resize(1920, 1000);
        window.show();
        // Focus events reach widgets in the active window, and the tests that leave a field depend
        // on them.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }
    // Brings the table to rest after an edit. processEvents alone does not carry out deleteLater
    // here, so the deferred deletions are sent by hand; otherwise findChildren could still return
    // widgets of removed rows. The last pass handles what the deletions caused, such as a new
    // layout.
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    QStringList names() const
    {
        QStringList out;
        for (auto* l : table->findChildren<QLabel*>(QStringLiteral("goodsName")))
            out << l->text();
        return out;
    }
    // Looks the stepper up on each call, so the answer fits the rows as they stand after an edit.
    kit::ZeltoCountStepper* stepper(int row) const
    {
        return table->table()->row(row)->findChild<kit::ZeltoCountStepper*>(QStringLiteral("lineStepper"));
    }
};

} // namespace

TEST_F(BillEditSaleTableTest, OnScreenTheStepperAndTheDeleteIconEditTheBill)
{
    bill.outDetail = {tableLine("A", 1), tableLine("B", 2), tableLine("C", 1)};
    SaleTableScreen screen(bill);
    QStringList headers;
    for (auto* l : screen.table->findChildren<QLabel*>(QStringLiteral("columnTitle")))
        headers << l->text();
    EXPECT_EQ(headers.join(','), QStringLiteral("条码,商品名称,数量,单位,单价(元),优惠(元),小计(元)"));
    EXPECT_EQ(screen.names(), (QStringList{"A", "B", "C"}));

    // "-" down to 0 removes the line at once.
    QTest::mouseClick(screen.stepper(0)->subButton(), Qt::LeftButton);
    SaleTableScreen::settle();
    EXPECT_EQ(screen.names(), (QStringList{"B", "C"}));
    EXPECT_EQ(screen.changes, std::vector<bool>{true});

    // A typed 0 is held, and the line stays, until the field is left.
    auto* field = screen.stepper(1)->field();
    field->setFocus();
    // Without the selection the typed 0 would join the old 1 and could make another number.
    field->selectAll();
    QTest::keyClicks(field, "0");
    SaleTableScreen::settle();
    EXPECT_EQ(bill.outDetail.size(), 2u);
    EXPECT_EQ(field->text(), QStringLiteral("0"));
    // Moving the focus away is what ends the editing and removes C, leaving B.
    screen.window.findChild<QLabel*>("scan")->setFocus();
    SaleTableScreen::settle();
    ASSERT_EQ(bill.outDetail.size(), 1u);
    EXPECT_EQ(screen.names(), QStringList{"B"});

    // The delete icon.
    QTest::mouseClick(screen.table->findChild<QWidget*>(QStringLiteral("deleteLine")), Qt::LeftButton);
    SaleTableScreen::settle();
    EXPECT_TRUE(bill.outDetail.empty());
    EXPECT_TRUE(screen.names().isEmpty());
    EXPECT_EQ(screen.table->table()->rowCount(), 0);
}

TEST_F(BillEditSaleTableTest, OnScreenAt1920WideABarcodeShowsWholeUnderAHeaderOf80)
{
    GoodsDetailDto line = tableLine("雪碧 500ml", 2, "3");
    line.fullbarcode = QStringLiteral("6900000000028");
    bill.outDetail = {line};
    SaleTableScreen screen(bill);
    // All the numbers below follow from this width, so a window held smaller by the screen stops
    // the test here.
    ASSERT_EQ(screen.window.width(), 1920);

    // The barcode column: 8 of the weights 74, less its insets of 30 and 20.
    QLabel* barcode = nullptr;
    for (auto* l : screen.table->table()->row(0)->findChildren<QLabel*>(QStringLiteral("cellText")))
        if (l->text() == line.fullbarcode)
            barcode = l;
    ASSERT_NE(barcode, nullptr);
    const QWidget* row = screen.table->table()->row(0);
    // 30 is the left inset. On the right, the column is int(207.57) = 207 wide and the inset is
    // 20, so the text must end by 187, which leaves 157 pixels for 13 digits.
    EXPECT_EQ(barcode->mapTo(row, QPoint(0, 0)).x(), 30);
    EXPECT_LE(barcode->mapTo(row, QPoint(barcode->width(), 0)).x(), int(8.0 / 74 * 1920) - 20);
    EXPECT_LE(barcode->fontMetrics().horizontalAdvance(barcode->text()), barcode->contentsRect().width())
        << "the barcode is cut";

    const auto titles = screen.table->findChildren<QWidget*>(QStringLiteral("titleCell"));
    // One title cell for each of the seven default sale columns.
    ASSERT_EQ(titles.size(), 7);
    for (const QWidget* t : titles)
        EXPECT_EQ(t->height(), 80);
    EXPECT_EQ(screen.table->table()->row(0)->height(), 80);
}

// The return table's first column gives room to its tick, so its barcodes
// do not fit at 1920 wide: each shows cut where the cut is seen, and the
// goods that differ only in their last digits still look different.
TEST_F(BillEditSaleTableTest, OnScreenTheReturnTableShowsCutCodesApart)
{
    // Two pairs, each alike but for the last digits: 0028 and 0035, 5603 and 5610. A cut at the
    // end of the text would make the two codes of a pair look the same.
    const char* const codes[] = {"6900000000028", "6900000000035", "6900010005603", "6900010005610"};
    for (const char* code : codes) {
        GoodsDetailDto line = tableLine("雪碧 500ml", 1);
        line.fullbarcode = QString::fromLatin1(code);
        line.maxQty = 1;
        bill.inDetail.push_back(line);
    }
    QWidget window;
    sale::IndexScrollerController controller;
    auto* layout = new QVBoxLayout(&window);
    auto* table = new sale::BillEditSaleTableSelect(BillType::SaleBackBill, bill, &controller, &window);
    layout->addWidget(table);
    window.resize(1920, 1000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SaleTableScreen::settle();
    // The test is about the barcode sharing the first column with the tick, so another column
    // order would make it pass without meaning.
    ASSERT_EQ(table->rules().columnType(0), ColumnType::barCode);

    QStringList shown;
    for (int row = 0; row < int(std::size(codes)); ++row) {
        const QString code = QString::fromLatin1(codes[row]);
        SCOPED_TRACE(code.toStdString());
        // A cut cell no longer has the code as its text, so it is found by its tooltip, which
        // holds the full code.
        QLabel* cell = nullptr;
        for (auto* l : table->table()->row(row)->findChildren<QLabel*>(QStringLiteral("cellText")))
            if (l->text() == code || l->toolTip() == code)
                cell = l;
        ASSERT_NE(cell, nullptr) << "no cell holds the code";
        // Text widths depend on the font, so with a substitute font the measurements below would
        // say little.
        ASSERT_EQ(cell->font().family(), QStringLiteral("Noto Sans CJK SC"));
        const int room = cell->contentsRect().width();
        const int drawn = cell->fontMetrics().horizontalAdvance(cell->text());
        EXPECT_LE(drawn, room) << "the text runs past its cell: " << cell->text().toStdString();
        if (cell->text() != code) {
            // 0x2026 is the ellipsis character. A shortened code has to show where it was cut and
            // keep the whole code within reach.
            EXPECT_TRUE(cell->text().contains(QChar(0x2026))) << "cut without a mark: " << cell->text().toStdString();
            EXPECT_EQ(cell->toolTip(), code);
        }
        shown << cell->text();
    }
    // A set drops duplicates, so equal sizes mean that all four shown texts differ.
    EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), shown.size()) << shown.join(' ').toStdString();
}

TEST_F(BillEditSaleTableTest, OnScreenACollapsedComboOpensWithItsSwitch)
{
    bill.outDetail = tableCombo();
    SaleTableScreen screen(bill);
    // The folded row exists but is hidden, so it is reached by its number before and after the
    // switch.
    EXPECT_FALSE(screen.table->table()->row(1)->isVisible());
    auto* fold = screen.table->findChild<QWidget*>(QStringLiteral("comboSwitch"));
    ASSERT_TRUE(fold);
    QTest::mouseClick(fold, Qt::LeftButton);
    SaleTableScreen::settle();
    EXPECT_TRUE(screen.table->table()->row(1)->isVisible());
    // Searched for again instead of using `fold`, since the tap may have replaced the row's
    // widgets.
    EXPECT_EQ(screen.table->findChild<QWidget*>(QStringLiteral("comboSwitch"))->findChild<QLabel*>()->text(),
              QStringLiteral("收起"));
}

TEST_F(BillEditSaleTableTest, OnScreenTheHeaderTickSwitchesEveryReturnLine)
{
    GoodsDetailDto a = tableLine("A", 2);
    a.maxQty = 2;
    GoodsDetailDto b = tableLine("B", 1);
    b.maxQty = 1;
    bill.inDetail = {a, b};
    QWidget window;
    sale::IndexScrollerController controller;
    auto* layout = new QVBoxLayout(&window);
    auto* table = new sale::BillEditSaleTableSelect(BillType::SaleBackBill, bill, &controller, &window);
    int changes = 0;
    table->setOnChanged([&changes](model::GoodsBillDto&, bool) { ++changes; });
    layout->addWidget(table);
    window.resize(1920, 800);
    window.show();
    SaleTableScreen::settle();
    // The tick is named "tickOn" or "tickOff" after its state, so this returns null once the
    // header is unticked. It searches on each call because the widget may be a new one after a
    // tap.
    auto headerTick = [table] { return table->table()->headerArea()->findChild<QWidget*>(QStringLiteral("tickOn")); };
    ASSERT_TRUE(headerTick());
    QTest::mouseClick(headerTick(), Qt::LeftButton);
    SaleTableScreen::settle();
    EXPECT_EQ(bill.inDetail[0].unitQty, Decimal(0));
    EXPECT_EQ(bill.inDetail[1].unitQty, Decimal(0));
    // One tap on the header tick gives two reports, as many as there are lines, so a listener must
    // not count reports as taps.
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(headerTick());
    auto* off = table->table()->headerArea()->findChild<QWidget*>(QStringLiteral("tickOff"));
    ASSERT_TRUE(off);
    QTest::mouseClick(off, Qt::LeftButton);
    SaleTableScreen::settle();
    // The most of each line is restored, 2 and 1, although the quantities were 0 in between.
    EXPECT_EQ(bill.inDetail[0].unitQty, Decimal(2));
    EXPECT_EQ(bill.inDetail[1].unitQty, Decimal(1));
    EXPECT_TRUE(headerTick());
}

TEST_F(BillEditSaleTableTest, OnScreenATappedRowOpensItsDetailAndConfirmReplacesTheLine)
{
    // A full main window instead of the bare one above, because the row's detail page opens in the
    // window that has the navigator.
    kit::MainWindow window;
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    sale::IndexScrollerController controller;
    bill.outDetail = {tableLine("A", 1), tableLine("B", 1)};
    bill.outDetail[0].memo = QStringLiteral("手动修改零售价");
    auto* table = new sale::BillEditSaleTable(BillType::SaleBill, bill, &controller);
    std::vector<bool> changes;
    table->setOnChanged([&changes](model::GoodsBillDto&, bool focus) { changes.push_back(focus); });
    layout->addWidget(table);
    window.navigator()->push(host);
    window.resize(1920, 1080);
    window.show();
    QApplication::setActiveWindow(&window);
    SaleTableScreen::settle();

    // The corner of the row lies clear of its stepper and delete icon, which would take the tap
    // for themselves.
    QTest::mouseClick(table->table()->row(1), Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    auto* page = window.findChild<goods::PtypeDetailPage*>(QStringLiteral("ptypeDetailPage"));
    ASSERT_TRUE(page);
    page->rules().onCountChange(QStringLiteral("4"));
    page->confirmClicked();
    SaleTableScreen::settle();
    EXPECT_EQ(bill.outDetail[1].unitQty, Decimal(4));
    // Both lines had quantity 1, so this shows that the page's result went to the tapped row and
    // not to the first.
    EXPECT_EQ(bill.outDetail[0].unitQty, Decimal(1));
    // Opening the page, changing the quantity in it and confirming give a single report between
    // them.
    EXPECT_EQ(changes, std::vector<bool>{true});
}
