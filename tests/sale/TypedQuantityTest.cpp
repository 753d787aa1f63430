// A quantity typed into a line's field on the sale screens, against the
// simulator: the keys go into the real quantity field of the table, the
// cashier ends the edit with Enter, by leaving the field, or by pausing, and
// the bill, the table and what the simulator books after a cash payment all
// hold the typed quantity, also where a promotion splits the line (the second
// sprite at half price, a fourth water free for three, a member's price). The
// exchange screen's new goods keep every digit typed, a return line takes at
// most what was sold, and the weighed-goods cards take a typed quantity whole.
#include "BookedBill.h"
#include "QuantityScreens.h"

#include "backendsim/Store.h"
#include "goods/GoodsBindBatchPage.h"
#include "goods/PtypeModel.h"
#include "goods/PtypeTextField.h"
#include "kit/dialogs/ZeltoToast.h"
#include "member/VipPanel.h"
#include "member/VipSearchDialogs.h"
#include "pricing/promotion/PromotionList.h"
#include "sale/BillEditSaleBackPage.h"
#include "sale/BillEditSaleChangePage.h"
#include "sale/BillEditSaleFreshPage.h"
#include "sale/BillEditSaleTableSelect.h"
#include "sale/ReturnScreenFrame.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using core::Decimal;

namespace {

const QString kSprite = QStringLiteral("6900000000028"); // 3.00; the second at half price
const QString kWater = QStringLiteral("6900000000035");  // a fourth free for three
const QString kShirt = QStringLiteral("6900000000059");  // 59.00, no promotion

// How the cashier ends a typed quantity.
enum class Ending { enter, pause, leave };

const char* endingName(Ending e)
{
    switch (e) {
    case Ending::enter: return "Enter";
    case Ending::pause: return "a pause";
    case Ending::leave: return "leaving the field";
    }
    return "?";
}

// A line a promotion gives away (the free water); the half-price sprite is bought.
bool givenAway(const model::GoodsDetailDto& l) { return l.gift || (l.promotionGift && l.promotionType != 2); }

} // namespace

// The cases of a test share one page and one simulator, so each case has to leave an empty bill
// behind: it scans, types, ends the edit, waits for the table to be redrawn, waits out the pause
// and then pays, which starts a new bill. Helpers that assert fatally return void and are called
// through ASSERT_NO_FATAL_FAILURE, because a fatal assertion leaves only the function it stands
// in.
class TypedQuantityTest : public PromotedSaleScreenTest {
protected:
    // Picks a member by phone number through the real panel and search dialog. The bill must carry
    // no member on entry, or the wait for `vip` would be met at once by the earlier one.
    void chooseMember(const char* phone)
    {
        auto* panel = qobject_cast<member::VipPanel*>(page->memberPanel());
        ASSERT_NE(panel, nullptr);
        tapOnce(panel);
        // The search dialog has to be on top of the navigator before keys are sent, as the cast
        // gives null for any other kind of page.
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<member::SearchVipDialog*>(window->navigator()->top()); }));
        auto* dialog = qobject_cast<member::SearchVipDialog*>(window->navigator()->top());
        QTest::keyClicks(dialog->phoneField(), QString::fromLatin1(phone));
        QTest::keyClick(dialog->phoneField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return page->business().vip.has_value(); }));
        // The member being on the bill does not mean the dialog has gone. The sale page must be on
        // top again before the caller scans goods into it.
        ASSERT_TRUE(waitUntil([&] { return window->navigator()->top() == page; }));
    }
    // The quantity of the goods the bill sells (given-away lines apart).
    Decimal bought(const QString& ptypeId)
    {
        // Sums over lines because a promotion can split one goods into several: 25 sprites stand
        // as 24 and a half-price 1, and both count, giving 25. For 50 bought waters with 1 free
        // beside them the free line is left out, giving 50.
        Decimal q;
        for (const auto& l : lines())
            if (l.ptypeId == ptypeId && !givenAway(l))
                q += l.unitQty;
        return q;
    }
    // The last bill the simulator booked: its lines (quantity, whether
    // given away) and its cash.
    struct Booked {
        // Each pair is the line's unit quantity and whether it was given away, in the order of the
        // booked rows, so index i can be set against line i of the bill on the screen.
        std::vector<std::pair<Decimal, bool>> lines;
        Decimal cash;
    };
    // Finds the last submitted bill through the request the simulator received, then reads what
    // was stored under that vchcode. It returns a value, so it can only use non-fatal checks; with
    // no request it reports the failure and hands back an empty result instead of calling `back()`
    // on an empty list.
    Booked lastBooked()
    {
        Booked out;
        const auto saves = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill");
        EXPECT_FALSE(saves.empty());
        if (saves.empty())
            return out;
        const std::string vchcode = saves.back().json()["goodsBill"]["vchcode"].get<std::string>();
        core::Json details, payments;
        // The rows are copied into locals inside the callback and parsed after it, so the store is
        // used only within `withStore`.
        sim().withStore([&](backendsim::Store& s) {
            // Only the goods going out are read, in row order. Without the ORDER BY the line by
            // line comparison in `payAndCheckBooked` would have no fixed order to rely on.
            details = s.query("SELECT line FROM sim_bill_detail WHERE vchcode = ? AND side = 'outDetail' ORDER BY row_no",
                              {vchcode});
            payments = s.query("SELECT amount FROM sim_bill_payment WHERE vchcode = ?", {vchcode});
        });
        for (const auto& d : details) {
            const core::Json line = core::Json::parse(d["line"].get<std::string>());
            // The stored line is read back through the same model type as the lines on the screen,
            // so `givenAway` judges both by the same fields.
            const model::GoodsDetailDto l = model::GoodsDetailDto::fromMap(line);
            out.lines.emplace_back(l.unitQty, givenAway(l));
        }
        // A bill can have several payment rows, so the amounts are added up.
        for (const auto& p : payments)
            out.cash += Decimal::parseOr0(p["amount"].get<std::string>());
        return out;
    }
    // Ends a typed quantity as the cashier does.
    void endTyping(QLineEdit* field, Ending ending)
    {
        // Only Enter and leaving act here. For a pause nothing is sent, and the caller's following
        // wait gives the till the time to apply the quantity by itself.
        switch (ending) {
        case Ending::enter: QTest::keyClick(field, Qt::Key_Return); break;
        case Ending::pause: break; // the till's own pause ends it
        case Ending::leave: tapOnce(page->scanField()); break;
        }
    }
    // Repriced and redrawn after the edit in `typedInto`: a row for every
    // line, each showing its line.
    void waitRowsShowLines(sale::BillEditSaleTable* table, const QPointer<QLineEdit>& typedInto)
    {
        // Waits for two things together: the old field is gone or row 0 has another one, and the
        // rows agree with the lines. Agreement alone could be met by a table not yet redrawn. A
        // null `typedInto` counts as redrawn, so passing nullptr checks the rows only.
        ASSERT_TRUE(waitUntil([&] {
            const bool redrawn = typedInto.isNull() || quantityField(table, 0) != typedInto.data();
            // The counts are compared first because the loop below uses one index for both rows
            // and lines. They may differ for a while when a line has just been split.
            if (table->table()->rowCount() != int(lines().size()) || !redrawn)
                return false;
            for (int i = 0; i < int(lines().size()); ++i)
                if (rowQuantity(table, i) != lines()[size_t(i)].unitQty.toQString())
                    return false;
            return true;
        })) << "rows " << table->table()->rowCount() << ", lines " << lines().size();
    }
    // Pays the bill on the screen in cash and checks that the simulator
    // booked its lines, `bought` of the goods and the amount shown.
    Booked payAndCheckBooked(const Decimal& bought)
    {
        // Lines and shown total are copied before paying, since the payment empties the bill on
        // the screen and starts a new one.
        const std::vector<model::GoodsDetailDto> onBill = lines();
        const QString shown = page->totalLabel()->text();
        // The tender is far above any bill here; 130 shirts at 59 come to 7670. What is booked
        // must still be the amount shown, so the change handed back must not be part of the booked
        // cash.
        EXPECT_FALSE(payInCash("100000").empty());
        const Booked booked = lastBooked();
        EXPECT_EQ(booked.lines.size(), onBill.size());
        Decimal bookedBought;
        // Bounded by both lists, so a differing number of lines is reported by the check above and
        // does not lead to an index past the end.
        for (size_t i = 0; i < onBill.size() && i < booked.lines.size(); ++i) {
            EXPECT_EQ(booked.lines[i].first, onBill[i].unitQty) << "line " << i;
            if (!booked.lines[i].second)
                bookedBought += booked.lines[i].first;
        }
        // Guards against a free line being booked as bought, or the other way round, which equal
        // quantities per line would not reveal.
        EXPECT_EQ(bookedBought, bought);
        EXPECT_EQ(QStringLiteral("¥") + booked.cash.toQString(), shown) << "what was shown is what was charged";
        return booked;
    }
};

