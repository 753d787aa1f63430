// The goods-line detail: edit rights by bill kind and permission, the
// discount, price, quantity, gift and retail price edits on a copy of the
// bill, the checks of "确定", and the dialog on screen.
#include "TestSupport.h"

#include "goods/PtypeDetailPage.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using core::Decimal;
using goods::PtypeDetailRights;
using goods::PtypeDetailRules;
using model::BillType;
using model::GoodsDetailDto;

namespace {

// The price goes in before the quantity, and the quantity goes through the pricing rule rather
// than a plain assignment, so the rule already finds a price on the line when it runs. By default
// that is 2 at 10.
GoodsDetailDto detailLine(int qty = 2, const char* price = "10")
{
    GoodsDetailDto l;
    l.ptypeId = QStringLiteral("500001");
    l.pFullName = QStringLiteral("可乐");
    l.unitId = QStringLiteral("1");
    l.unitName = QStringLiteral("瓶");
    l.currencyPrice = Decimal::parseOr0(price);
    pricing::GoodsQtyUtil::onQtyChange(l, Decimal(qty));
    return l;
}

// The chained assignment opens all five rights at once. It is the default of the fixture's
// rules(), so a test about narrower rights has to pass its own set.
PtypeDetailRights allRights()
{
    PtypeDetailRights r;
    r.modifyPrice = r.discount = r.price = r.gift = r.retailPrice = true;
    return r;
}

class PtypeDetailTest : public ::testing::Test {
protected:
    // The display helper is reset through a static call, so its state does not belong to the
    // fixture. Resetting before and after keeps one test's settings from reaching the next.
    void SetUp() override { pricing::DecimalDisplayHelper::reset(); }
    void TearDown() override { pricing::DecimalDisplayHelper::reset(); }

    PtypeDetailRules rules(BillType type = BillType::SaleBill, bool editable = true,
                           PtypeDetailRights rights = allRights())
    {
        PtypeDetailRules r(0, bill, type, editable, rights, config);
        // The lambda captures the fixture and not r, so it still points to the right list after r
        // is returned by value.
        r.toast = [this](const QString& t) { toasts << t; };
        return r;
    }

    // Members are built in this order and destroyed in reverse, so the temporary data home stands
    // before the settings and the bill exist and outlives them.
    testsupport::TempDataHome home;
    settings::SystemConfigDto config;
    model::GoodsBillDto bill;
    // Collects the toasts of all the rules a test builds; a test that runs several cases clears it
    // itself.
    QStringList toasts;
};

} // namespace

// The same full permission is put to three kinds of bill: price changing opens for a sale and an
// exchange but stays shut for a return.
TEST_F(PtypeDetailTest, RightsByBillKindAndPermission)
{
    settings::PermissionDto all;
    all.recordsheetSaleBillmodifyPrice = true;
    all.shopsalesalesettingeditDetailDiscount = true;
    all.shopsalesalesettingeditDetailPrice = true;
    all.shopsalesalesettingeditGift = true;
    all.shopsalesalesettingeditRetailPrice = true;
    EXPECT_TRUE(PtypeDetailRights::of(all, BillType::SaleBill).modifyPrice);
    EXPECT_TRUE(PtypeDetailRights::of(all, BillType::SaleChangeBill).modifyPrice);
    EXPECT_FALSE(PtypeDetailRights::of(all, BillType::SaleBackBill).modifyPrice);
    // A default permission grants nothing, so one expression over the five flags is enough: a
    // single true among them fails it.
    const auto none = PtypeDetailRights::of(settings::PermissionDto{}, BillType::SaleBill);
    EXPECT_FALSE(none.modifyPrice || none.discount || none.price || none.gift || none.retailPrice);

    // On a return only the quantity, the batch and the serial numbers change.
    GoodsDetailDto l = detailLine(1);
    l.maxQty = 5;
    l.completedQty = 2;
    l.batchenabled = true;
    l.snenabled = 2;
    // The return's line sits in inDetail, while the sale tests fill outDetail; the bill type
    // passed to the rules has to match the list that was filled.
    bill.inDetail = {l};
    // The line counts as editable here, so whatever is closed below is closed by the kind of bill
    // or its rights and not by the lock.
    auto back = rules(BillType::SaleBackBill, true, PtypeDetailRights::of(all, BillType::SaleBackBill));
    EXPECT_FALSE(back.discountEnabled());
    EXPECT_FALSE(back.priceEnabled());
    EXPECT_FALSE(back.giftSwitchActive());
    // The call reports its refusal by returning false, besides the switch showing as inactive.
    EXPECT_FALSE(back.toggleGift());
    EXPECT_FALSE(back.unitChipActive());
    EXPECT_FALSE(back.retailEditShown());
    EXPECT_TRUE(back.batchButtonShown());
    EXPECT_TRUE(back.serialButtonShown());
    EXPECT_FALSE(back.picksStoreBatch());
    // What may still be returned is the maximum less what is already completed: 5 - 2 = 3. The
    // typed 9 below is cut to that 3 and not rejected.
    EXPECT_EQ(back.maxQty(), Decimal(3));
    back.onCountChange(QStringLiteral("9"));
    EXPECT_EQ(back.line().unitQty, Decimal(3));

    // A line that may not be edited (a promotion gift) keeps its gift switch still.
    bill.outDetail = {detailLine()};
    auto locked = rules(BillType::SaleBill, false);
    // These rules hold all rights, so the keypad, the gift switch and the unit chip are shut by
    // the editable flag alone.
    EXPECT_FALSE(locked.keypadShown());
    EXPECT_FALSE(locked.giftSwitchActive());
    EXPECT_FALSE(locked.unitChipActive());
    EXPECT_TRUE(locked.discountEnabled()); // the fields follow the rights only
}

