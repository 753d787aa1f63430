/*
 * Covers the sale screens from the bill rules up to the widgets. The rule tests call BillTool on
 * hand-built lines and bills and need no window. The page tests run a small subclass of the shared
 * sale page that counts its start-up calls and logs its end, which shows when it joins and leaves
 * the event bus. The last tests drive the goods table through its scroll controller and open and
 * close the items that report a failed save. Bus deliveries and scrolling finish only when the
 * event loop runs, so those tests pump it before checking.
 */
#include "StoreFixture.h"
#include "model/bill/BillSaveResultDto.h"
#include "sale/BaseTableWidget.h"
#include "sale/BillTool.h"
#include "sale/ExceptionItemWidget.h"
#include "sale/SaleBusinessPage.h"
#include "sale/SaleEventBus.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <array>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using model::BillType;
using model::GoodsDetailDto;
using sale::BillTool;

namespace {

// An id of "0" stands for no combo. A line that has a parent and is not itself a combo row also
// gets a comboDetailId: "汉堡" under "c1" gets "cd-汉堡", while the combo row "套餐" and the plain lines
// get none.
GoodsDetailDto screenLine(const char* name, bool comboRow = false, const char* rowId = "0", const char* parentId = "0")
{
    GoodsDetailDto l;
    l.pFullName = QString::fromUtf8(name);
    l.comboRow = comboRow;
    l.comboRowId = QString::fromUtf8(rowId);
    l.comboRowParId = QString::fromUtf8(parentId);
    if (!comboRow && QString::fromUtf8(parentId) != QStringLiteral("0"))
        l.comboDetailId = QStringLiteral("cd-") + QString::fromUtf8(name);
    return l;
}

// A line without a name yields an empty string, so the list keeps one entry per line and positions
// still match.
QStringList screenLineNames(const std::vector<GoodsDetailDto>& lines)
{
    QStringList out;
    for (const auto& l : lines)
        out << l.pFullName.value_or(QString());
    return out;
}

// A combo "套餐" of two lines between two plain lines.
std::vector<GoodsDetailDto> screenComboBill()
{
    return {screenLine("可乐"), screenLine("套餐", true, "c1"), screenLine("汉堡", false, "0", "c1"), screenLine("薯条", false, "0", "c1"),
            screenLine("咖啡")};
}

} // namespace

TEST(SaleBillRulesTest, TheBillAmountMustStayBelowOneBillion)
{
    // The two signs are not bounded alike: 999999999.99 passes and 1000000000 does not, but on the
    // negative side -999999999 is already refused while -99999999.5 passes.
    struct Case {
        const char* amount;
        bool passes;
    } const cases[] = {{"999999999.99", true}, {"1000000000", false}, {"-999999999", false},
                       {"-99999999.5", true},  {"0", true},           {"1000000000.00", false}};
    for (const Case& c : cases) {
        QString message;
        EXPECT_EQ(BillTool::checkBillTotalIsTooLarge(QString::fromUtf8(c.amount), &message), c.passes) << c.amount;
        EXPECT_EQ(message, c.passes ? QString() : QStringLiteral("单据金额必须小于1000000000")) << c.amount;
    }
}

TEST(SaleBillRulesTest, TheScanPayAmountIsTheLastAggregatedScanPayment)
{
    model::GoodsBillDto bill;
    EXPECT_EQ(BillTool::getPayTotal(bill), QStringLiteral("0"));
    // Only type 2 counts here, and the last one replaces the earlier: the result is 20, not 10 +
    // 20 = 30, and the type 0 payment of 7 after it changes nothing. A bill with no payments gives
    // "0".
    const std::pair<long long, const char*> payments[] = {{2, "10"}, {1, "5"}, {2, "20"}, {0, "7"}};
    for (const auto& [type, amount] : payments) {
        model::PaymentDto p;
        p.paywayType = type;
        p.currencyAtypeTotal = QString::fromUtf8(amount);
        bill.payment.push_back(p);
    }
    EXPECT_EQ(BillTool::getPayTotal(bill), QStringLiteral("20"));
}