TEST_F(TypedQuantityTest, ATypedQuantityOnAPromotedLineIsWhatTheBillHoldsShowsAndBooks)
{
    struct Case {
        const char* promotion;
        QString code;
        const char* member; // none: no member
        const char* typed;
        Ending ending;
        const char* booked; // the cash booked; none: as shown
    };
    // The sprite's amounts follow from 3.00 with one piece at 1.50: 2 give 3 + 1.5 = 4.5, and 25
    // give 24 x 3 + 1.5 = 73.5. Where no amount is given, the booked cash is checked only against
    // the total on the screen and, for a member, against the full price. Each promotion is tried
    // with one, two and three digits and with all three endings.
    const Case cases[] = {
        {"second at half price", kSprite, nullptr, "2", Ending::enter, "4.5"},
        {"second at half price", kSprite, nullptr, "25", Ending::pause, "73.5"},
        {"second at half price", kSprite, nullptr, "130", Ending::leave, nullptr},
        {"a fourth free for three", kWater, nullptr, "2", Ending::pause, nullptr},
        {"a fourth free for three", kWater, nullptr, "25", Ending::leave, nullptr},
        {"a fourth free for three", kWater, nullptr, "130", Ending::enter, nullptr},
        {"member price", kShirt, "13800000002", "2", Ending::leave, nullptr},
        {"member price", kShirt, "13800000002", "25", Ending::enter, nullptr},
        {"member price", kShirt, "13800000002", "130", Ending::pause, nullptr},
    };
    // A new case relies on the one before having paid its bill and dropped its member; the check
    // for exactly one line after the scan would fail otherwise.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.promotion) + ", " + c.typed + ", ended by " + endingName(c.ending));
        if (c.member) {
            ASSERT_NO_FATAL_FAILURE(chooseMember(c.member));
        }
        if (c.code == kWater) {
            ASSERT_NO_FATAL_FAILURE(scanWater());
        } else {
            ASSERT_NO_FATAL_FAILURE(scan(c.code));
        }
        ASSERT_EQ(lines().size(), 1u);
        const QString ptypeId = lines()[0].ptypeId;
        sale::BillEditSaleTable* table = page->billTable();
        ASSERT_TRUE(waitUntil([&] { return table->table()->rowCount() == 1; }));

        // The screen settled: a closed dialog gives the scanner its field back.
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
        // Gives late redraws and focus changes time to finish, so the field fetched next is the
        // one that stays while the keys arrive.
        QTest::qWait(300);
        // Held by QPointer because the table may destroy the field on a redraw; it then turns
        // null, and the assertion below reports that instead of the test reading freed memory.
        QPointer<QLineEdit> field = quantityField(table, 0);
        const QPointer<QLineEdit> typedInto = field;
        ASSERT_NO_FATAL_FAILURE(typeInto(field, QString::fromLatin1(c.typed)));
        // The keys are one edit: the line keeps its quantity while they come,
        // and the field keeps them.
        QApplication::processEvents();
        // The bill still holds the 1 that was scanned. Applying each key would pass through 1 and
        // 13 on the way to 130, repricing and redrawing the row under the cashier.
        EXPECT_EQ(bought(ptypeId), Decimal(1));
        ASSERT_TRUE(field) << "the quantity field was replaced while typed into";
        EXPECT_EQ(QApplication::focusWidget(), field.data());
        EXPECT_EQ(field->text(), QString::fromLatin1(c.typed));
        endTyping(field, c.ending);
        const Decimal typed = Decimal::parseOr0(QString::fromLatin1(c.typed));
        ASSERT_TRUE(waitUntil([&] { return bought(ptypeId) == typed; }, 10000))
            << "bought " << bought(ptypeId).toPlainString();
        ASSERT_NO_FATAL_FAILURE(waitRowsShowLines(table, typedInto));
        // Enter or leaving the field may come while the typing pause is still running. Waiting a
        // little longer than the pause lets a leftover timer fire, so that a second application of
        // the quantity would show up in the next check.
        QTest::qWait(int(sale::BillEditSaleTableBase::typingPause.count()) + 200);
        EXPECT_EQ(bought(ptypeId), typed) << "a late key or pause changed the bill";

        const Booked booked = payAndCheckBooked(typed);
        if (c.booked) {
            EXPECT_EQ(booked.cash, Decimal::parseOr0(QString::fromLatin1(c.booked)));
        }
        if (c.member) {
            EXPECT_LT(booked.cash, typed * Decimal(59)) << "no member price";
        }
        // The member is taken off so that the next case starts without one. The button is tapped
        // only if the member is still on the bill after the payment; the wait holds in both
        // situations.
        if (c.member) {
            auto* panel = qobject_cast<member::VipPanel*>(page->memberPanel());
            if (page->business().vip && panel && panel->clearButton())
                tapOnce(panel->clearButton());
            ASSERT_TRUE(waitUntil([&] { return !page->business().vip; }));
        }
    }
}

