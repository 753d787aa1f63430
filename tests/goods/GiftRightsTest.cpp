// The coupons granted with a bill ("赠送权益") and the strip of the coupons a
// bill uses: their texts, the delete mode and removal, the detail pop-up.
#include "goods/GiftRightsDialog.h"
#include "goods/SaleCouponView.h"
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/dialogs/ZeltoPopWindow.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/widgets/ZeltoButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using core::Decimal;
using goods::GiftRights;
using member::CardCouponCardTemplate;

namespace {

// Builds a template through fromMap, with one memberEquityValues entry that holds at most one
// detail. Condition and detail are JSON text, so "100" becomes the number 100, while nullopt
// leaves the key out altogether. With withDetail false the detailList is empty and both values are
// dropped, whatever was passed.
CardCouponCardTemplate couponTemplate(const char* id, long long cardType, std::optional<const char*> condition,
                                      std::optional<const char*> detail, bool withDetail = true)
{
    core::Json d = core::Json::object();
    if (condition)
        d["valueCondition"] = core::Json::parse(*condition);
    if (detail)
        d["valueDetail"] = core::Json::parse(*detail);
    core::Json right = {{"detailList", withDetail ? core::Json::array({d}) : core::Json::array()}};
    // validType 1 with validValue "30" reads as thirty days after receipt, and the empty
    // ofullNames reads as all stores. A test that needs a fixed date or a named store overwrites
    // these fields afterwards.
    return CardCouponCardTemplate::fromMap(core::Json{{"id", id},
                                                      {"cardType", cardType},
                                                      {"fullname", "满100减10元券"},
                                                      {"validType", 1},
                                                      {"validValue", "30"},
                                                      {"ofullNames", ""},
                                                      {"memberEquityValues", core::Json::array({right})}});
}

// The pid is what ties a gift to its template: it has to equal the template's id. The couponName
// differs from the template's fullname on purpose of the name checks below, which expect the
// fullname.
model::CouponGift couponGift(const char* pid, long long qty = 1)
{
    model::CouponGift g;
    g.pid = QString::fromLatin1(pid);
    g.couponName = QStringLiteral("券");
    g.unitQty = Decimal(qty);
    g.promotionId = QStringLiteral("P1");
    return g;
}

} // namespace

// limitText depends on the card type: 2 prints threshold and reduction, 3 prints threshold and
// discount, 4 prints a piece count alone. Whole numbers keep their ".0" here, unlike in the strip
// of used coupons.
TEST(GiftRightsTest, LimitTextsPrintTheValuesAsFloatingNumbers)
{
    struct Case {
        long long cardType;
        std::optional<const char*> condition, detail;
        bool withDetail;
        const char* text;
    };
    // A discount is printed times ten, so 0.85 gives 8.5折. A missing valueDetail counts as 0.0,
    // but a missing detail empties the whole text. Card type 1 gives no text even with both values
    // present.
    const Case cases[] = {
        {2, "100", "10", true, "满100.0元减10.0元"},
        {3, "200", "0.85", true, "满200.0元打8.5折"},
        {4, std::nullopt, "2", true, "可提货2.0件"},
        {2, "100", std::nullopt, true, "满100.0元减0.0元"},
        {2, "100", "10", false, ""},
        {3, "200", "0.85", false, ""},
        {1, "0", "0.9", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GiftRights::limitText(couponTemplate("T", c.cardType, c.condition, c.detail, c.withDetail)),
                  QString::fromUtf8(c.text));
    }
}

