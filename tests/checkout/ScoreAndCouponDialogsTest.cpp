// The points dialog ("积分抵现") and the member's coupon choice ("选择优惠券"):
// their rules, and each on screen; the coupons come from the simulator.
#include "SimFixture.h"

#include "checkout/CardSelectDialog.h"
#include "checkout/UseScoreDialog.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using checkout::CardSelect;
using checkout::UseScore;
using core::Decimal;

namespace {

// 100 points are worth 1.00, no limit.
settings::ScoreConfiguration pointsRules()
{
    settings::ScoreConfiguration c;
    c.discountingProportion = 100;
    c.discountingValue = Decimal::parseOr0("1.00");
    return c;
}

UseScore::Inputs billOf3(std::optional<settings::ScoreConfiguration> rules = pointsRules())
{
    // A bill of 3.00 and a member with 500 points. At 100 points for 1.00 the bill takes at most
    // 300, so 200 are left over. Passing std::nullopt stands for a shop without points rules.
    return UseScore::Inputs{Decimal::parseOr0("3.00"), 500, std::move(rules), 2};
}

} // namespace

TEST(UseScoreTest, AllOrPartOfTheUsablePoints)
{
    // The braces give the choice handed in: use, all and points, in that order.
    UseScore all(billOf3(), {true, false, 0});
    all.setAll(true);
    EXPECT_EQ(all.choice().points, 300);
    EXPECT_EQ(all.useText(), QStringLiteral("使用300积分抵用"));
    EXPECT_EQ(all.moneyText(), QStringLiteral("3.0"));
    EXPECT_EQ(all.leftText(), QStringLiteral("剩余积分：200"));
    // With all points chosen the number field is empty and closed; the count appears only in the
    // texts.
    EXPECT_TRUE(all.fieldText().isEmpty());
    EXPECT_FALSE(all.fieldEnabled());

    // Going back to a part starts from 0 and does not keep the 300.
    all.setAll(false);
    EXPECT_EQ(all.fieldText(), QStringLiteral("0"));
    EXPECT_TRUE(all.fieldEnabled());
    struct Typed {
        const char* text;
        bool accepted;
        long long points;
        const char* money;
        const char* left;
    };
    // The rows run in order on one object, so each starts from what the row before left. 301 is
    // refused because the limit is 300, and the 150 typed before it stays; an empty text is
    // accepted and counts as 0.
    const Typed typed[] = {
        {"150", true, 150, "1.5", "剩余积分：350"},
        {"301", false, 150, "1.5", "剩余积分：350"}, // more than the bill takes
        {"", true, 0, "0.0", "剩余积分：500"},
        {"300", true, 300, "3.0", "剩余积分：200"},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(all.typePoints(QString::fromLatin1(t.text)), t.accepted);
        EXPECT_EQ(all.choice().points, t.points);
        EXPECT_EQ(all.moneyText(), QString::fromLatin1(t.money));
        EXPECT_EQ(all.leftText(), QString::fromUtf8(t.left));
    }
}

TEST(UseScoreTest, TheSwitchTheMaximumAndWhatIsConfirmed)
{
    // Off: no maximum, so the part field stays closed until switched on.
    UseScore off(billOf3(), {false, false, 0});
    EXPECT_EQ(off.maxPoints(), 0);
    EXPECT_FALSE(off.fieldEnabled());
    off.setUse(true);
    EXPECT_EQ(off.maxPoints(), 300);
    EXPECT_TRUE(off.fieldEnabled());

    // Switched off after choosing: the points are dropped.
    UseScore on(billOf3(), {true, true, 0});
    // The points handed in are 0, but with all set the count is worked out on construction: 300.
    EXPECT_EQ(on.choice().points, 300);
    on.setUse(false);
    // Confirming drops the points but keeps the mark for all.
    const auto sent = on.confirmed();
    EXPECT_EQ(sent.points, 0);
    EXPECT_FALSE(sent.use);
    EXPECT_TRUE(sent.all);

    // Reopened after a part of 120: as it was left.
    UseScore again(billOf3(), {true, false, 120});
    EXPECT_EQ(again.fieldText(), QStringLiteral("120"));
    EXPECT_FALSE(again.choice().all);
    EXPECT_EQ(again.confirmed().points, 120);

    // A member with fewer points than the bill could take.
    UseScore few(UseScore::Inputs{Decimal(100), 80, pointsRules(), 2}, {true, true, 0});
    EXPECT_EQ(few.choice().points, 80);

    // No points rules: nothing usable, nothing worth.
    UseScore none(billOf3(std::nullopt), {true, true, 0});
    // Without rules there is no rate to turn points into money, so the maximum is 0 even though
    // the member has 500.
    EXPECT_EQ(none.maxPoints(), 0);
    EXPECT_EQ(none.moneyText(), QStringLiteral("0.0"));
}