// Discount and sale price are two views of one line: editing either recalculates the other and the
// totals.
TEST_F(PtypeDetailTest, DiscountAndPriceEdits)
{
    bill.outDetail = {detailLine(2, "10")};
    auto r = rules();
    // The discount is typed in tenths, so 9.5 becomes the factor 0.95. The price follows as 10 ×
    // 0.95 = 9.5 and the total as 9.5 × 2 = 19.
    r.onDiscountChange(QStringLiteral("9.5"));
    EXPECT_EQ(r.line().discount, Decimal::parseOr0("0.95"));
    EXPECT_EQ(r.line().discountPrice, Decimal::parseOr0("9.5"));
    EXPECT_EQ(r.line().discountTotal, Decimal(19));
    EXPECT_EQ(r.totalText(), QStringLiteral("19"));

    // Typed as 12 it would be a factor of 1.2, above the retail price, so it is capped at 1.
    r.onDiscountChange(QStringLiteral("12"));
    EXPECT_EQ(r.line().discount, Decimal(1));

    // A sale price above the retail price of 10 is pulled back to 10 with a toast. The exact list
    // also shows that the capped discount before it raised none.
    r.onDiscountPriceChange(QStringLiteral("12"));
    EXPECT_EQ(r.line().discountPrice, Decimal(10));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("售价不能大于单价！")});
    // Backwards from the price: 8 / 10 gives the discount 0.8.
    r.onDiscountPriceChange(QStringLiteral("8"));
    EXPECT_EQ(r.line().discountPrice, Decimal(8));
    EXPECT_EQ(r.line().discount, Decimal::parseOr0("0.8"));

    // The bill under work never changes.
    EXPECT_EQ(bill.outDetail[0].discount, Decimal(1));
}

TEST_F(PtypeDetailTest, GiftSwitchAndRetailPrice)
{
    bill.outDetail = {detailLine(2, "10")};
    auto r = rules();
    // Turning a line into a gift zeroes its price and total and shuts the keypad and the discount
    // field, so no edit can put a price on it meanwhile.
    ASSERT_TRUE(r.toggleGift());
    EXPECT_TRUE(r.line().gift);
    EXPECT_EQ(r.line().discountPrice, Decimal(0));
    EXPECT_EQ(r.line().discountTotal, Decimal(0));
    EXPECT_FALSE(r.keypadActive());
    EXPECT_FALSE(r.discountEnabled());
    // Switching back starts from the full retail price: discount 1, price 10, total 10 × 2 = 20.
    ASSERT_TRUE(r.toggleGift());
    EXPECT_EQ(r.line().discount, Decimal(1));
    EXPECT_EQ(r.line().discountPrice, Decimal(10));
    EXPECT_EQ(r.line().discountTotal, Decimal(20));

    // Entering the price the line already has does not count as a change.
    r.applyRetailPrice(QStringLiteral("10"));
    EXPECT_FALSE(r.retailPriceChanged());
    // The discount is set first to show that a new retail price throws it away: the total is 12 ×
    // 2 = 24, not 12 × 0.9 × 2 = 21.6.
    r.onDiscountChange(QStringLiteral("9"));
    r.applyRetailPrice(QStringLiteral("12"));
    EXPECT_TRUE(r.retailPriceChanged());
    EXPECT_EQ(r.line().discount, Decimal(1));
    EXPECT_EQ(r.line().discountTotal, Decimal(24));
}

