// The member's benefits on the running normal sale screen, against the
// simulator's demo member 王芳: a coupon and points chosen in their dialogs
// reprice the bill, a gift coupon brings its gift goods, and the coupons
// granted with the bill open from "新获得卡券".
#include "SimFixture.h"
#include "TestSupport.h"

#include "checkout/CardSelectDialog.h"
#include "checkout/UseScoreDialog.h"
#include "goods/CouponGiftSelect.h"
#include "goods/GiftRightsDialog.h"
#include "goods/PromotionGiftDialogs.h"
#include "goods/SaleCouponView.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "localdb/DatabaseHelper.h"
#include "member/VipModel.h"
#include "sale/BillEditSaleNormalPage.h"
#include "sale/PromotionTips.h"
#include "settings/SpTool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using core::Decimal;
using sale::BillEditSaleNormalPage;

namespace {

// Plays a cashier on the sale screen: codes go into the scan field, coupon, points and gift
// dialogs are worked mostly by mouse clicks, and the result is read back from the page's business
// object and widgets. The fixture saves cashier, store, rights and points rules first and only
// then builds the window and the page. The tests that price a member's benefits scan before they
// set the member, and take the payable amount after that as the base for their comparisons.
// Dialogs are looked up in the window's object tree, so each helper lets pending events run before
// it looks.
const QString benefitShirt = QStringLiteral("6900000000059"); // 纯棉T恤, 59.00

class NormalSaleBenefitsTest : public SimTest {
protected:
    // A fatal failure in here keeps the test body from running, so the tests may rely on a page
    // that is pushed and shown. The settings are saved ahead of the page's construction, so the
    // page starts with the store, the right to sell and the points rules in place.
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreCashier cashier;
        cashier.id = QStringLiteral("400001");
        ASSERT_TRUE(run(settings::SpTool::saveCashierInfo(cashier)));
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.otypeFullname = QStringLiteral("演示超市一店");
        store.ktypeId = QStringLiteral("600001");
        store.btypeId = QStringLiteral("700001");
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
        core::Json rights = core::Json::object();
        rights["recordsheetSaleBillcreate"] = true;
        ASSERT_TRUE(run(settings::SpTool::savePermission(rights)));
        // The demo company's points rules: 100 points are 1.00, at most half a bill.
        settings::ScoreConfiguration rules;
        rules.discountingProportion = 100;
        rules.discountingValue = Decimal::parseOr0("1.0");
        rules.discountingLimitType = 3;
        rules.discountingLimitPercent = Decimal(50);
        ASSERT_TRUE(run(settings::SpTool::saveScoreConfiguration(rules)));
        kit::HotkeyManager::resetForTests();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        window = std::make_unique<kit::MainWindow>();
        // The global navigator is set before the page exists, so whatever the page opens through
        // it finds this window.
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);
        page = new BillEditSaleNormalPage;
        window->navigator()->push(page).then([](const QVariant&) {});
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
    }
    // The window goes first, while the database and the simulator fixture are still up. The global
    // navigator was taken from that window, so it is cleared straight afterwards and not left
    // pointing at a destroyed object.
    void TearDown() override
    {
        window.reset();
        kit::Navigator::setGlobal(nullptr);
        kit::HotkeyManager::resetForTests();
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }

    // Returns once the scan shows on the bill: either the number of lines or the quantity of the
    // first line has changed. Both are needed, because a repeated code may add to its line: one
    // shirt scanned twice can stay at one line while its quantity goes from 1 to 2. A repeat has
    // to be of the first line's goods, since other quantities are not watched.
    void scan(const QString& code)
    {
        const size_t before = lines().size();
        // An empty bill has no front line to read, so the quantity starts as 0 here and the wait
        // below looks at it only when there was a line before.
        const Decimal qty = before ? lines().front().unitQty : Decimal(0);
        page->scanField()->setText(code);
        QTest::keyClick(page->scanField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return lines().size() != before || (before && lines().front().unitQty != qty); }));
    }
    // The demo member 王芳 (1200 points) set on the bill through the sale core.
    void setMember()
    {
        // The store id is the one saved in SetUp. The coupon button, checked at the end, appears
        // only with a member, so it shows that the page has taken the member in.
        auto loading = member::VipModel::getVipWithLevelScoreRightsCardById(nullptr, "950001", "300001");
        auto found = run(std::move(loading));
        ASSERT_TRUE(found && found.value());
        run(page->business().changeVip(*found.value()));
        QApplication::processEvents();
        ASSERT_TRUE(page->couponButton()->isVisibleTo(page));
    }
    // Gives the last dialog of the type in the window's object tree, or null when there is none.
    // Callers check for null before they use it.
    template <class T>
    T* dialog()
    {
        QApplication::processEvents();
        const auto all = window->findChildren<T*>();
        return all.isEmpty() ? nullptr : all.back();
    }
    std::vector<model::GoodsDetailDto>& lines() { return page->business().goodsBillDto.outDetail; }
    // Parsed from the bill's text total on each call, so a wait that calls it sees a new price as
    // soon as the bill is repriced.
    Decimal payable() { return Decimal::parseOr0(page->business().sumPosTotal); }
    // Chooses the shown card whose number holds `number` and confirms.
    void chooseCoupon(const QString& number)
    {
        QTest::mouseClick(page->couponButton(), Qt::LeftButton);
        auto* cards = dialog<checkout::CardSelectDialog>();
        ASSERT_NE(cards, nullptr);
        // The cards arrive asynchronously; a search typed before they are loaded would have
        // nothing to filter.
        ASSERT_TRUE(waitUntil([&] { return cards->rules().isLoaded(); }));
        cards->searchField()->setText(number);
        QApplication::processEvents();
        // The number must leave exactly one card, or the click on the first one could choose a
        // different coupon.
        ASSERT_EQ(cards->cardWidgets().size(), 1);
        QTest::mouseClick(cards->cardWidgets()[0], Qt::LeftButton);
        QApplication::processEvents();
        QTest::mouseClick(cards->findChild<QPushButton*>(QStringLiteral("cardConfirm")), Qt::LeftButton);
        QApplication::processEvents();
    }

    std::unique_ptr<kit::MainWindow> window;
    BillEditSaleNormalPage* page = nullptr;
};

} // namespace