namespace {

model::card::SsCardDto coupon(const char* id, long long type, std::optional<const char*> cardNo)
{
    // Goes through fromMap(), so the card is read from JSON. A missing number is left out of the
    // object altogether, which is not the same as an empty one.
    core::Json j = {{"id", id}, {"cardType", type}};
    if (cardNo)
        j["cardNo"] = *cardNo;
    return model::card::SsCardDto::fromMap(j);
}

QStringList shownIds(const CardSelect& rules)
{
    QStringList out;
    // A shown entry refers to its card by position in allCards(), so the id is looked up there. A
    // star marks a selected card.
    for (const auto& s : rules.shown())
        out << rules.allCards()[s.card].id.value_or(QString()) + (s.selected ? QStringLiteral("*") : QString());
    return out;
}

// Keeps the order of the cards, so tests can check the order of the choice as well as its content.
QStringList ids(const CardSelect::Cards& cards)
{
    QStringList out;
    for (const auto& c : cards)
        out << c.id.value_or(QString());
    return out;
}

} // namespace

TEST(CardSelectTest, LoadedCardsAreMarkedAndFilteredByNumber)
{
    // One chosen card is still the member's, the other is no longer returned.
    CardSelect rules({coupon("1", 2, "CP88010001"), coupon("9", 3, "CP99")});
    EXPECT_TRUE(rules.shown().empty()) << "nothing before the cards arrive";
    rules.loaded({coupon("1", 2, "CP88010001"), coupon("2", 3, "CP7702"), coupon("3", 4, std::nullopt),
                  coupon("4", 2, "X8801")});

    struct Step {
        const char* search;
        const char* shown;
    };
    // The search finds the text anywhere in the number and minds upper and lower case: "8801"
    // finds CP88010001 and X8801, while "cp" finds nothing. Card 3 has no number and shows only
    // while the search is empty. Card 1 keeps its mark through every step.
    const Step steps[] = {{"", "1*,2,3,4"}, {"8801", "1*,4"}, {"CP", "1*,2"}, {"cp", ""}, {"", "1*,2,3,4"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.search);
        rules.setSearch(QString::fromLatin1(s.search));
        EXPECT_EQ(shownIds(rules).join(','), QString::fromLatin1(s.shown));
    }
    EXPECT_EQ(ids(rules.chosen()), (QStringList{"1", "9"})) << "a card no longer returned stays chosen";

    // One coupon of each kind: card 4 (a money coupon) is not taken while
    // card 1 is chosen; once card 1 is off it is, at the end of the choice.
    rules.toggle(3);
    EXPECT_EQ(shownIds(rules).join(','), QStringLiteral("1*,2,3,4"));
    EXPECT_EQ(ids(rules.chosen()), (QStringList{"1", "9"}));
    // The order matters: card 1 has to be off before card 4 of the same kind is accepted.
    rules.toggle(0);
    rules.toggle(3);
    EXPECT_EQ(shownIds(rules).join(','), QStringLiteral("1,2,3,4*"));
    EXPECT_EQ(ids(rules.chosen()), (QStringList{"9", "4"}));
    rules.toggle(3);
    EXPECT_EQ(ids(rules.chosen()), (QStringList{"9"}));

    // Before the cards arrive (or when none came) the handed-in choice stands.
    CardSelect waiting({coupon("7", 2, "CP7")});
    EXPECT_EQ(ids(waiting.chosen()), QStringList{"7"});
    // An empty answer counts as loaded but does not clear the choice.
    waiting.loaded({});
    EXPECT_EQ(ids(waiting.chosen()), QStringList{"7"});

    CardSelect empty({});
    empty.loaded({});
    EXPECT_TRUE(empty.shown().empty());
}

// ---- on screen, against the simulator