// Covers the difference between the number a split row shows and the quantity it stands for. With
// 25 sprites the row shows 24, yet typing into it sets the total of the goods, not the row's own
// part.
TEST_F(TypedQuantityTest, AQuantityTypedAgainOnARowAlreadySplitIsTheGoodsWholeQuantity)
{
    // The sprite's half-price piece is split off the row the cashier typed
    // into; a quantity typed there again is the whole quantity of the goods,
    // split again from that whole. The free water is given beside what is
    // bought, as on a fresh line.
    struct Case {
        QString code;
        const char* first;
        const char* again; // empty: the field tapped, nothing typed
        Ending ending;
        int holds;  // bought after
        int row;    // the typed row after
        int second; // the line beside it after (the piece, or the free water)
        const char* booked; // none: as shown
    };
    // For 130 sprites, 129 x 3 + 1.5 = 388.5, less 10 gives 378.5; 73.5 stays below 100 and gets
    // nothing off. After 4 the row shows 3, and typing 3 must still change the bill, to 2 + 1 for
    // 7.5. With nothing typed the 25 stay 24 + 1 and do not shrink to 24. Water keeps 50 on its
    // row, the free one being extra.
    const Case cases[] = {
        {kSprite, "25", "130", Ending::pause, 130, 129, 1, "378.5"}, // 10 off from 100
        {kSprite, "25", "130", Ending::leave, 130, 129, 1, "378.5"},
        {kSprite, "130", "2", Ending::enter, 2, 1, 1, "4.5"},
        {kSprite, "4", "3", Ending::enter, 3, 2, 1, "7.5"}, // the number the row already shows
        {kSprite, "25", "", Ending::enter, 25, 24, 1, "73.5"},
        {kWater, "25", "50", Ending::enter, 50, 50, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString() + ": " + c.first + " then '" + c.again + "' ended by "
                     + endingName(c.ending));
        if (c.code == kWater) {
            ASSERT_NO_FATAL_FAILURE(scanWater());
        } else {
            ASSERT_NO_FATAL_FAILURE(scan(c.code));
        }
        ASSERT_EQ(lines().size(), 1u);
        const QString ptypeId = lines()[0].ptypeId;
        sale::BillEditSaleTable* table = page->billTable();
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
        QTest::qWait(300);

        QPointer<QLineEdit> typedInto = quantityField(table, 0);
        ASSERT_NO_FATAL_FAILURE(typeInto(typedInto, QString::fromLatin1(c.first)));
        QTest::keyClick(typedInto, Qt::Key_Return);
        const Decimal first = Decimal::parseOr0(QString::fromLatin1(c.first));
        // Both the repricing and the redraw have to be over before the second edit, as it starts
        // from the row the first one produced.
        ASSERT_TRUE(waitUntil([&] { return bought(ptypeId) == first; }, 10000));
        ASSERT_NO_FATAL_FAILURE(waitRowsShowLines(table, typedInto));
        ASSERT_EQ(lines().size(), 2u) << "nothing split off or given";
        // The second edit goes into row 0, so that row must be the bought part and not the piece
        // split off.
        ASSERT_FALSE(lines()[0].promotionGift);
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
        QTest::qWait(300);

        // Fetched again because the first edit redrew the table; the earlier field is gone or no
        // longer belongs to row 0.
        typedInto = quantityField(table, 0);
        ASSERT_NO_FATAL_FAILURE(typeInto(typedInto, QString::fromLatin1(c.again)));
        QApplication::processEvents();
        EXPECT_EQ(bought(ptypeId), first) << "applied while still typing";
        endTyping(typedInto, c.ending);
        const Decimal holds(c.holds);
        // In the case with nothing typed this is true from the start, so there the check after the
        // pause is the one that counts.
        ASSERT_TRUE(waitUntil([&] { return bought(ptypeId) == holds; }, 10000))
            << "bought " << bought(ptypeId).toPlainString();
        // When the quantity is unchanged there is no reason to expect a new field, and waiting for
        // one could fail although the bill is right.
        if (holds != first) {
            ASSERT_NO_FATAL_FAILURE(waitRowsShowLines(table, typedInto));
        }
        QTest::qWait(int(sale::BillEditSaleTableBase::typingPause.count()) + 200);
        EXPECT_EQ(bought(ptypeId), holds) << "a late key or pause changed the bill";
        // Checks the rows once more after the pause, in all cases and without asking for a redraw,
        // before the split itself is looked at.
        ASSERT_NO_FATAL_FAILURE(waitRowsShowLines(table, nullptr));
        // Split again from the whole: the row and one piece, or the water
        // given for it.
        ASSERT_EQ(lines().size(), 2u);
        EXPECT_EQ(lines()[0].unitQty, Decimal(c.row));
        EXPECT_TRUE(lines()[1].promotionGift);
        EXPECT_EQ(lines()[1].unitQty, Decimal(c.second));

        const Booked booked = payAndCheckBooked(holds);
        if (c.booked) {
            EXPECT_EQ(booked.cash, Decimal::parseOr0(QString::fromLatin1(c.booked)));
        }
    }
}