// textsOf takes the position of the gift, not of the template, and finds the template by the
// gift's pid. The three gifts cover a template valid for some days, one with a fixed date, and
// none at all.
TEST(GiftRightsTest, CardTextsComeFromTheGiftsTemplate)
{
    auto days = couponTemplate("940002T", 2, "100", "10");
    auto fixed = couponTemplate("940003T", 3, "50", "0.85");
    // validType 0 turns validValue from a number of days into the date itself, so both fields have
    // to change together.
    fixed.validType = 0;
    fixed.validValue = QStringLiteral("2099-12-31");
    fixed.ofullNames = QStringLiteral("演示超市一店");
    // Copied after the other changes, so that the two templates with id 940003T differ in their
    // name alone and the name check tells which one was used.
    auto repeated = fixed;
    repeated.fullname = QStringLiteral("后来的同号模板");
    // The second gift matches both fixed and repeated; the third matches nothing.
    const GiftRights rights({couponGift("940002T", 2), couponGift("940003T"), couponGift("unknown")},
                            {days, fixed, repeated});

    const auto first = rights.textsOf(0);
    EXPECT_EQ(first.kind, QStringLiteral("代金券"));
    EXPECT_EQ(first.kindColor, QStringLiteral("#E96A6A"));
    EXPECT_EQ(first.name, QStringLiteral("优惠券名字:满100减10元券"));
    EXPECT_EQ(first.expiry, QStringLiteral("到期日期:领券后【30】天"));
    EXPECT_EQ(first.stores, QStringLiteral("可用门店:全部门店"));
    EXPECT_EQ(first.quantity, QStringLiteral("x2"));

    const auto second = rights.textsOf(1);
    EXPECT_EQ(second.kind, QStringLiteral("折扣券"));
    EXPECT_EQ(second.name, QStringLiteral("优惠券名字:满100减10元券")) << "the first template of an id stays";
    EXPECT_EQ(second.expiry, QStringLiteral("到期日期:固定到期:2099-12-31"));
    EXPECT_EQ(second.stores, QStringLiteral("可用门店:演示超市一店"));

    // A gift whose template was not handed in: no kind, no stores.
    const auto third = rights.textsOf(2);
    // QString() compares equal to an empty string as well, so these checks hold for a null text
    // and for an empty one.
    EXPECT_EQ(third.kind, QString());
    EXPECT_EQ(third.kindColor, QString());
    // The label stays with nothing behind it. A known template with empty ofullNames says 全部门店
    // instead, so the two cases can be told apart.
    EXPECT_EQ(third.stores, QStringLiteral("可用门店:"));
}

namespace {

// Hosts the dialog in a real window above a home page. The dialog reports each confirmed deletion
// through its callback, and removed collects the reported positions in order.
struct RightsScreen : ::testing::Test {
    kit::MainWindow window;
    std::vector<size_t> removed;
    void SetUp() override
    {
        window.navigator()->push(new QLabel("home"));
        window.resize(1400, 1000);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    // Hands in the one template 940002T, so gifts opened here should carry that pid to get full
    // texts. The result of show goes to an empty continuation, which lets open return while the
    // dialog is still up.
    goods::GiftRightsDialog* open(std::vector<model::CouponGift> gifts, goods::GiftRightsDialog::TemplateLoad load = {})
    {
        auto* dialog = new goods::GiftRightsDialog(std::move(gifts), {couponTemplate("940002T", 2, "100", "10")},
                                                   [this](size_t i) { removed.push_back(i); }, std::move(load));
        dialog->show(&window).then([](const QVariant&) {});
        QApplication::processEvents();
        return dialog;
    }
    // Holds the press until the delete mode switches (a busy machine may
    // fire the half-second timer late), then lets go.
    void longPress(goods::GiftRightsDialog* dialog, QWidget* card)
    {
        // A long press toggles the mode, so the wait below looks for a change from this value and
        // works for switching on and off alike.
        const bool before = dialog->rules().deleteMode();
        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::qWait(600);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->rules().deleteMode() != before; }, 5000));
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::qWait(10);
    }
    // Searches all descendants of the window and gives null while no alert is open.
    kit::ZeltoPosAlertDialog* alert() { return window.findChild<kit::ZeltoPosAlertDialog*>(); }
};

} // namespace