class CouponAndPointsScreen : public SimTest {
protected:
    void SetUp() override
    {
        // The login comes first. The store is saved because its otypeId goes into the coupon query
        // that a test below checks.
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
        window.navigator()->push(new QLabel("home"));
        window.resize(1400, 1000);
        window.show();
        // The first test asks which widget has the focus, and that needs an active window.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    template <class T>
    T* dialog()
    {
        QApplication::processEvents();
        // The last match is taken, because a dialog opened earlier in the same test may still be
        // among the window's children.
        const auto all = window.findChildren<T*>();
        return all.isEmpty() ? nullptr : all.back();
    }
    kit::MainWindow window;
};

TEST_F(CouponAndPointsScreen, TheMembersCouponsOfTheStoreAreChosenOnTheGrid)
{
    // Coupon 940003 is handed in as already chosen, so its card must come up marked once the list
    // has loaded.
    auto opening = checkout::CardSelectDialog::open(&window, {coupon("940003", 3, "NO940003")}, "950001");
    auto* shown = dialog<checkout::CardSelectDialog>();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown->rules().isLoaded(); }));
    const auto asked = sim().requestsTo("/sale/member/card/getCardByVipId");
    ASSERT_FALSE(asked.empty());
    // Compared as text, so the order of the keys counts too. The otypeId is the one saved in
    // SetUp().
    EXPECT_EQ(asked.back().json().dump(), R"({"vipId":"950001","otypeId":"300001","cardType":[2,3,4]})");
    QApplication::processEvents();
    ASSERT_EQ(shown->cardWidgets().size(), 3);
    EXPECT_TRUE(shown->cardWidgets()[1]->property("selected").toBool());
    EXPECT_EQ(QApplication::focusWidget(), shown->searchField()) << "a scanned code goes into the search";

    shown->searchField()->setText(QStringLiteral("940002"));
    QApplication::processEvents();
    // The search narrows the grid to one card, so position 0 is now 940002.
    ASSERT_EQ(shown->cardWidgets().size(), 1);
    QTest::mouseClick(shown->cardWidgets()[0], Qt::LeftButton);
    QApplication::processEvents();
    QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("cardConfirm")), Qt::LeftButton);
    QApplication::processEvents();
    // Checked before waiting, so a dialog that failed to close shows up here and not as a long
    // wait.
    ASSERT_TRUE(opening.isReady());
    const auto answer = testsupport::waitFor(opening);
    ASSERT_TRUE(answer.has_value());
    // The search still hides 940003 when the choice is confirmed, yet it stays chosen and keeps
    // its place before the new one. The listed count covers all three loaded cards, not the one on
    // view.
    EXPECT_EQ(ids(answer->chosen), (QStringList{"940003", "940002"}));
    EXPECT_EQ(answer->listed, 3);

    auto cancelled = checkout::CardSelectDialog::open(&window, {}, "950001");
    shown = dialog<checkout::CardSelectDialog>();
    ASSERT_NE(shown, nullptr);
    QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("cardCancel")), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(cancelled.isReady());
    // Cancelling gives no value at all, so a caller can tell it from confirming an empty choice.
    EXPECT_FALSE(testsupport::waitFor(cancelled).has_value());
}

TEST_F(CouponAndPointsScreen, ThePointsDialogHandsBackTheChoice)
{
    std::optional<UseScore::Choice> confirmed;
    auto* shown = checkout::UseScoreDialog::show(&window, UseScore(billOf3(), {true, false, 0}),
                                                 [&](long long points, bool use, bool all) {
                                                     // The callback hands over points, use and all, while
                                                     // Choice is filled in the order use, all, points.
                                                     confirmed = UseScore::Choice{use, all, points};
                                                 });
    ASSERT_NE(shown, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(shown->useLabel()->text(), QStringLiteral("使用0积分抵用"));
    QTest::mouseClick(shown->findChild<QWidget*>(QStringLiteral("scoreAll")), Qt::LeftButton);
    EXPECT_EQ(shown->useLabel()->text(), QStringLiteral("使用300积分抵用"));
    EXPECT_EQ(shown->moneyLabel()->text(), QStringLiteral("￥3.0"));
    EXPECT_EQ(shown->leftLabel()->text(), QStringLiteral("剩余积分：200"));
    EXPECT_FALSE(shown->pointsField()->isEnabled());

    QTest::mouseClick(shown->findChild<QWidget*>(QStringLiteral("scorePart")), Qt::LeftButton);
    ASSERT_TRUE(shown->pointsField()->isEnabled());
    // Selecting the text first lets the typed digits replace the "0" in the field. The steps on
    // the way, 1 and 15, are also within the limit of 300, so no key is refused.
    shown->pointsField()->selectAll();
    QTest::keyClicks(shown->pointsField(), QStringLiteral("150"));
    EXPECT_EQ(shown->moneyLabel()->text(), QStringLiteral("￥1.5"));
    EXPECT_EQ(shown->leftLabel()->text(), QStringLiteral("剩余积分：350"));

    QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("scoreConfirm")), Qt::LeftButton);
    QApplication::processEvents();
    // Empty until the callback has run, so this shows that the confirm button called it.
    ASSERT_TRUE(confirmed.has_value());
    EXPECT_EQ(confirmed->points, 150);
    EXPECT_TRUE(confirmed->use);
    EXPECT_FALSE(confirmed->all);
}