// The exchange screen has its own table for the goods going out beside the goods coming back, and
// its scan field also wants the keyboard. The test sells one shirt, opens the exchange for that
// bill and types two quantities in turn into the same new line.
TEST_F(TypedQuantityTest, TheExchangeScreenKeepsEveryDigitTypedIntoANewGoodsQuantity)
{
    ASSERT_NO_FATAL_FAILURE(scan(kShirt));
    const std::string sold = payInCash("100");
    ASSERT_FALSE(sold.empty());
    auto* change = openFor<sale::BillEditSaleChangePage>(sold);
    // References to the bill's own lists, not copies, so the waits below see the lines arrive and
    // change.
    auto& in = change->business().goodsBillDto.inDetail;
    auto& out = change->business().goodsBillDto.outDetail;
    // The sold line must have loaded before anything is scanned, and the scan field must hold the
    // focus, or the keys of the code could go astray.
    ASSERT_TRUE(waitUntil([&] { return in.size() == 1u; }));
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == change->scanField(); }));
    QTest::keyClicks(change->scanField(), kShirt);
    QTest::keyClick(change->scanField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return out.size() == 1u; }));
    sale::BillEditSaleTable* table = change->outTable();
    ASSERT_TRUE(waitUntil([&] { return quantityField(table, 0) != nullptr; }));

    // The second round types over the 37 of the first, so an edit on an already edited row is
    // covered too.
    for (const char* typed : {"37", "25"}) {
        SCOPED_TRACE(typed);
        // The row may be drawn anew under the test: a field gone is a failure, not a crash.
        QPointer<QLineEdit> field = quantityField(table, 0);
        ASSERT_TRUE(field);
        ASSERT_NO_FATAL_FAILURE(typeInto(field, QString::fromLatin1(typed)));
        QApplication::processEvents();
        ASSERT_TRUE(field) << "the quantity field was replaced while typed into";
        EXPECT_EQ(QApplication::focusWidget(), field.data()) << "the field keeps the keyboard while typed into";
        EXPECT_EQ(field->text(), QString::fromLatin1(typed));
        QTest::keyClick(field, Qt::Key_Return);
        // The size is tested before the first element is read, as the list could be empty for a
        // moment while the line is replaced.
        ASSERT_TRUE(waitUntil([&] { return out.size() == 1u && out[0].unitQty == Decimal::parseOr0(typed); }))
            << out[0].unitQty.toPlainString();
        // Had the scan field taken the focus after the first digit, the rest of the number would
        // stand here: a typed 37 would leave 3 as the quantity and 7 in the scan field.
        EXPECT_EQ(change->scanField()->text(), QString()) << "no digit went to the scan field";
        ASSERT_TRUE(waitUntil([&] { return rowQuantity(table, 0) == QString::fromLatin1(typed); }));
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == change->scanField(); }))
            << "Enter gives the keyboard back to the scanner";
    }
}