TEST(SaleBillRulesTest, CombosAreDeletedAndFoldedWithTheirLines)
{
    auto lines = screenComboBill();
    // Index 1 is the combo row, so its two lines at 2 and 3 go with it and only the plain lines at
    // 0 and 4 remain.
    BillTool::deleteGoods(1, lines);
    EXPECT_EQ(screenLineNames(lines), (QStringList{"可乐", "咖啡"}));
    lines = screenComboBill();
    BillTool::deleteGoods(2, lines);
    EXPECT_EQ(screenLineNames(lines), (QStringList{"可乐", "套餐", "薯条", "咖啡"})) << "a combo's line goes alone";

    lines = screenComboBill();
    // Each call flips the combo row and its lines together: the first shows indexes 1 to 3, the
    // second hides them again. The plain lines around them stay untouched.
    BillTool::showComboRowDetail(1, lines);
    EXPECT_TRUE(lines[1].visible && lines[2].visible && lines[3].visible);
    EXPECT_FALSE(lines[0].visible || lines[4].visible);
    BillTool::showComboRowDetail(1, lines);
    EXPECT_FALSE(lines[1].visible || lines[2].visible || lines[3].visible);

    EXPECT_EQ(screenLineNames(BillTool::getComboDetailsFromGoodsList(screenComboBill(), screenComboBill()[1])), (QStringList{"汉堡", "薯条"}));
    // A plain line's comboRowId is "0", the same value the other plain lines carry as parent id.
    // It must still collect nothing, so matching ids alone is not enough.
    EXPECT_TRUE(BillTool::getComboDetailsFromGoodsList(screenComboBill(), screenComboBill()[0]).empty());
}

