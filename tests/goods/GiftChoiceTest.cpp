// The gift pages: counts within the allowance, the random spread, the
// search; the promotion gift choice answering the sale core's ask, the
// read-only gift view, and the gift coupon page with its priced gift lines.
#include "TestSupport.h"
#include "goods/CouponGiftSelect.h"
#include "goods/GiftPageWidget.h"
#include "goods/GiftSelect.h"
#include "goods/PromotionGiftDialogs.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/promotion/BillPromotionInfoDto.h"
#include "model/promotion/PromotionPtype.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/promotion/PromotionRun.h"
#include "pricing/promotion/PromotionUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

using core::Decimal;
using goods::GiftPage;
using goods::GiftRow;

namespace {

// The name serves for both showing and searching, so a search test needs to give only a name and,
// where it matters, a barcode.
GiftRow row(const char* name, const char* barcode = "")
{
    GiftRow r;
    r.displayName = QString::fromUtf8(name);
    r.searchName = QString::fromUtf8(name);
    r.barcode = QString::fromUtf8(barcode);
    return r;
}

// Answers randomBelow from a script, in call order.
pricing::RandomBelow scripted(std::vector<long long> answers)
{
    // The queue is shared because the returned function may be copied. With a queue of its own,
    // each copy would start the script from the beginning again.
    auto left = std::make_shared<std::deque<long long>>(answers.begin(), answers.end());
    return [left](long long bound) {
        EXPECT_FALSE(left->empty()) << "more random numbers asked for than scripted";
        // EXPECT_FALSE only records the failure and lets the code go on, so an empty queue has to
        // be left here before front() is called on it.
        if (left->empty())
            return 0LL;
        const long long v = left->front();
        left->pop_front();
        // An answer must be below the bound asked for. This catches a script that has slipped out
        // of step with the draws, such as a row index given where a smaller range was asked for.
        EXPECT_LT(v, bound);
        return v;
    };
}

// Takes all rows in their own order, whatever the search shows, and as text, so that a whole page
// can be compared with one string such as "2,0.5".
QStringList counts(const GiftPage& page)
{
    QStringList out;
    for (const auto& r : page.rows())
        out << r.count.toQString();
    return out;
}

// Goes through every widget of the application, because a toast need not be a child of the window
// under test. The list may hold more than one toast, so the tests ask whether a text is contained
// in it and do not compare the whole list.
QStringList toastTexts()
{
    QStringList out;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* view = qobject_cast<kit::ZeltoToastView*>(w))
            out << view->spec().message;
    return out;
}

} // namespace

TEST(GiftPageTest, CountsStayWithinWhatThePageAllows)
{
    struct Step {
        size_t row;
        const char* typed;
        bool cut;
        const char* counts;
        const char* header;
    };
    const Step steps[] = {
        {0, "2", false, "2,0", "还可选1件赠品"},
        // More than is left: cut to what is left for it.
        {1, "2", true, "2,1", "还可选0件赠品"},
        // Text that is no number counts 0 and frees its share.
        {0, "x", false, "0,1", "还可选2件赠品"},
        {1, "1.5", false, "0,1.5", "还可选1.5件赠品"},
    };
    // The steps run on one page and build on each other. With 3 allowed, A takes 2 and leaves 1,
    // so the 2 typed for B becomes 1. Clearing A frees 2 again, and B may then go to 1.5, because
    // its own old count does not stand against it: 3 - 1.5 leaves 1.5.
    GiftPage page({row("A"), row("B")}, Decimal(3), true);
    EXPECT_EQ(page.remainingText(), QStringLiteral("还可选3件赠品"));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        // The return value tells whether the typed count was cut. Text that is no number also ends
        // up as another count, but that is not reported as a cut.
        EXPECT_EQ(page.setCount(s.row, QString::fromUtf8(s.typed)), s.cut);
        EXPECT_EQ(counts(page).join(','), QString::fromUtf8(s.counts));
        EXPECT_EQ(page.remainingText(), QString::fromUtf8(s.header));
    }
}