TEST_F(TypedQuantityTest, AQuantityTypedOnAReturnScreenThenItsTotalTappedAtOnceIsWhatIsBooked)
{
    // The quantity is typed and the screen's total button ("收银" / "退款")
    // tapped at once: no Enter, no pause, the field not left. The checkout
    // asks for the bill with the typed quantity, and the simulator books
    // that bill with payments that equal it.
    enum class Screen { exchange, back };
    struct Case {
        const char* name;
        Screen screen;
        const char* sold; // shirts sold first
        const char* typed;
        const char* total; // what the checkout asks, as the screen shows it
    };
    // The exchange nets one shirt at 59 against those going out: (37 - 1) x 59 = 2124 and (25 - 1)
    // x 59 = 1416. The return shares the 10 off over the five shirts: 285 x 2 / 5 = 114, not 118.
    const Case cases[] = {
        // One shirt back, 36 more going out at 59.
        {"exchange, 37 going out", Screen::exchange, "1", "37", "2124"},
        {"exchange, 25 going out", Screen::exchange, "1", "25", "1416"},
        // Two of five back: 285 paid (10 off 295), 114 of it back.
        {"return, 2 of 5 back", Screen::back, "5", "2", "114"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(scan(kShirt));
        const QString shirt = lines()[0].ptypeId;
        // The scan already gives a quantity of 1, so only another sold quantity has to be typed.
        if (QString::fromLatin1(c.sold) != QStringLiteral("1")) {
            ASSERT_NO_FATAL_FAILURE(typeInto(quantityField(page->billTable(), 0), QString::fromLatin1(c.sold)));
            QTest::keyClick(quantityField(page->billTable(), 0), Qt::Key_Return);
            ASSERT_TRUE(waitUntil([&] { return !lines().empty() && lines()[0].unitQty == Decimal::parseOr0(c.sold); }));
        }
        const std::string sold = payInCash("1000");
        ASSERT_FALSE(sold.empty());

        // The page may be destroyed once the payment is done, so it is watched through a QPointer;
        // the wait after the payment accepts a null pointer as well as a hidden page.
        QPointer<sale::ReturnScreenFrame> screen;
        sale::BillEditSaleTable* table = nullptr;
        QAbstractButton* total = nullptr;
        // The two screens show their amount in different places, so each supplies its own reader.
        // It captures the raw page pointer and may be called only before the payment, while the
        // page surely exists.
        std::function<QString()> shown;
        if (c.screen == Screen::exchange) {
            auto* change = openFor<sale::BillEditSaleChangePage>(sold);
            screen = change;
            ASSERT_TRUE(waitUntil([&] { return change->business().goodsBillDto.inDetail.size() == 1u; }));
            ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == change->scanField(); }));
            QTest::keyClicks(change->scanField(), kShirt);
            QTest::keyClick(change->scanField(), Qt::Key_Return);
            ASSERT_TRUE(waitUntil([&] { return change->business().goodsBillDto.outDetail.size() == 1u; }));
            table = change->outTable();
            total = change->totalButton();
            shown = [change] { return change->totalAmount(); };
        } else {
            auto* back = openFor<sale::BillEditSaleBackPage>(sold);
            screen = back;
            ASSERT_TRUE(waitUntil([&] { return back->business().goodsBillDto.inDetail.size() == 1u; }));
            table = back->billTable();
            total = back->totalButton();
            shown = [back] { return back->summaryLabel()->text(); };
        }
        ASSERT_TRUE(waitUntil([&] { return quantityField(table, 0) != nullptr; }));
        QTest::qWait(300);

        ASSERT_NO_FATAL_FAILURE(typeInto(quantityField(table, 0), QString::fromLatin1(c.typed)));
        // The tap follows the last key with no wait between. The held quantity must be applied
        // before the checkout is given its total; otherwise the exchange would ask for an even
        // swap of one shirt for one.
        tapOnce(total);
        checkout::CheckoutDialog* dialog = checkoutShown();
        ASSERT_NE(dialog, nullptr);
        const Decimal asked = Decimal::parseOr0(QString::fromLatin1(c.total));
        EXPECT_EQ(dialog->rules().payTotal, asked) << "the checkout asks for another amount than the bill's";
        EXPECT_TRUE(shown().contains(QStringLiteral("¥") + QString::fromLatin1(c.total))) << shown().toStdString();
        // The exact amount is paid, so the booked payments can be compared with the total
        // directly.
        payCash(dialog, c.total);
        ASSERT_TRUE(waitUntil([&] { return screen.isNull() || !screen->isVisible(); }, 10000))
            << "the screen stayed open after the payment";

        const testsupport::BookedBill booked = testsupport::lastBookedBill(sim());
        // The sale that opened the case is a booked bill too. If nothing new were booked, the last
        // bill would be that sale and the checks below would look at the wrong one.
        ASSERT_NE(booked.vchcode, sold) << "nothing booked";
        const Decimal typed = Decimal::parseOr0(QString::fromLatin1(c.typed));
        // On an exchange the typed number is what goes out, with the one sold shirt coming back.
        // On a return the typed number is what comes back, and no goods may go out.
        if (c.screen == Screen::exchange) {
            EXPECT_EQ(booked.quantityOf(shirt), typed);
            EXPECT_EQ(booked.returnedOf(shirt), Decimal(1));
        } else {
            EXPECT_EQ(booked.returnedOf(shirt), typed);
            EXPECT_TRUE(booked.lines.empty());
        }
        EXPECT_EQ(booked.total, asked);
        EXPECT_EQ(booked.paid(), asked) << "the payments are not the bill's total";
        // The next case scans on the sale page, so that page must be on top again first.
        ASSERT_TRUE(waitUntil([&] { return window->navigator()->top() == page; }));
    }
}