TEST_F(RightsScreen, ALongPressSwitchesTheDeleteModeAndADeleteAsksFirst)
{
    auto* dialog = open({couponGift("940002T"), couponGift("940002T", 3)});
    ASSERT_EQ(dialog->cards().size(), 2);
    // findChildren also returns hidden buttons, so the buttons are counted by visibility.
    // isVisibleTo looks only at the widgets up to the dialog and does not depend on the window
    // itself being on screen.
    const auto shownDeletes = [&] {
        int n = 0;
        for (auto* b : dialog->findChildren<QPushButton*>(QStringLiteral("giftRightsDelete")))
            n += b->isVisibleTo(dialog) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(shownDeletes(), 0);

    longPress(dialog, dialog->cards()[0]);
    EXPECT_TRUE(dialog->rules().deleteMode());
    EXPECT_EQ(shownDeletes(), 2);
    longPress(dialog, dialog->cards()[1]);
    EXPECT_FALSE(dialog->rules().deleteMode()) << "two long presses leave it off";
    // A third long press puts the delete mode back on, because the steps below need visible delete
    // buttons.
    longPress(dialog, dialog->cards()[0]);

    struct Step {
        bool confirm;
        size_t cardsAfter;
        std::vector<size_t> removedAfter;
    };
    // The last card is deleted twice: first the question is cancelled, leaving two cards and no
    // report, then it is confirmed, leaving one card and position 1 reported. removedAfter is the
    // whole record so far, not the change of one step.
    const Step steps[] = {{false, 2, {}}, {true, 1, {1}}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.confirm);
        // Looked up anew in each round. The visibility check in the second round also demands that
        // a cancelled question leaves the delete mode on.
        auto* remove = dialog->cards().back()->findChild<QPushButton*>(QStringLiteral("giftRightsDelete"));
        ASSERT_TRUE(remove && remove->isVisibleTo(dialog));
        QTest::mouseClick(remove, Qt::LeftButton);
        QApplication::processEvents();
        auto* question = alert();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->messageLabel()->text(), GiftRights::deleteQuestion);
        QTest::mouseClick(s.confirm ? question->submitButton() : question->cancelButton(), Qt::LeftButton);
        // The answer is handled through the event loop, so the dialog gets a moment before its
        // gifts are counted.
        QTest::qWait(20);
        EXPECT_EQ(dialog->rules().gifts().size(), s.cardsAfter);
        EXPECT_EQ(removed, s.removedAfter);
    }
    // Both gifts share a pid, so only the quantities, 1 and 3, tell which one is left.
    EXPECT_EQ(dialog->rules().gifts()[0].unitQty, Decimal(1)) << "the second coupon went";
}

TEST_F(RightsScreen, ATapShowsTheTemplatesDetailsBelowTheCard)
{
    // Declared before the dialog, since the loader keeps a reference to it and writes each
    // requested id into it.
    QStringList asked;
    auto* dialog = open({couponGift("940002T")}, [&](QObject*, QString id)
                            -> QCoro::Task<backend::Result<std::optional<CardCouponCardTemplate>>> {
        asked << id;
        co_return std::optional(couponTemplate("940002T", 2, "100", "10"));
    });
    QTest::mouseClick(dialog->cards()[0], Qt::LeftButton, {}, QPoint(10, 10));
    QTest::qWait(20);
    // Equality with a one-element list checks both the id and that one tap asks just once.
    EXPECT_EQ(asked, QStringList{QStringLiteral("940002T")});
    auto* detail = window.findChild<goods::GiftRightsDetailDialog*>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->findChild<QLabel*>(QStringLiteral("giftRightsLimit"))->text(),
              QStringLiteral("权益详情:满100.0元减10.0元"));
    kit::ZeltoPopWindow::disMiss();
}

// The strip formats without a trailing ".0": 满100元减10元, where the gift dialog prints
// 满100.0元减10.0元.
TEST(SaleCouponViewTest, TicketsShowTheLimitAndRemoveByPosition)
{
    auto card = [](long long type, const char* condition, const char* detail) {
        core::Json d = {{"valueCondition", core::Json::parse(condition)}, {"valueDetail", core::Json::parse(detail)}};
        return model::card::SsCardDto::fromMap(
            {{"id", "C"}, {"cardType", type}, {"memberEquityValues", core::Json::array({{{"detailList", {d}}}})}});
    };
    // The last card has no memberEquityValues; it must keep its place in the list with an empty
    // text, so that texts and positions stay aligned.
    std::vector<model::card::SsCardDto> cards{card(2, "100", "10"), card(3, "50", "0.85"), card(4, "0", "2"),
                                              model::card::SsCardDto::fromMap(core::Json{{"id", "D"}, {"cardType", 2}})};
    std::vector<size_t> removed;
    goods::SaleCouponView view(cards, [&](size_t i) { removed.push_back(i); });
    EXPECT_EQ(view.limitTexts(), (QStringList{QStringLiteral("满100元减10元"), QStringLiteral("满50元打8.5折"),
                                              QStringLiteral("可提货2件"), QString()}));
    view.show();
    // The click is delivered before mouseClick returns, so the reported position can be checked at
    // once.
    QTest::mouseClick(static_cast<QPushButton*>(view.removeButtons()[1]), Qt::LeftButton);
    EXPECT_EQ(removed, std::vector<size_t>{1});
}