// The steps build on each other: the coupon is added, the points are cut to 500, the points are
// switched off, and the coupon is removed last. The amounts are therefore compared with the step
// before and not with fixed prices.
TEST_F(NormalSaleBenefitsTest, ACouponAndPointsChosenInTheirDialogsRepriceTheBill)
{
    scan(benefitShirt);
    scan(benefitShirt);
    scan(benefitShirt);
    setMember();
    const Decimal before = payable();
    ASSERT_GE(before, Decimal(100)) << "the money coupon needs 100";

    chooseCoupon(QStringLiteral("NO940002")); // 满100减10元券
    ASSERT_TRUE(waitUntil([&] { return payable() == before - Decimal(10); })) << page->business().sumPosTotal.toStdString();
    ASSERT_NE(page->couponView(), nullptr);
    EXPECT_EQ(static_cast<goods::SaleCouponView*>(page->couponView())->limitTexts(),
              QStringList{QStringLiteral("满100元减10元")});
    EXPECT_EQ(page->business().selectedCards.size(), 1u);
    const Decimal afterCoupon = payable();

    // Points: a member's usable points are all taken unless the cashier
    // chooses otherwise: at most half the bill, at most the 1200 she has.
    ASSERT_TRUE(page->scoreButton()->isEnabled());
    QTest::mouseClick(page->scoreButton(), Qt::LeftButton);
    auto* points = dialog<checkout::UseScoreDialog>();
    ASSERT_NE(points, nullptr);
    const long long all = points->rules().choice().points;
    EXPECT_TRUE(points->rules().choice().all);
    // Half the bill in points is the amount times 50, as 100 points are worth 1.00. The bill is at
    // least 100 here, so that half is at least 5000 points and the member's 1200 are the smaller
    // limit.
    EXPECT_EQ(all, std::min<long long>(1200, (before * Decimal(50)).toLongLong()));
    EXPECT_EQ(points->useLabel()->text(), QStringLiteral("使用") + QString::number(all) + QStringLiteral("积分抵用"));
    EXPECT_EQ(points->leftLabel()->text(), QStringLiteral("剩余积分：") + QString::number(1200 - all));
    QTest::mouseClick(points->findChild<QWidget*>(QStringLiteral("scorePart")), Qt::LeftButton);
    points->pointsField()->selectAll();
    QTest::keyClicks(points->pointsField(), QStringLiteral("500"));
    // 500 points at 100 points for 1.0 make 5.0.
    EXPECT_EQ(points->moneyLabel()->text(), QStringLiteral("￥5.0"));
    QTest::mouseClick(points->findChild<QPushButton*>(QStringLiteral("scoreConfirm")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(page->business().scoreNum, 500);
    EXPECT_FALSE(page->business().scoreUseAll);
    // The price after the coupon already had all points taken off. With 1200 points replaced by
    // 500, the bill rises by 700 points, or 7.00. Both sides are multiplied by 100 so that points
    // and money can be added without dividing.
    EXPECT_EQ(payable() * Decimal(100), afterCoupon * Decimal(100) + Decimal(all) - Decimal(500));

    // Reopened: as it was left; switched off, no points at all.
    QTest::mouseClick(page->scoreButton(), Qt::LeftButton);
    points = dialog<checkout::UseScoreDialog>();
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->pointsField()->text(), QStringLiteral("500"));
    QTest::mouseClick(points->useSwitch(), Qt::LeftButton);
    QTest::mouseClick(points->findChild<QPushButton*>(QStringLiteral("scoreConfirm")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(page->business().scoreEnabled);
    // With points off, the whole deduction comes back: 1200 points add 12.00 to the price after
    // the coupon.
    EXPECT_EQ(payable() * Decimal(100), afterCoupon * Decimal(100) + Decimal(all));

    // The coupon strip's remove button drops the coupon: 10 more to pay.
    const Decimal withBoth = payable();
    auto removes = static_cast<goods::SaleCouponView*>(page->couponView())->removeButtons();
    ASSERT_EQ(removes.size(), 1);
    QTest::mouseClick(static_cast<QPushButton*>(removes[0]), Qt::LeftButton);
    // The removal is waited for on the chosen cards; the price and the strip are read only after
    // that.
    ASSERT_TRUE(waitUntil([&] { return page->business().selectedCards.empty(); }));
    QApplication::processEvents();
    EXPECT_GT(payable(), withBoth);
    // The strip exists only while a coupon is chosen.
    EXPECT_EQ(page->couponView(), nullptr);
}

TEST_F(NormalSaleBenefitsTest, AGiftCouponBringsItsGiftGoodsAtNoCharge)
{
    scan(benefitShirt);
    setMember();
    const Decimal before = payable();
    chooseCoupon(QStringLiteral("NO940004")); // 提货券: 2 pieces of its goods
    auto* gifts = dialog<goods::CouponGiftSelectPage>();
    ASSERT_NE(gifts, nullptr);
    ASSERT_NE(gifts->pageWidget(), nullptr);
    EXPECT_EQ(gifts->pageWidget()->remainingLabel()->text(), QStringLiteral("还可选2件赠品"));
    // Both free pieces are taken from the first goods offered, which uses up the coupon's
    // allowance of 2.
    gifts->pageWidget()->countTyped(0, QStringLiteral("2"));
    QTest::mouseClick(gifts->findChild<QPushButton*>(QStringLiteral("couponGiftConfirm")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return lines().size() == 2; }));
    QApplication::processEvents();
    const model::GoodsDetailDto& gift = lines().back();
    EXPECT_EQ(gift.unitQty, Decimal(2));
    const model::PreferentialDto* entry = gift.preferentialHelp.find(QStringLiteral("giftCoupon"));
    ASSERT_NE(entry, nullptr);
    // The gift line carries its value as a preferential entry under the coupon's own key. The
    // entry is above 0 while the payable amount stays the same, so the gift is priced and then
    // offset, not entered without a price.
    EXPECT_GT(entry->total, Decimal(0));
    EXPECT_EQ(payable(), before) << "the gift goods cost nothing";
}

// The badge needs two things at once, a granted coupon on the bill and a member. The test adds
// them one after the other and checks that neither the empty list nor the coupon alone shows it.
TEST_F(NormalSaleBenefitsTest, CouponsGrantedWithTheBillOpenFromTheirBadge)
{
    scan(benefitShirt);
    EXPECT_FALSE(page->giftRightsButton()->isVisibleTo(page));
    model::CouponGift granted;
    granted.pid = QStringLiteral("940002T");
    granted.couponName = QStringLiteral("满100减10元券");
    granted.unitQty = Decimal(1);
    granted.promotionId = QStringLiteral("P1");
    page->business().goodsBillDto.giftCouponList.push_back(granted);
    // The coupon was put straight into the bill's list, which tells the page nothing, so the page
    // is rebuilt by hand.
    page->rebuild();
    EXPECT_FALSE(page->giftRightsButton()->isVisibleTo(page)) << "only with a member";
    setMember();
    page->rebuild();
    ASSERT_TRUE(page->giftRightsButton()->isVisibleTo(page));

    QTest::mouseClick(page->giftRightsButton(), Qt::LeftButton);
    goods::GiftRightsDialog* rights = nullptr;
    // The lambda assigns the outer pointer, so the dialog found by the last poll is the one used
    // below.
    ASSERT_TRUE(waitUntil([&] { return (rights = dialog<goods::GiftRightsDialog>()) != nullptr; }));
    ASSERT_EQ(rights->rules().gifts().size(), 1u);
    EXPECT_EQ(rights->rules().textsOf(0).expiry, QStringLiteral("到期日期:领券后【30】天"));
    EXPECT_EQ(rights->rules().textsOf(0).kind, QStringLiteral("代金券"));
}

// An id with no promotion behind it still opens the dialog, which then has neither a promotion nor
// a content widget. Code that uses the dialog has to expect both to be null.
TEST_F(NormalSaleBenefitsTest, TheGiftViewOfAPromotionNoLongerKeptShowsNothing)
{
    goods::PromotionGiftCheckDialog::open(page, QStringLiteral("no-such-promotion"));
    auto* view = dialog<goods::PromotionGiftCheckDialog>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->promotion(), nullptr);
    EXPECT_EQ(view->pageWidget(), nullptr);
}