TEST_F(TypedQuantityTest, AQuantityTypedThenASettlingTapAtOnceIsWhatIsPaidAndBooked)
{
    // The screen's buttons take no focus: the tap comes while the keys are
    // still held, well within the pause and before the field is left.
    testsupport::saveDemoStore({testsupport::demoPayway("W1", "P1", 0, "现金"),
                                testsupport::demoPayway("W5", "P5", 1, "银行卡"),
                                testsupport::demoPayway("W2", "P2", 2, "聚合支付")});
    enum class Tap { checkout, scanPay };
    struct Case {
        const char* name;
        QString code;
        const char* typed;
        Tap tap;
        const char* total;
    };
    // 25 sprites cost 24 x 3 + 1.5 = 73.5. Three shirts cost 177, which is over 100 and gets 10
    // off, giving 167. A bill left at the scanned quantity of 1 would ask for 3 or 59 instead, so
    // a lost edit shows in the total.
    const Case cases[] = {
        {"sprite, second at half price, 收银", kSprite, "25", Tap::checkout, "73.5"},
        {"shirt, 收银", kShirt, "3", Tap::checkout, "167"},
        {"sprite, second at half price, 扫码支付", kSprite, "25", Tap::scanPay, "73.5"},
        {"shirt, 扫码支付", kShirt, "3", Tap::scanPay, "167"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(scan(c.code));
        ASSERT_EQ(lines().size(), 1u);
        const QString ptypeId = lines()[0].ptypeId;
        sale::BillEditSaleTable* table = page->billTable();
        ASSERT_TRUE(waitUntil([&] { return table->table()->rowCount() == 1; }));
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
        QTest::qWait(300);
        const Decimal total = Decimal::parseOr0(QString::fromLatin1(c.total));
        const Decimal typed = Decimal::parseOr0(QString::fromLatin1(c.typed));

        ASSERT_NO_FATAL_FAILURE(typeInto(quantityField(table, 0), QString::fromLatin1(c.typed)));
        // No focus change can end the edit here, so the button's own handling has to apply the
        // typed quantity before it reads the bill.
        tapOnce(c.tap == Tap::checkout ? page->totalButton() : page->scanPayButton());
        if (c.tap == Tap::checkout) {
            checkout::CheckoutDialog* dialog = checkoutShown();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->rules().payTotal, total) << "the checkout asks for another amount than the bill's";
            EXPECT_EQ(page->totalLabel()->text(), QStringLiteral("¥") + QString::fromLatin1(c.total));
            EXPECT_EQ(bought(ptypeId), typed);
            // More than the total is handed over, so the later comparison of `paid()` with the
            // total also shows that the change is not booked as paid.
            payCash(dialog, "1000");
        } else {
            // Read straight after the tap, with no wait: the label must show the new total by the
            // time the payment code is asked for.
            EXPECT_EQ(page->totalLabel()->text(), QStringLiteral("¥") + QString::fromLatin1(c.total));
            ASSERT_TRUE(testsupport::scanPaymentCode(window.get(), QStringLiteral("13456789011")))
                << "no payment-code dialog";
        }
        // An empty bill marks the end of the payment. Only then is the last booked bill sure to be
        // this case's, and the page ready for the next scan.
        ASSERT_TRUE(waitUntil([&] { return lines().empty(); }, 10000)) << "no new bill after the payment";
        const testsupport::BookedBill booked = testsupport::lastBookedBill(sim());
        EXPECT_EQ(booked.quantityOf(ptypeId), typed);
        EXPECT_EQ(booked.total, total);
        EXPECT_EQ(booked.paid(), total) << "the payments are not the bill's total";
        if (c.tap == Tap::checkout) {
            ASSERT_FALSE(printed.empty());
            EXPECT_EQ(Decimal::parseOr0(printed.back().currencyBillTotal), total) << "the receipt";
        }
    }
}