TEST(GiftPageTest, TheRandomSpreadGivesAwayWhatIsLeft)
{
    struct Case {
        const char* name;
        Decimal allowed;
        std::vector<const char*> before; // counts typed first
        std::vector<long long> script;
        const char* after;
    };
    // The draws come in pairs, first a row and then an amount less one, but once no more than 1 is
    // left the row alone is drawn. In the second case 3 are left: row 1 gets 0 + 1, row 0 gets 0 +
    // 1, and the last 1 goes to row 1, which turns 0,1 into 1,3. The empty script of the last case
    // makes any draw at all fail.
    const Case cases[] = {
        // 2.5: a pick of 2 on A (index 0, 1 + 1), then the fraction on B.
        {"a fraction ends the spread", Decimal::parseOr0("2.5"), {"0", "0"}, {0, 1, 1}, "2,0.5"},
        // Kept counts stay; what is left goes on top, over all rows.
        {"on top of the counts", Decimal(4), {"0", "1"}, {1, 0, 0, 0, 1}, "1,3"},
        {"nothing left", Decimal(2), {"1", "1"}, {}, "1,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GiftPage page({row("A"), row("B")}, c.allowed, true);
        for (size_t i = 0; i < c.before.size(); ++i)
            page.setCount(i, QString::fromLatin1(c.before[i]));
        page.search(QStringLiteral("A")); // the search does not narrow the spread
        page.randomSpread(scripted(c.script));
        EXPECT_EQ(counts(page).join(','), QString::fromLatin1(c.after));
        EXPECT_EQ(page.remaining(), Decimal(0));
    }

    // The system's random numbers: whatever they are, the sum is kept.
    GiftPage page({row("A"), row("B"), row("C")}, Decimal(3), true);
    // The counts of the rows cannot be foretold here, so only their sum is checked: all 3 must be
    // given away, no more and no less.
    page.randomSpread(pricing::RandomGiftUtil::systemRandom());
    Decimal sum;
    for (const auto& r : page.rows())
        sum += r.count;
    EXPECT_EQ(sum, Decimal(3));
}

TEST(GiftPageTest, TheSearchComparesNameAndBarcode)
{
    // The text 690 finds the first row by its barcode and the second by its name. Letter case
    // matters, so cola does not find Cola, and an empty text brings back all rows. The result
    // holds positions in the full list, not in the list as filtered.
    GiftPage page({row("可乐", "6901"), row("雪碧690", "1234"), row("芬达", "5555"), row("Cola", "")}, Decimal(1), true);
    struct Case {
        const char* text;
        std::vector<size_t> shown;
    };
    const Case cases[] = {{"690", {0, 1}}, {"芬", {2}}, {"cola", {}}, {"", {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        page.search(QString::fromUtf8(c.text));
        EXPECT_EQ(page.shown(), c.shown);
    }
}

TEST(GiftPageTest, GiftRowsOfPromotionsAndCoupons)
{
    model::PromotionPtype shirt;
    shirt.fullname = QStringLiteral("T恤");
    shirt.propvalueName1 = QStringLiteral("红");
    shirt.propvalueName2 = QStringLiteral("XL");
    shirt.unitName = QStringLiteral("件");
    shirt.fullbarcode = QStringLiteral("690001");
    shirt.ptypeGroup = 1;
    shirt.picUrl = QStringLiteral("https://pic/1.png");
    // The name is put together from the full name, the property values joined by a colon, and the
    // unit. A property value that is missing takes its colon with it, as the next name shows.
    EXPECT_EQ(goods::giftRowOf(shirt).displayName, QStringLiteral("T恤 红:XL 件"));
    EXPECT_EQ(goods::giftRowOf(shirt).picUrl, QStringLiteral("https://pic/1.png"));
    // The word null as text counts as no value at all, so it must not turn up in the name on
    // screen.
    shirt.propvalueName1 = QStringLiteral("null");
    EXPECT_EQ(goods::giftRowOf(shirt).displayName, QStringLiteral("T恤 XL 件"));

    struct Kind {
        const char* valueTypeName;
        const char* asset;
    };
    // A coupon gets its picture from its kind, and a kind without a picture of its own, such as
    // 次卡, falls back to the nodata one. Each coupon is given a picUrl as well, to show that the
    // row does not take it over.
    const Kind kinds[] = {{"代金券", "assets/images/daijinquan.png"},
                          {"折扣券", "assets/images/dikouquan.png"},
                          {"提货券", "assets/images/lipinquan.png"},
                          {"礼品券", "assets/images/lipinquan.png"},
                          {"次卡", "assets/images/nodata.png"}};
    for (const Kind& k : kinds) {
        model::PromotionPtype coupon;
        coupon.ptypeGroup = 6;
        coupon.valueTypeName = QString::fromUtf8(k.valueTypeName);
        coupon.picUrl = QStringLiteral("https://pic/2.png");
        const GiftRow r = goods::giftRowOf(coupon);
        EXPECT_EQ(r.couponAsset, QString::fromLatin1(k.asset)) << k.valueTypeName;
        EXPECT_TRUE(r.picUrl.isEmpty());
    }
}

// ---- the promotion gift choice on screen

namespace {

// All ids follow from one: G1 gives sku G1S, unit G1U and barcode 69G1. Group 6 makes the entry a
// coupon, and only then is a kind set, which decides the picture. The promotion id has to match
// the one in giftPromotion.
model::PromotionPtype giftEntry(const char* id, const char* name, long long group)
{
    model::PromotionPtype p;
    p.ptypeId = QString::fromLatin1(id);
    p.skuId = QString::fromLatin1(id) + QStringLiteral("S");
    p.unitId = QString::fromLatin1(id) + QStringLiteral("U");
    p.pid = p.ptypeId;
    p.fullname = QString::fromUtf8(name);
    p.ptypeName = p.fullname;
    p.unitName = QStringLiteral("个");
    p.fullbarcode = QStringLiteral("69") + QString::fromLatin1(id);
    p.retailPrice = Decimal(5);
    p.unitRate = Decimal(1);
    p.ptypeGroup = group;
    p.promotionId = QStringLiteral("P1");
    p.valueTypeName = group == 6 ? std::optional<QString>(QStringLiteral("代金券")) : std::nullopt;
    return p;
}

pricing::PromotionRef giftPromotion()
{
    auto p = std::make_shared<model::BillPromotionInfoDto>();
    p->id = QStringLiteral("P1");
    p->fullname = QStringLiteral("买二赠一");
    p->promotionType = 4;
    // Two goods gifts in group 1 come before one coupon gift in group 6. The tests below count on
    // these positions, for example when they look up the coupon as entry 2.
    p->giftPtypeList = {giftEntry("G1", "纸巾", 1), giftEntry("G2", "湿巾", 1), giftEntry("C1", "五元券", 6)};
    return p;
}

// Puts the gift dialogs on a real window without a back end; the prices and promotions come from
// the tests themselves.
struct GiftScreen : ::testing::Test {
    kit::MainWindow window;
    void SetUp() override
    {
        // The display settings are shared by the whole program, so they are put back first.
        // Otherwise an earlier test could change how the counts and remaining amounts read here.
        pricing::DecimalDisplayHelper::reset();
        window.navigator()->push(new QLabel("home"));
        window.resize(1400, 900);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    // Lets pending events run first, so a dialog that was only just asked for can be found. Gives
    // null when there is none of that type; a test that opens a second dialog calls this again and
    // does not reuse the old pointer.
    template <class T>
    T* dialog()
    {
        QApplication::processEvents();
        // The newest: a closed one may wait for its deletion.
        const auto all = window.findChildren<T*>();
        return all.isEmpty() ? nullptr : all.back();
    }
};

} // namespace

TEST_F(GiftScreen, TheSaleCoreAsksForWhatIsLeftAndGetsTheCountedGifts)
{
    // Three gifts won, two already on the bill: one is left to choose.
    const pricing::PromotionRef promotion = giftPromotion();
    model::GoodsBillDto bill;
    for (int i = 0; i < 2; ++i) {
        model::GoodsDetailDto gift = promotion->giftPtypeList[0].changeToGoodsDetailDto(*promotion);
        gift.setPromotionGiftQty(Decimal(1));
        bill.outDetail.push_back(gift);
    }
    // The record says that 3 gifts were won from P1. The two lines above carry 1 each, so 3 - 2 =
    // 1 is left to choose.
    bill.promotionGiftRecord = std::vector<model::PromotionGiftRecord>{{"P1", 4, 1, Decimal(3)}};
    // A coupon gift of no promotion ("0E-8") takes nothing from the allowance.
    model::CouponGift stray;
    // Were this coupon counted, nothing would be left of the 3 and the header could not say 1.
    stray.promotionId = QStringLiteral("0E-8");
    stray.unitQty = Decimal(1);
    bill.giftCouponList.push_back(stray);

    goods::PromotionGiftDialogChoice choice(&window);
    // Started but not waited for: it stops at the dialog and goes on once the dialog is answered.
    // The bill and the choice therefore have to live until running is ready, and the bill gets its
    // new line only then.
    auto running = pricing::PromotionUtil::chooseSpecifiedGifts(bill, choice, {{QStringLiteral("P1"), promotion}});
    auto* shown = dialog<goods::PromotionGiftSelectDialog>();
    ASSERT_NE(shown, nullptr);
    goods::GiftPageWidget* page = shown->pageWidget(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(shown->tabWidget()->tabText(0), QStringLiteral("买二赠一"));
    EXPECT_EQ(page->remainingLabel()->text(), QStringLiteral("还可选1件赠品"));
    // Goods gifts are asked for: the coupon row is not offered.
    EXPECT_EQ(page->rowWidgets().size(), 2);

    // Row 1 is G2. Only 1 is left, so the 2 is cut to 1 and the toast tells the cashier.
    page->countTyped(1, QStringLiteral("2"));
    EXPECT_TRUE(toastTexts().contains(GiftPage::overLimitText));
    EXPECT_EQ(page->page().rows()[1].count, Decimal(1));
    EXPECT_EQ(page->remainingLabel()->text(), QStringLiteral("还可选0件赠品"));

    QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("giftConfirm")), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(running.isReady());
    EXPECT_TRUE(testsupport::waitFor(running));
    ASSERT_EQ(bill.outDetail.size(), 3u);
    // The new line is found by its goods and not by its position, so the test does not depend on
    // where the gift is put among the lines.
    const auto added = std::find_if(bill.outDetail.begin(), bill.outDetail.end(),
                                    [](const auto& l) { return l.ptypeId == QStringLiteral("G2"); });
    ASSERT_NE(added, bill.outDetail.end());
    EXPECT_EQ(added->unitQty, Decimal(1));
    EXPECT_TRUE(added->gift);
}

TEST_F(GiftScreen, ClosingTheChoiceGivesNoGifts)
{
    const pricing::PromotionRef promotion = giftPromotion();
    goods::PromotionGiftDialogChoice choice(&window);
    // Asks for 2 gifts of group 6, so the two goods gifts of the promotion are left out of the
    // page.
    const pricing::GiftChoiceAsk ask{promotion, 6, Decimal(2)};
    auto asking = choice.chooseGifts(ask);
    auto* shown = dialog<goods::PromotionGiftSelectDialog>();
    ASSERT_NE(shown, nullptr);
    // Coupon gifts are asked for: only the coupon row, with its kind's picture.
    ASSERT_EQ(shown->pageWidget(0)->page().rows().size(), 1u);
    EXPECT_EQ(shown->pageWidget(0)->page().rows()[0].couponAsset, QStringLiteral("assets/images/daijinquan.png"));
    // A count is typed before leaving, so the missing answer comes from the closing and not from
    // an empty choice.
    shown->pageWidget(0)->countTyped(0, QStringLiteral("2"));
    shown->handleBack(); // the back key, as the close button
    QApplication::processEvents();
    ASSERT_TRUE(asking.isReady());
    EXPECT_FALSE(testsupport::waitFor(asking).has_value());

    // Confirmed: the counted coupon, pointing into the promotion's own list.
    auto again = choice.chooseGifts(ask);
    shown = dialog<goods::PromotionGiftSelectDialog>();
    ASSERT_NE(shown, nullptr);
    shown->pageWidget(0)->countTyped(0, QStringLiteral("2"));
    shown->confirm();
    QApplication::processEvents();
    ASSERT_TRUE(again.isReady());
    const auto picks = testsupport::waitFor(again);
    ASSERT_TRUE(picks && picks->size() == 1u);
    // The address is compared, not the content. The coupon is row 0 of the page but entry 2 of the
    // promotion, so the pick has to lead back to the original entry. Such a pick is good only as
    // long as the promotion lives and its list is not changed.
    EXPECT_EQ(picks->front().entry, &promotion->giftPtypeList[2]);
    EXPECT_EQ(picks->front().qty, Decimal(2));
}

TEST_F(GiftScreen, TheGiftViewIsReadOnlyAndSearchable)
{
    // P9 is not among the promotions handed over. The content is built without showing the dialog,
    // as nothing but the missing page is looked at.
    goods::PromotionGiftCheckDialog gone(QStringLiteral("P9"), {giftPromotion()});
    gone.ensureBuilt();
    EXPECT_EQ(gone.pageWidget(), nullptr) << "a promotion no longer kept shows an empty area";

    auto* view = new goods::PromotionGiftCheckDialog(QStringLiteral("P1"), {giftPromotion()});
    // The view has no answer that matters here, so the handler is empty and the test goes on while
    // the dialog stays open.
    view->show(&window).then([](const QVariant&) {});
    QApplication::processEvents();
    goods::GiftPageWidget* page = view->pageWidget();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->remainingLabel(), nullptr);
    EXPECT_TRUE(page->findChildren<QWidget*>(QStringLiteral("giftStepper")).isEmpty());
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("giftRandom")), nullptr);
    EXPECT_EQ(page->rowWidgets().size(), 3);

    page->searchField()->setText(QStringLiteral("湿")); // typed or scanned
    QTest::keyClick(page->searchField(), Qt::Key_Return);
    QApplication::processEvents();
    // The field is emptied after each search, so the next scan does not add to the old text.
    // Return on the empty field then searches for nothing and brings all three gifts back.
    EXPECT_TRUE(page->searchField()->text().isEmpty());
    ASSERT_EQ(page->rowWidgets().size(), 1);
    // This gift has no property values, and their place between name and unit stays empty, hence
    // the two spaces.
    EXPECT_EQ(page->rowWidgets()[0]->findChild<QLabel*>(QStringLiteral("giftName"))->text(), QStringLiteral("湿巾  个"));
    QTest::keyClick(page->searchField(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(page->rowWidgets().size(), 3);
}

// ---- the gift coupon page

namespace {

// The retail price is 3, on purpose not the price that the loader below sets, so a total shows
// which of the two was used.
model::PtypeListBean couponGoods(const char* id, const char* name)
{
    model::PtypeListBean b;
    b.ptypeId = QString::fromLatin1(id);
    b.skuId = QString::fromLatin1(id) + QStringLiteral("S");
    b.unitId = QString::fromLatin1(id) + QStringLiteral("U");
    b.fullname = QString::fromUtf8(name);
    b.ptypeName = b.fullname;
    b.unitName = "瓶";
    b.unitRate = Decimal(1);
    b.retailPrice = Decimal(3);
    return b;
}

// The gifts sit three levels down: the coupon's first right, its first detail, and the goods of
// that detail. Without a detail the right is still there but has an empty list. The card detail
// carries the id under which the coupon is booked. Each part can be left out to see what the page
// offers then.
model::card::SsCardDto giftCoupon(bool withDetail = true, bool withCardDetail = true)
{
    model::card::SsCardDto c;
    c.id = QStringLiteral("940004");
    c.fullname = QStringLiteral("提货券");
    c.cardType = 4;
    model::card::MemberEquityValuesBean right;
    if (withDetail) {
        model::card::DetailListBean d;
        d.valueDetail = Decimal(2);
        d.ptypeList = {couponGoods("A", "可乐"), couponGoods("B", "雪碧")};
        right.detailList.push_back(d);
    }
    c.memberEquityValues.push_back(right);
    if (withCardDetail) {
        model::card::CardDetailsBean detail;
        detail.id = QStringLiteral("940004I");
        c.cardDetails.push_back(detail);
    }
    return c;
}

} // namespace

TEST(CouponGiftSelectTest, GiftsComeFromTheFirstDetailOfACouponThatCanBeBooked)
{
    struct Case {
        const char* name;
        bool detail, cardDetail;
        size_t goods;
    };
    // Both parts are needed. Even with goods listed, a coupon without a card detail offers none of
    // them, since there would be no id to book them under.
    const Case cases[] = {{"detail and card detail", true, true, 2},
                          {"no detail", false, true, 0},
                          {"no card detail", true, false, 0}};
    for (const Case& c : cases) {
        goods::CouponGiftSelect rules(giftCoupon(c.detail, c.cardDetail), Decimal(2));
        EXPECT_EQ(rules.goods().size(), c.goods) << c.name;
    }
    goods::CouponGiftSelect rules(giftCoupon(), Decimal(2));
    EXPECT_EQ(rules.headerText(), QStringLiteral("已选礼品券:【提货券】"));
    EXPECT_EQ(rules.couponDetailId(), QStringLiteral("940004I"));
}

TEST_F(GiftScreen, ConfirmedCouponGiftsArePricedToZeroByTheCoupon)
{
    int priceLoads = 0;
    // Counts its calls and sets one price on every line it is given. The captures of a coroutine
    // lambda live in the lambda object and not in the running coroutine, so that object must
    // outlive the run; this one finishes without ever waiting.
    goods::GiftPriceLoad prices = [&](QObject*, std::vector<model::GoodsDetailDto>& lines) -> QCoro::Task<void> {
        ++priceLoads;
        for (auto& l : lines)
            l.currencyPrice = Decimal::parseOr0("3.50"); // the store's price
        co_return;
    };
    goods::CouponGiftDialogChooser chooser(&window, prices);
    auto choosing = chooser.chooseCouponGifts(giftCoupon(), Decimal(2));
    auto* page = dialog<goods::CouponGiftSelectPage>();
    ASSERT_NE(page, nullptr);
    goods::GiftPageWidget* gifts = page->pageWidget();
    ASSERT_NE(gifts, nullptr);
    // The 2 allowed all go to the first goods. The 1 typed for the second is then cut to 0, with
    // the toast, and the first count stays as it was.
    gifts->countTyped(0, QStringLiteral("2"));
    EXPECT_EQ(gifts->remainingLabel()->text(), QStringLiteral("还可选0件赠品"));
    gifts->countTyped(1, QStringLiteral("1"));
    EXPECT_TRUE(toastTexts().contains(GiftPage::overLimitText));
    EXPECT_EQ(gifts->page().rows()[1].count, Decimal(0));

    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("couponGiftConfirm")), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(choosing.isReady());
    const auto lines = testsupport::waitFor(choosing);
    ASSERT_TRUE(lines.has_value());
    // Only a goods with a count becomes a line; the second one, cut to 0, is left out.
    ASSERT_EQ(lines->size(), 1u);
    const model::GoodsDetailDto& line = lines->front();
    EXPECT_EQ(priceLoads, 1);
    EXPECT_EQ(line.ptypeId, QStringLiteral("A"));
    EXPECT_EQ(line.unitQty, Decimal(2));
    EXPECT_EQ(line.discount, Decimal(0));
    // 2 pieces at the loaded price of 3.50 make 7; the retail price of 3 would have made 6. The
    // line keeps this full total next to a discount of 0.
    EXPECT_EQ(line.currencyTotal, Decimal(7));
    // The coupon's share is entered under its own key. It equals the whole total of 7, so nothing
    // remains to be paid, and it carries the id of the card detail and not that of the coupon
    // itself.
    const model::PreferentialDto* entry = line.preferentialHelp.find(QStringLiteral("giftCoupon"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->total, Decimal(7));
    EXPECT_EQ(entry->typeId, QStringLiteral("940004I"));
}

// Confirming and cancelling have to stay apart for the caller: a confirmed page without gifts
// answers with an empty list, a cancelled one with no list at all.
TEST_F(GiftScreen, ACouponWithoutGiftsSaysSoAndConfirmsNothing)
{
    int priceLoads = 0;
    goods::GiftPriceLoad prices = [&](QObject*, std::vector<model::GoodsDetailDto>&) -> QCoro::Task<void> {
        ++priceLoads;
        co_return;
    };
    // The coupon is built without its detail, so there are no goods to offer and the page has no
    // gift list, only its buttons.
    auto choosing = goods::CouponGiftSelectPage::open(&window, giftCoupon(false), Decimal(2), prices);
    auto* page = dialog<goods::CouponGiftSelectPage>();
    ASSERT_NE(page, nullptr);
    // The toast follows the dialog's first showing.
    EXPECT_TRUE(QTest::qWaitFor([] { return toastTexts().contains(goods::CouponGiftSelect::noGiftText); }, 5000));
    EXPECT_EQ(page->pageWidget(), nullptr);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("couponGiftConfirm")), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(choosing.isReady());
    const auto lines = testsupport::waitFor(choosing);
    ASSERT_TRUE(lines.has_value());
    EXPECT_TRUE(lines->empty());
    // With no lines to price, the loader is not called at all.
    EXPECT_EQ(priceLoads, 0);

    // "取消" gives nothing at all.
    auto cancelled = goods::CouponGiftSelectPage::open(&window, giftCoupon(), Decimal(2), prices);
    page = dialog<goods::CouponGiftSelectPage>();
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("couponGiftCancel")), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(cancelled.isReady());
    EXPECT_FALSE(testsupport::waitFor(cancelled).has_value());
}