// A unit change either goes through whole, with the new unit's price, or leaves the line as it was
// and says why. The three refusals differ in how the loader fails to give a price.
TEST_F(PtypeDetailTest, ANewUnitTakesItsOwnPriceOrIsRefused)
{
    model::PtypeUnitDto box;
    box.id = QStringLiteral("2");
    box.unitName = QStringLiteral("箱");
    box.unitRate = 12;
    // The store's price book: a box costs 110.
    const auto priceBook = [](QObject*, std::vector<GoodsDetailDto>& lines) -> QCoro::Task<backend::Result<bool>> {
        // Stays true only if the lines asked about already carry the new unit, so the priced case
        // also proves that changeUnit sets the unit before it asks. The price is written into the
        // lines in place.
        bool all = true;
        for (auto& l : lines) {
            all = all && l.unitId == QStringLiteral("2");
            if (l.unitId == QStringLiteral("2"))
                l.currencyPrice = Decimal(110);
        }
        co_return all;
    };
    // The request itself fails; the error's message is expected after the fixed text in the toast.
    const auto failing = [](QObject*, std::vector<GoodsDetailDto>&) -> QCoro::Task<backend::Result<bool>> {
        backend::RequestError e;
        e.kind = backend::RequestError::Kind::Other;
        e.message = QStringLiteral("网络不可用");
        co_return e;
    };
    // The request succeeds but its answer is false, which is told apart from an error and gets the
    // text for a missing price.
    const auto noPrice = [](QObject*, std::vector<GoodsDetailDto>&) -> QCoro::Task<backend::Result<bool>> {
        co_return false;
    };
    struct Case {
        const char* name;
        // May be empty, as in the last case; that has to end in the missing-price refusal and not
        // in a call of an empty function.
        PtypeDetailRules::UnitPriceLoader loader;
        bool changed;
        const char* unit;
        const char* price;
        const char* total; // of the 2 units
        QString toast;
    };
    const Case cases[] = {
        {"priced", priceBook, true, "箱", "110", "220", QString()},
        // Refused: the piece keeps its retail price of 12 at 9折.
        {"the request failed", failing, false, "瓶", "12", "21.6",
         PtypeDetailRules::unitPriceFailedText + QStringLiteral("：网络不可用")},
        {"no price for the unit", noPrice, false, "瓶", "12", "21.6", PtypeDetailRules::unitPriceMissingText},
        {"nothing to ask", {}, false, "瓶", "12", "21.6", PtypeDetailRules::unitPriceMissingText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture and outlives the round, so an earlier refusal would
        // otherwise be counted again.
        toasts.clear();
        bill.outDetail = {detailLine(2, "10")};
        auto r = rules();
        // The retail price comes before the discount because a new retail price resets the
        // discount. In this order the line stands at 12 × 0.9 × 2 = 21.6.
        r.applyRetailPrice(QStringLiteral("12"));
        r.onDiscountChange(QStringLiteral("9"));
        // line() gives write access to the working copy. The member price belongs to the old unit,
        // so it has to be gone after a change and still there after a refusal.
        r.line().saleOtypeVipPrice = QStringLiteral("9");
        EXPECT_EQ(testsupport::waitFor(r.changeUnit(nullptr, box, c.loader)), c.changed);
        EXPECT_EQ(r.line().unitName, QString::fromUtf8(c.unit));
        EXPECT_EQ(r.line().currencyPrice, Decimal::parseOr0(c.price));
        // After the change the old discount is gone too: 110 × 2 = 220. A refusal leaves 21.6.
        EXPECT_EQ(r.line().discountTotal, Decimal::parseOr0(c.total));
        // The price of the new unit is not an edit by hand, so the mark set by the 12 is cleared
        // along with the old unit.
        EXPECT_EQ(r.retailPriceChanged(), !c.changed);
        EXPECT_EQ(r.line().saleOtypeVipPrice.has_value(), !c.changed);
        EXPECT_EQ(toasts, c.toast.isEmpty() ? QStringList() : QStringList{c.toast});
    }
}

TEST_F(PtypeDetailTest, QuantityAndSerialNumbers)
{
    GoodsDetailDto l = detailLine(1);
    l.snenabled = 1;
    l.batchenabled = true;
    bill.outDetail = {l};
    auto r = rules();
    // With batches enabled, serial numbers wait for a batch number; once one is set, the refusal
    // is nullopt.
    EXPECT_EQ(r.serialRefusal(), QStringLiteral("请先选择批次号"));
    r.line().batchNo = QStringLiteral("B1");
    EXPECT_EQ(r.serialRefusal(), std::nullopt);

    // A copy stands in for what the choice of serial numbers hands back: three numbers and the
    // matching quantity.
    GoodsDetailDto bound = r.line();
    for (const char* n : {"S1", "S2", "S3"}) {
        model::PtypeSerialNoDto s;
        s.snno = QString::fromUtf8(n);
        bound.serialNoList.push_back(s);
    }
    bound.unitQty = 3;
    // Taking over the serial numbers also takes their quantity and reprices the line: 3 × 10 = 30.
    r.applySerials(bound);
    EXPECT_EQ(r.qtyText(), QStringLiteral("3"));
    EXPECT_EQ(r.line().discountTotal, Decimal(30));
    // Fewer pieces than bound serial numbers is refused: 2 is below 3, so the quantity stays and a
    // toast says so.
    r.onCountChange(QStringLiteral("2"));
    EXPECT_EQ(r.line().unitQty, Decimal(3));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("商品数量不能小于序列号数量")});
}