TEST_F(TypedQuantityTest, AQuantityTypedThenAnotherRowsDeleteKeepsTheQuantityAndDeletesThatRow)
{
    // The typed sprite splits into 24 + 1 once applied: the rows below it
    // move, and the delete still takes the row it was tapped on.
    struct Case {
        const char* name;
        QString first;
        QString second;
        int typedRow;
        int deletedRow;
    };
    // In the first case applying 25 turns the rows into sprite 24, sprite 1, shirt. Row 1, where
    // the shirt was tapped, is then the half-price piece; a delete by that old index would leave
    // 24 sprites and keep the shirt. In the second case the shirt is above the split and its index
    // does not move.
    const Case cases[] = {
        {"the deleted row below the typed one", kSprite, kShirt, 0, 1},
        {"the deleted row above the typed one", kShirt, kSprite, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(scan(c.first));
        ASSERT_NO_FATAL_FAILURE(scan(c.second));
        ASSERT_EQ(lines().size(), 2u);
        // Taken from the typed and the deleted row, which makes them the sprite and the shirt in
        // both cases. The checks go by goods and not by row, as rows shift when the line splits.
        const QString sprite = lines()[size_t(c.typedRow)].ptypeId;
        const QString shirt = lines()[size_t(c.deletedRow)].ptypeId;
        sale::BillEditSaleTable* table = page->billTable();
        ASSERT_TRUE(waitUntil([&] { return table->table()->rowCount() == 2; }));
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
        QTest::qWait(300);

        const QPointer<QLineEdit> typedInto = quantityField(table, c.typedRow);
        ASSERT_NO_FATAL_FAILURE(typeInto(typedInto, QStringLiteral("25")));
        // Looked up after the typing and tapped directly, so the button belongs to the row as the
        // cashier sees it at that moment.
        QWidget* deleteTap = table->table()->row(c.deletedRow)->findChild<QWidget*>(QStringLiteral("deleteLine"));
        ASSERT_NE(deleteTap, nullptr);
        tapOnce(deleteTap);
        // The edit and the delete are waited for one after the other and each has its own message,
        // so a failure tells which of the two was lost.
        ASSERT_TRUE(waitUntil([&] { return bought(sprite) == Decimal(25); }, 10000))
            << "the typed quantity went: " << bought(sprite).toPlainString();
        ASSERT_TRUE(waitUntil([&] { return bought(shirt).isZero(); })) << "the tapped row stayed";
        // The delete tap ended the edit before the pause ran out. A timer still waiting could
        // apply 25 to whichever row took the typed row's place, so it is given time to fire.
        QTest::qWait(int(sale::BillEditSaleTableBase::typingPause.count()) + 200);
        EXPECT_EQ(bought(sprite), Decimal(25)) << "a late pause changed the bill";
        ASSERT_NO_FATAL_FAILURE(waitRowsShowLines(table, nullptr));
        payAndCheckBooked(Decimal(25));
    }
}

// The limit works on the field while typing, not only when the edit ends, so the field is read
// before Enter and the bill after it.
TEST_F(TypedQuantityTest, AReturnQuantityBeyondTheQuantitySoldIsTheQuantitySoldWithANote)
{
    // 130 shirts sold.
    ASSERT_NO_FATAL_FAILURE(scan(kShirt));
    ASSERT_NO_FATAL_FAILURE(typeInto(quantityField(page->billTable(), 0), QStringLiteral("130")));
    QTest::keyClick(quantityField(page->billTable(), 0), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !lines().empty() && lines()[0].unitQty == Decimal(130); }));
    // 130 shirts come to 7670 before anything off, so 10000 covers the bill.
    const std::string sold = payInCash("10000");
    ASSERT_FALSE(sold.empty());

    auto* back = openFor<sale::BillEditSaleBackPage>(sold);
    auto& in = back->business().goodsBillDto.inDetail;
    ASSERT_TRUE(waitUntil([&] { return in.size() == 1u; }));
    sale::BillEditSaleTable* table = back->billTable();
    struct Case {
        const char* typed;
        const char* field; // what the field shows before the edit ends
        int returned;
        bool note;
    };
    // Covers both sides of the limit of 130: 131 is the first number cut back, with a note, while
    // 130 itself is taken without one. For 999 the field still allows 99, and the third digit
    // takes it over the limit, so it shows 130 before Enter.
    const Case cases[] = {
        {"50", "50", 50, false},
        {"999", "130", 130, true},
        {"131", "130", 130, true},
        {"130", "130", 130, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from 7 going back, and no note on the screen.
        ASSERT_NO_FATAL_FAILURE(typeInto(quantityField(table, 0), QStringLiteral("7")));
        QTest::keyClick(quantityField(table, 0), Qt::Key_Return);
        // Starting from 7 matters because three cases end at 130: without the reset, the wait for
        // 130 would be met by the quantity left from the case before.
        ASSERT_TRUE(waitUntil([&] { return in[0].unitQty == Decimal(7) && rowQuantity(table, 0) == "7"; }));
        // A note left over from 999 could otherwise pass for the one expected at 131.
        for (auto* t : window->findChildren<kit::ZeltoToastView*>())
            t->deleteLater();
        QApplication::processEvents();
        QPointer<QLineEdit> field = quantityField(table, 0);
        ASSERT_TRUE(field);
        ASSERT_NO_FATAL_FAILURE(typeInto(field, QString::fromLatin1(c.typed)));
        QApplication::processEvents();
        ASSERT_TRUE(field) << "the quantity field was replaced while typed into";
        EXPECT_EQ(field->text(), QString::fromLatin1(c.field));
        if (c.note) {
            EXPECT_TRUE(toastShown(goods::PtypeTextField::defaultTips));
        }
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return in[0].unitQty == Decimal(c.returned); })) << in[0].unitQty.toPlainString();
        ASSERT_TRUE(waitUntil([&] { return rowQuantity(table, 0) == QString::number(c.returned); }))
            << rowQuantity(table, 0).toStdString();
    }
}

// The weighed-goods screen, its cards over the same bill rules.
class TypedQuantityFreshTest : public FreshScreenTest {
protected:
    // The goods panel hands on the sprite's record.
    void pickSprite() { pick(kSprite); }
    // Types `keys` over the quantity of card `index` and presses Enter.
    void typeOnCard(int index, const QString& keys)
    {
        // Cards are built after the goods are picked or the bill is repriced, so the field may not
        // be there yet.
        ASSERT_TRUE(waitUntil([&] { return cardField(index) != nullptr; }));
        QLineEdit* field = cardField(index);
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));
        // Selecting everything first makes the keys replace the shown number. Without it, typing
        // 130 on a card showing 24 would add digits to the old ones.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, keys);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Counts all lines with no regard to the promotion flags, which fits bills holding only
    // sprites: 24 + 1 is 25.
    Decimal onBill()
    {
        Decimal q;
        for (const auto& l : lines())
            q += l.unitQty;
        return q;
    }
};