TEST(SaleBillRulesTest, WhichLinesOpenTheDetailEditor)
{
    GoodsDetailDto couponGift = screenLine("赠品");
    // The entry under "giftCoupon" is what marks this gift, even with a default-built value; the
    // promotion gift is marked by its own flag instead.
    couponGift.preferentialHelp.set(QStringLiteral("giftCoupon"), model::PreferentialDto{});
    GoodsDetailDto promotionGift = screenLine("促销赠品");
    promotionGift.promotionGift = true;
    const struct {
        const char* name;
        GoodsDetailDto line;
        bool enabled;
    } cases[] = {
        {"plain line", screenLine("可乐"), true},
        {"combo line", screenComboBill()[1], true},
        {"combo's line", screenComboBill()[2], false},
        {"gift-coupon gift", couponGift, false},
        {"promotion gift", promotionGift, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BillTool::checkPtypeDetailEnable(c.line), c.enabled) << c.name;
}

TEST(SaleBillRulesTest, LinesGoToTheSideTheBillKindTakes)
{
    const struct {
        BillType kind;
        bool out;
    } cases[] = {{BillType::SaleBill, true}, {BillType::SaleChangeBill, true}, {BillType::SaleBackBill, false}};
    for (const auto& c : cases) {
        model::GoodsBillDto bill;
        // An exchange bill has both sides, but lines set through this call go to the outgoing one;
        // only the return bill takes them in.
        BillTool::setGoodsDetails(bill, c.kind, {screenLine("可乐")});
        EXPECT_EQ(bill.outDetail.size(), c.out ? 1u : 0u);
        EXPECT_EQ(bill.inDetail.size(), c.out ? 0u : 1u);
    }
}

namespace {

// The log lives outside the page so that the page's destructor can write to it and the test can
// read it after the delete.
std::vector<QString>& lifecycleLog()
{
    static std::vector<QString> log;
    return log;
}

// A screen as the bill screens will be: its own start-up and its own end
// (the weighed-goods screen stops its scale there).
class TestSalePage : public sale::SaleBusinessPage {
public:
    explicit TestSalePage(sale::SaleScreen screen) : sale::SaleBusinessPage(screen) {}
    // A derived destructor runs before the base class's, so the count logged here still includes
    // this page's own subscription.
    ~TestSalePage() override
    {
        lifecycleLog().push_back(QStringLiteral("screen end, bus listeners ")
                                 + QString::number(sale::SaleEventBus::listenerCount(sale::SaleEvents::doClear)));
    }
    int initStates = 0;
    int promotionQuestions = 0;

protected:
    // The subscription happens here, not in the constructor, so a page that is built but never
    // started adds no listener. Returning nullopt hands the base class no task to wait for.
    std::optional<QCoro::Task<void>> onInitState() override
    {
        ++initStates;
        subscribeSaleEvents();
        return std::nullopt;
    }
    // Only counts the call, so the test can see that the question is asked once; co_return makes
    // the empty body a coroutine.
    QCoro::Task<void> askPromotionAutomation() override
    {
        ++promotionQuestions;
        co_return;
    }
};

class SaleBusinessPageTest : public StoreTest {};

} // namespace

TEST_F(SaleBusinessPageTest, EachScreenHasItsFrameAndBillKind)
{
    const struct {
        sale::SaleScreen screen;
        bool appBar, endDrawer;
        BillType kind;
    } cases[] = {
        {sale::SaleScreen::normal, false, false, BillType::SaleBill},
        {sale::SaleScreen::fresh, false, true, BillType::SaleBill},
        {sale::SaleScreen::back, true, false, BillType::SaleBackBill},
        {sale::SaleScreen::change, true, false, BillType::SaleChangeBill},
    };
    for (const auto& c : cases) {
        // The page is never shown, so these values must already be right after construction.
        TestSalePage page(c.screen);
        EXPECT_EQ(page.pageOptions().showAppBar, c.appBar);
        EXPECT_EQ(page.pageOptions().showEndDrawer, c.endDrawer);
        EXPECT_EQ(page.business().billType, c.kind);
        EXPECT_EQ(page.business().title, QStringLiteral("收银"));
        EXPECT_FALSE(page.scanPayRunning);
        EXPECT_TRUE(page.scanPayRequest.empty());
    }
}

TEST_F(SaleBusinessPageTest, StartsOnceAndEndsWithoutItsBusSubscription)
{
    lifecycleLog().clear();
    // Counts are compared with this starting value, so listeners left by others do not disturb the
    // test.
    const int before = sale::SaleEventBus::listenerCount(sale::SaleEvents::doClear);
    auto* page = new TestSalePage(sale::SaleScreen::normal);
    page->resize(800, 600);
    page->show();
    QApplication::processEvents();
    // Hiding and showing again must not start the page a second time; both counters stay at 1 and
    // the bus gains one listener, not two.
    page->hide();
    page->show();
    QApplication::processEvents();
    EXPECT_EQ(page->initStates, 1);
    EXPECT_EQ(page->promotionQuestions, 1);
    EXPECT_EQ(sale::SaleEventBus::listenerCount(sale::SaleEvents::doClear), before + 1);

    page->business().goodsBillDto.tips = QStringLiteral("少找零");
    // The tip is cleared only once the queued event is delivered, hence the processEvents before
    // the check.
    sale::SaleEventBus::fire(sale::SaleEvents::doClear);
    QApplication::processEvents();
    EXPECT_TRUE(page->business().goodsBillDto.tips.isEmpty()) << "a started screen hears the bus";

    delete page;
    ASSERT_EQ(lifecycleLog().size(), 1u);
    EXPECT_EQ(lifecycleLog()[0], QStringLiteral("screen end, bus listeners ") + QString::number(before + 1))
        << "the screen's own end runs while the bill is still there";
    EXPECT_EQ(sale::SaleEventBus::listenerCount(sale::SaleEvents::doClear), before);
    // Fired once more with the page deleted: the delivery must not reach the dead object.
    sale::SaleEventBus::fire(sale::SaleEvents::doClear);
    QApplication::processEvents();
}

namespace {

std::vector<sale::BaseTableContent> screenTableRows(int count)
{
    std::vector<sale::BaseTableContent> out;
    for (int i = 0; i < count; ++i) {
        sale::BaseTableContent c;
        c.cells = {new QLabel(QStringLiteral("商品%1").arg(i)), new QLabel(QStringLiteral("%1").arg(i))};
        out.push_back(std::move(c));
    }
    return out;
}

// Builds new labels on every call, so each setOptions gets widgets of its own. The controller is
// passed as a plain pointer and stays the caller's.
sale::BaseTableOptions screenTableOptions(int rowCount, sale::IndexScrollerController* controller,
                                    std::function<void(int)> onTap = {})
{
    sale::BaseTableOptions o;
    o.titleWidgets = {new QLabel(QStringLiteral("商品名称")), new QLabel(QStringLiteral("数量"))};
    o.columnWidths = {{600}, {500}};
    o.contents = screenTableRows(rowCount);
    o.controller = controller;
    o.onItemTap = std::move(onTap);
    return o;
}

void waitForScreenScroll(sale::BaseTableWidget& table)
{
    // The scroll is animated; the extra 100 ms lets it settle before the scroll bar is read.
    QTest::qWait(sale::BaseTableWidget::scrollMs + 100);
    Q_UNUSED(table);
}

} // namespace

TEST_F(SaleBusinessPageTest, TheScreenScrollsWhicheverTableIsAttached)
{
    TestSalePage page(sale::SaleScreen::normal);
    sale::IndexScrollerController* controller = page.tableScrollController();
    page.scrollToIndex(3); // no table yet: nothing happens
    {
        sale::BaseTableWidget table(screenTableOptions(30, controller));
        table.resize(700, 400);
        table.show();
        QApplication::processEvents();
        page.scrollToIndex(3);
        // Rows are 80 high, so index 3 starts at 3 × 80 = 240. The target is set at once, while
        // the scroll bar reaches it only after the animation. Thirty rows make 2400, far more than
        // the 400 high table, so the bar's range does not cut the value short.
        EXPECT_EQ(table.scrollTarget(), 240);
        waitForScreenScroll(table);
        EXPECT_EQ(table.bodyArea()->verticalScrollBar()->value(), 240);

        // The owner rebuilds the table with a new controller: only that one scrolls.
        sale::IndexScrollerController other;
        table.setOptions(screenTableOptions(30, &other));
        EXPECT_EQ(table.bodyArea()->verticalScrollBar()->value(), 240) << "the position survives a rebuild";
        page.scrollToIndex(0);
        // The page still holds the first controller, now detached, so the target stays at 240
        // instead of going to 0.
        EXPECT_EQ(table.scrollTarget(), 240);
        other.scrollToIndex(1);
        EXPECT_EQ(table.scrollTarget(), 80);
        // The first controller is attached again so that the end of the table is what detaches it.
        // It also frees the table from the second controller, which is declared later and
        // therefore destroyed first.
        table.setOptions(screenTableOptions(30, controller));
    }
    EXPECT_EQ(controller->attachedState(), nullptr);
    page.scrollToIndex(5); // the table is gone: nothing happens
}

TEST(ExceptionItemTest, EachItemShowsItsRecordAndTogglesAlone)
{
    const auto record = [](std::optional<QString> message, std::vector<std::array<const char*, 3>> details) {
        model::BillSaveExceptionDto r;
        r.message = std::move(message);
        std::vector<model::BillSaveExceptionDetailDTO> rows;
        for (const auto& d : details) {
            model::BillSaveExceptionDetailDTO row;
            // A blank string leaves the field unset, so {"", "", ""} becomes a detail row with
            // nothing in it rather than one with empty texts.
            if (*d[0])
                row.pfullname = QString::fromUtf8(d[0]);
            if (*d[1])
                row.propValues = QString::fromUtf8(d[1]);
            if (*d[2])
                row.message = QString::fromUtf8(d[2]);
            rows.push_back(row);
        }
        r.detailList = rows;
        return r;
    };
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* noMessage = sale::ExceptionItemWidget::fromRecord(record(std::nullopt, {{"可乐", "红色", "库存不足"}}), &dialog);
    auto* blankDetails = sale::ExceptionItemWidget::fromRecord(record(QStringLiteral("价格异常"), {{"", "", ""}}), &dialog);
    auto* second = sale::ExceptionItemWidget::fromRecord(
        record(QStringLiteral("批次异常"), {{"汉堡", "", "批次已过期"}, {"薯条", "大份", "无批次"}}), &dialog);
    layout->addWidget(noMessage);
    layout->addWidget(blankDetails);
    layout->addWidget(second);
    dialog.show();
    // The details' isVisible is true only if the dialog itself is shown, so the window must be up
    // before the toggles are tested.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    EXPECT_EQ(noMessage->titleLabel()->text(), QStringLiteral("保存失败，请联系管理员！"));
    EXPECT_EQ(blankDetails->toggle(), nullptr) << "details of blanks only: no toggle";
    EXPECT_EQ(blankDetails->details(), nullptr);
    ASSERT_NE(second->toggle(), nullptr);
    // The three parts are joined by single spaces and a missing one keeps its place, which gives
    // the two spaces after "汉堡". Rows are separated by a line break.
    EXPECT_EQ(static_cast<QLabel*>(second->details())->text(),
              QStringLiteral("汉堡  批次已过期\n薯条 大份 无批次"));

    QTest::mouseClick(second->toggle(), Qt::LeftButton);
    EXPECT_TRUE(second->details()->isVisible());
    EXPECT_EQ(second->toggle()->text(), QStringLiteral("收起"));
    EXPECT_FALSE(noMessage->details()->isVisible()) << "only the tapped item opens";
    EXPECT_EQ(noMessage->toggle()->text(), QStringLiteral("展开"));
    // A second tap folds the same item again, so the toggle works both ways.
    QTest::mouseClick(second->toggle(), Qt::LeftButton);
    EXPECT_FALSE(second->details()->isVisible());
}