// submit() gives the edited line and the whole list of lines, or nothing when a check fails.
TEST_F(PtypeDetailTest, Confirming)
{
    struct Case {
        const char* name;
        bool manualBefore;
        const char* discount; // typed, or none
        bool manualAfter;
    } const cases[] = {
        {"unchanged stays unmarked", false, nullptr, false},
        {"a new discount marks it", false, "9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoodsDetailDto l = detailLine(2);
        l.manualPrice = c.manualBefore;
        // The second line is there to show that the result holds the whole list, with the edit in
        // its own place, index 0.
        bill.outDetail = {l, detailLine(1)};
        auto r = rules();
        if (c.discount)
            r.onDiscountChange(QString::fromUtf8(c.discount));
        const auto result = r.submit();
        ASSERT_TRUE(result);
        // The mark for a manual price comes from a real change of the line; confirming an
        // untouched line must not set it.
        EXPECT_EQ(result->line.manualPrice, c.manualAfter);
        ASSERT_EQ(result->lines.size(), 2u);
        EXPECT_EQ(result->lines[0].discount, result->line.discount);
    }

    // A negative subtotal keeps the dialog open.
    bill.outDetail = {detailLine(2)};
    auto r = rules();
    // The subtotal is written straight into the working copy to put a negative value in front of
    // the check in submit().
    r.line().currencyDisedTotal = Decimal(-1);
    EXPECT_FALSE(r.submit());
    EXPECT_EQ(toasts.back(), QStringLiteral("小计不能为负"));

    // An index that names no line gives nothing.
    PtypeDetailRules none(4, bill, BillType::SaleBill, true, allRights(), config);
    // Index 4 lies past the single line of the bill. The rules can still be built, but they report
    // themselves invalid and submit nothing.
    EXPECT_FALSE(none.valid());
    EXPECT_FALSE(none.submit());
}

TEST_F(PtypeDetailTest, OnScreenOnlyConfirmHandsTheLineBack)
{
    kit::MainWindow window;
    window.navigator()->push(new QLabel("home"));
    window.resize(1920, 1080);
    window.show();
    QApplication::setActiveWindow(&window);
    bill.outDetail = {detailLine(2)};

    struct Case {
        const char* name;
        bool editable;
        bool confirm;
    } const cases[] = {{"editable, confirmed", true, true}, {"locked, closed", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto task = goods::PtypeDetailPage::open(&window, 0, bill, BillType::SaleBill, c.editable);
        QApplication::processEvents();
        // The page and its buttons are found by object name, so renaming them in the page breaks
        // this test.
        auto* page = window.findChild<goods::PtypeDetailPage*>(QStringLiteral("ptypeDetailPage"));
        ASSERT_TRUE(page);
        // An editable line has the keyboard and a locked one a plain quantity label instead, so
        // the two checks mirror each other.
        EXPECT_EQ(page->keyboard() != nullptr, c.editable);
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("detailQtyText")) != nullptr, !c.editable);
        if (c.confirm)
            QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("detailConfirm")), Qt::LeftButton);
        else
            QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("detailClose")), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(task.isReady());
        const auto result = testsupport::waitFor(task);
        EXPECT_EQ(result.has_value(), c.confirm);
        // processEvents() leaves deferred deletions alone, so they are sent here. A closed page
        // still waiting for deletion could otherwise be the one findChild meets in the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