// Does the steps of `typeOnCard` by itself, because it has to look at the bill between the last
// key and Enter.
TEST_F(TypedQuantityFreshTest, ATypedQuantityOnAHalfPriceCardIsTheWholeQuantity)
{
    for (const char* typed : {"2", "25", "130"}) {
        SCOPED_TRACE(typed);
        // The last case's lines go by their cards' delete buttons.
        for (int guard = 0; !lines().empty() && guard < 5; ++guard) {
            // Deleting one line can reprice the rest and change how many there are, so each round
            // waits for fewer lines than before, not for exactly one less. The guard of 5 rounds
            // keeps a delete that has no lasting effect from looping on.
            const size_t before = lines().size();
            QPushButton* del = nullptr;
            // Takes the first card that has a delete button, skipping cards without one; a null
            // card marks the end. The search is repeated until the cards have been drawn.
            ASSERT_TRUE(waitUntil([&] {
                for (int i = 0; !del && page->billTable()->card(i); ++i)
                    del = page->billTable()->card(i)->findChild<QPushButton*>(QStringLiteral("deleteLine"));
                return del != nullptr;
            }));
            QTest::mouseClick(del, Qt::LeftButton, {}, del->rect().center());
            ASSERT_TRUE(waitUntil([&] { return lines().size() < before; }));
        }
        ASSERT_TRUE(lines().empty());
        ASSERT_NO_FATAL_FAILURE(pickSprite());
        ASSERT_TRUE(waitUntil([&] { return cardField(0) != nullptr; }));
        QLineEdit* field = cardField(0);
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::fromLatin1(typed));
        QApplication::processEvents();
        EXPECT_EQ(lines().size(), 1u);
        // The picked sprite stays at 1 until Enter, on one line, so no half-price piece has been
        // split off yet.
        EXPECT_EQ(lines()[0].unitQty, Decimal(1)) << "applied while still typing";
        QTest::keyClick(field, Qt::Key_Return);

        const Decimal want = Decimal::parseOr0(QString::fromLatin1(typed));
        ASSERT_TRUE(waitUntil([&] {
            Decimal q;
            for (const auto& l : lines())
                q += l.unitQty;
            return q == want;
        }));
        // A card for every line (the half-price piece is its own), each showing its line.
        ASSERT_TRUE(waitUntil([&] {
            // Lines and cards must match in number before they are compared by index; after a
            // split the bill has its second line before the second card need be there.
            if (cards() != int(lines().size()))
                return false;
            for (int i = 0; i < cards(); ++i) {
                // A card may show its quantity in an edit field or only as a text label, so the
                // label is the fallback. A card with neither gives an empty string, which matches
                // no quantity, and the wait goes on.
                QLineEdit* f = cardField(i);
                QLabel* text = page->billTable()->card(i)->findChild<QLabel*>(QStringLiteral("quantityText"));
                const QString shown = f ? f->text() : text ? text->text() : QString();
                if (shown != lines()[size_t(i)].unitQty.toQString())
                    return false;
            }
            return true;
        })) << cards() << " cards, " << lines().size() << " lines";
        // 2, 25 and 130 each end as two lines, 1 + 1, 24 + 1 and 129 + 1, as only one piece is at
        // half price whatever the quantity.
        EXPECT_EQ(lines().size(), want > Decimal(1) ? 2u : 1u);
    }
}

TEST_F(TypedQuantityFreshTest, AQuantityTypedAgainOnASplitCardIsTheWholeQuantity)
{
    ASSERT_NO_FATAL_FAILURE(pickSprite());
    ASSERT_NO_FATAL_FAILURE(typeOnCard(0, QStringLiteral("25")));
    // Waiting for the total, the two lines and the two cards together ensures that the next edit
    // goes into the redrawn card 0 and not one about to be replaced.
    ASSERT_TRUE(waitUntil([&] { return onBill() == Decimal(25) && lines().size() == 2u && cards() == 2; }));
    ASSERT_FALSE(lines()[0].promotionGift);
    ASSERT_NO_FATAL_FAILURE(typeOnCard(0, QStringLiteral("130")));
    ASSERT_TRUE(waitUntil([&] { return onBill() == Decimal(130); })) << onBill().toPlainString();
    ASSERT_TRUE(waitUntil([&] { return cards() == 2; }));
    ASSERT_EQ(lines().size(), 2u);
    // The 130 replaces the whole 25 and is then split anew. Had it been taken as the row's own
    // part, the old piece would be added on top, making 131.
    EXPECT_EQ(lines()[0].unitQty, Decimal(129));
    EXPECT_EQ(lines()[1].unitQty, Decimal(1));
    EXPECT_TRUE(lines()[1].promotionGift);
}

TEST_F(TypedQuantityFreshTest, AQuantityTypedThenAnotherCardsDeleteKeepsTheQuantityAndDeletesThatCard)
{
    ASSERT_NO_FATAL_FAILURE(pickSprite());
    ASSERT_NO_FATAL_FAILURE(pick(kShirt));
    ASSERT_TRUE(waitUntil([&] { return cards() == 2 && cardField(0) != nullptr; }));
    const QString sprite = lines()[0].ptypeId;
    const QString shirt = lines()[1].ptypeId;
    QLineEdit* field = cardField(0);
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("25"));
    // Card 1 is the shirt only as long as the typed 25 is not applied. Afterwards the sprite's
    // half-price piece may stand there, so the button is fetched now, and the delete has to follow
    // the shirt and not the position.
    auto* del = page->billTable()->card(1)->findChild<QPushButton*>(QStringLiteral("deleteLine"));
    ASSERT_NE(del, nullptr);
    QTest::mouseClick(del, Qt::LeftButton, {}, del->rect().center());
    // Counts by goods, unlike `onBill`, since this bill holds two kinds and the lines shift when
    // the sprite splits.
    const auto quantityOf = [&](const QString& ptypeId) {
        Decimal q;
        for (const auto& l : lines())
            if (l.ptypeId == ptypeId)
                q += l.unitQty;
        return q;
    };
    ASSERT_TRUE(waitUntil([&] { return quantityOf(sprite) == Decimal(25); })) << "the typed quantity went";
    ASSERT_TRUE(waitUntil([&] { return quantityOf(shirt).isZero(); })) << "the tapped card stayed";
    // After the pause has surely run out both goods are checked again: a late timer must neither
    // change the 25 nor bring the shirt back.
    QTest::qWait(int(sale::BillEditSaleTableBase::typingPause.count()) + 200);
    EXPECT_EQ(quantityOf(sprite), Decimal(25)) << "a late pause changed the bill";
    EXPECT_TRUE(quantityOf(shirt).isZero());
    EXPECT_TRUE(waitUntil([&] { return cards() == int(lines().size()); }));
}
