// A row's controls act on the line drawn in that row, wherever the line has
// moved since the row was drawn. 25 typed on the sprite (the second at half
// price) splits it into 24 and a half-price piece placed under it; a
// quantity typed at once into the row that was under the sprite still goes
// onto that row's goods, never onto the piece that took its place, although
// the table is not drawn again while a quantity field has the keyboard.
// Through the real normal, weighed-goods, return and exchange screens with
// real keys and taps, each bill checked against what the simulator booked.
#include "BookedBill.h"
#include "QuantityScreens.h"

#include "checkout/CheckoutDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "pricing/lines/LineKinds.h"
#include "sale/BillEditSaleBackPage.h"
#include "sale/BillEditSaleChangePage.h"
#include "sale/BillEditSaleTableBase.h"
#include "sale/BillEditSaleTableSelect.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using core::Decimal;
using model::GoodsDetailDto;

namespace {

// The sprite's price makes the totals traceable: 25 pieces cost 24 × 3.00 + 1.50 = 73.5, and 3
// waters at 2.00 add 6, which gives the 79.5 expected of the two-goods bills.
const QString kRowSprite = QStringLiteral("6900000000028"); // 3.00; the second at half price
const QString kRowWater = QStringLiteral("6900000000035");  // 2.00; a fourth free for three
const QString kRowShirt = QStringLiteral("6900000000059");  // 59.00, no promotion

// The cashier's pause between the two quantities: quick, as at a counter.
constexpr int kBetweenRowsMs = 70;

// A line a promotion gives away (the free water); the half-price sprite is bought.
bool rowGivenAway(const GoodsDetailDto& l) { return l.gift || (l.promotionGift && l.promotionType != 2); }

// The goods lines as the cashier reads them: name and quantity, in order.
using Rows = std::vector<std::pair<QString, Decimal>>;

// A goods name with its properties (纯棉T恤 红色:XL) as a row or a card
// shows it, compared without the spaces the screens set apart.
QString readName(QString shown) { return shown.remove(QLatin1Char(' ')); }

// Order counts, since Rows is a vector and two lists are equal only when the same goods stand in
// the same places. With skipZero, lines at quantity 0 are left out; the return test uses this on
// the booked bill, because an untouched or emptied row is not part of what came back.
Rows rowsOf(const std::vector<GoodsDetailDto>& lines, bool skipZero = false)
{
    Rows out;
    for (const auto& l : lines)
        if (!skipZero || !l.unitQty.isZero())
            out.emplace_back(readName(l.pFullName.value_or(QString()) + pricing::BillTool::getPropName(l.prop)),
                             l.unitQty);
    return out;
}

// Only for failure messages: a mismatch prints both lists side by side, so the line that took the
// wrong quantity can be read off the log.
std::string rowsText(const Rows& rows)
{
    std::string out;
    for (const auto& [name, qty] : rows)
        out += name.toStdString() + " × " + qty.toPlainString() + "; ";
    return out;
}

// Sums over all lines of one goods, so a split does not matter: 24 and the half-price 1 count as
// 25. Free goods are left out by rowGivenAway, so 3 paid waters and a free fourth count as 3.
Decimal bought(const std::vector<GoodsDetailDto>& lines, const QString& ptypeId)
{
    Decimal q;
    for (const auto& l : lines)
        if (l.ptypeId == ptypeId && !rowGivenAway(l))
            q += l.unitQty;
    return q;
}

// How the cashier ends the walk after typing the second quantity.
enum class Close { tapTotal, enterThenTotal };

} // namespace

class RowIdentityTest : public PromotedSaleScreenTest {
protected:
    // What a sale table shows: per row the goods name and the quantity.
    static Rows tableRows(sale::BillEditSaleTable* table)
    {
        // Read from the drawn widgets, not from the bill, so a table that was not redrawn yet
        // still gives its old rows. A row without a goodsName label gets an empty name and so
        // differs from a line that has one.
        Rows out;
        for (int i = 0; i < table->table()->rowCount(); ++i) {
            auto* name = table->table()->row(i)->findChild<QLabel*>(QStringLiteral("goodsName"));
            out.emplace_back(readName(name ? name->text() : QString()), Decimal::parseOr0(rowQuantity(table, i)));
        }
        return out;
    }
    // The table drawn anew after the edit: a row for each line, showing it.
    static bool showsItsLines(sale::BillEditSaleTable* table, const std::vector<GoodsDetailDto>& lines)
    {
        // Lines at quantity 0 are compared too, since rowsOf keeps them unless told otherwise. The
        // tests poll this inside waitUntil, because the table catches up with the bill some time
        // after the edit.
        return tableRows(table) == rowsOf(lines);
    }
    // The row of `code`'s goods (each goods one line before the walk).
    static int rowOf(const std::vector<GoodsDetailDto>& lines, const QString& ptypeId)
    {
        // Gives the first match only. After a split the sprite has two lines, and the result is
        // the upper one; -1 means the goods are not on the bill.
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].ptypeId == ptypeId)
                return int(i);
        return -1;
    }
    // The walk: `first` typed on the row of `firstId`, then at once
    // `second` on the row of `secondId`, each tapped where the table shows
    // it. The second row is still drawn where it was before the first
    // quantity moved the lines: the table waits for the field.
    static void typeTwoRows(sale::BillEditSaleTable* table, const std::vector<GoodsDetailDto>& lines,
                            const QString& firstId, const char* first, const QString& secondId, const char* second,
                            Close close)
    {
        // `lines` is the live bill, so both positions and both names are taken before a key is
        // pressed. With the sprite above the water they are 0 and 1; once 25 is typed the bill
        // runs 24 sprites, half-price sprite, water, and index 1 is no longer the water although
        // the water is still drawn there.
        const int firstLine = rowOf(lines, firstId);
        const int secondLine = rowOf(lines, secondId);
        // A failed ASSERT leaves only this function, which is why the callers wrap the walk in
        // ASSERT_NO_FATAL_FAILURE; without that they would go on with half a walk.
        ASSERT_GE(firstLine, 0);
        ASSERT_GE(secondLine, 0);
        const QString firstName = lines[size_t(firstLine)].pFullName.value_or(QString());
        const QString secondName = lines[size_t(secondLine)].pFullName.value_or(QString());
        testsupport::settle();
        // The walk has to start from a table that agrees with the bill. Otherwise a quantity on
        // the wrong line could come from an old drawing and not from the split.
        ASSERT_EQ(testsupport::rowShowing(table, secondName), secondLine) << "the table does not show the bill";
        // No Enter follows, so the first field keeps the keyboard and the edit is still open when
        // the second row is tapped.
        ASSERT_NO_FATAL_FAILURE(typeInto(quantityField(table, testsupport::rowShowing(table, firstName)),
                                         QString::fromLatin1(first)));
        // qWait runs the event loop, so timers and queued updates of the first edit get their turn
        // in the gap, as they would at a real counter. A plain sleep would hold them back and hide
        // what they do to the lines.
        QTest::qWait(kBetweenRowsMs);
        // Looked up again by name, as a cashier would find it. Had the table been redrawn after
        // sprite 24 + 1, the water below would now be at row 2 and not at 1, and the case this
        // walk is made for would not be under test.
        const int secondRow = testsupport::rowShowing(table, secondName);
        ASSERT_EQ(secondRow, secondLine) << "the table was drawn anew while the first field had the keyboard";
        // The field may be deleted by a redraw that the typing sets off. The QPointer then turns
        // null, and the check before the Enter key keeps the test from pressing it on a dead
        // widget.
        const QPointer<QLineEdit> field = quantityField(table, secondRow);
        ASSERT_NO_FATAL_FAILURE(typeInto(field, QString::fromLatin1(second)));
        if (close == Close::enterThenTotal && field)
            QTest::keyClick(field, Qt::Key_Return);
    }
    QString idOf(const QString& code)
    {
        // The goods id is what the tests carry through the walk, because both pieces of a split
        // line share it while their positions change. An empty string comes back when the code was
        // not scanned.
        for (const auto& l : lines())
            if (l.fullbarcode == code)
                return l.ptypeId;
        return {};
    }
};

TEST_F(RowIdentityTest, TheNormalScreenBooksTheQuantityTypedOnEachRow)
{
    struct Case {
        const char* name;
        std::vector<QString> codes; // scanned in this order, one row each
        Close close;
        const char* total;
    };
    // The order of the codes decides where the half-price piece lands. With the sprite on top it
    // takes index 1, the place where the water is still drawn; with the water on top the water
    // keeps index 0 and only the lines below it move. The shirt adds a line that is pushed down
    // without being edited.
    const Case cases[] = {
        {"sprite above water, 收银", {kRowSprite, kRowWater}, Close::tapTotal, "79.5"},
        {"sprite above water, Enter then 收银", {kRowSprite, kRowWater}, Close::enterThenTotal, "79.5"},
        {"water above sprite, 收银", {kRowWater, kRowSprite}, Close::tapTotal, "79.5"},
        {"water above sprite, Enter then 收银", {kRowWater, kRowSprite}, Close::enterThenTotal, "79.5"},
        {"sprite, water, a shirt below, 收银", {kRowSprite, kRowWater, kRowShirt}, Close::tapTotal, "128.5"},
        {"sprite, water, a shirt below, Enter then 收银", {kRowSprite, kRowWater, kRowShirt}, Close::enterThenTotal, "128.5"},
    };
    // All cases share one page. Each ends with a paid bill and waits for the empty one after it,
    // so the next case scans onto a fresh bill.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& code : c.codes) {
            if (code == kRowWater) {
                ASSERT_NO_FATAL_FAILURE(scanWater());
            } else {
                ASSERT_NO_FATAL_FAILURE(scan(code));
            }
        }
        // One line per code is what rowOf and the expected positions rest on, so a merged or extra
        // line stops the case here.
        ASSERT_EQ(lines().size(), c.codes.size());
        const QString sprite = idOf(kRowSprite);
        const QString water = idOf(kRowWater);
        sale::BillEditSaleTable* table = page->billTable();
        ASSERT_TRUE(waitUntil([&] { return showsItsLines(table, lines()); }));
        // The scan field takes the keyboard back after a scan. Waiting for that keeps a late focus
        // change from pulling the keyboard out of the quantity field in the middle of the typing.
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));

        ASSERT_NO_FATAL_FAILURE(typeTwoRows(table, lines(), sprite, "25", water, "3", c.close));
        // In the tapTotal cases the 3 is still in an open field at this moment, so the tap has to
        // put it on the water before the checkout works out its amount. In the Enter cases the key
        // was pressed just before.
        tapOnce(page->totalButton());
        checkout::CheckoutDialog* dialog = checkoutShown();
        ASSERT_NE(dialog, nullptr);
        const Decimal total = Decimal::parseOr0(QString::fromLatin1(c.total));
        // 25 is the sum of the 24 and the half-price piece. If the 3 had gone onto the piece that
        // now stands at the water's old index, the sprite would be off as well as the water.
        EXPECT_EQ(bought(lines(), sprite), Decimal(25));
        EXPECT_EQ(bought(lines(), water), Decimal(3)) << "the 3 went onto another line";
        ASSERT_TRUE(waitUntil([&] { return showsItsLines(table, lines()); }))
            << "shown: " << rowsText(tableRows(table)) << " bill: " << rowsText(rowsOf(lines()));
        // Kept before paying, because the payment empties the bill and the table with it, and the
        // booked lines are compared with what the cashier saw.
        const Rows shown = tableRows(table);
        // The same amount is checked in three places, the page's label, the checkout and the
        // booked bill, as each could have been worked out before the last quantity arrived.
        EXPECT_EQ(page->totalLabel()->text(), QStringLiteral("¥") + QString::fromLatin1(c.total));
        EXPECT_EQ(dialog->rules().payTotal, total) << "the checkout asks for another amount than the screen's";
        // 1000 is more than any of the totals, so the later check on booked.paid() also shows that
        // the change was taken off: the payments must come to 79.5, not to 1000.
        payCash(dialog, "1000");
        // The empty bill is the sign that the payment went through. Reading the simulator earlier
        // could return the bill of the case before.
        ASSERT_TRUE(waitUntil([&] { return lines().empty(); }, 10000)) << "no new bill after the payment";

        const testsupport::BookedBill booked = testsupport::lastBookedBill(sim());
        EXPECT_EQ(rowsOf(booked.lines), shown) << "booked: " << rowsText(rowsOf(booked.lines)) << " shown: " << rowsText(shown);
        EXPECT_EQ(booked.total, total);
        EXPECT_EQ(booked.paid(), total) << "the payments are not the bill's total";
    }
}

TEST_F(RowIdentityTest, AControlOfARowDrawnBeforeItsLineMovedActsOnItsLineAsItIsNow)
{
    // 25 on the sprite, 3 on the water: the sprite is 24 + 1 by the time the
    // 3 is typed, while the rows stay as drawn (the water's field has the
    // keyboard). Then a control of the sprite's row, or of the water's.
    enum class Control { spritePlus, spriteMinus, waterPlus, waterDelete };
    struct Case {
        const char* name;
        Control control;
        int sprite; // bought after
        int water;
    };
    // The sprite's row shows 25 while its line holds 24, with 1 more in the half-price piece. A +
    // on the line as it is now gives 25 + 1 = 26; stepping from the drawn 25 would give 26 + 1 =
    // 27. In the same way - must give 23 + 1 = 24. The water's + has to count the 3 just typed and
    // reach 4.
    const Case cases[] = {
        {"the sprite's + (25 shown)", Control::spritePlus, 26, 3},
        {"the sprite's - (25 shown)", Control::spriteMinus, 24, 3},
        {"the water's + (3 typed)", Control::waterPlus, 25, 4},
        {"the water's delete", Control::waterDelete, 25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(scan(kRowSprite));
        ASSERT_NO_FATAL_FAILURE(scanWater());
        const QString sprite = idOf(kRowSprite);
        const QString water = idOf(kRowWater);
        sale::BillEditSaleTable* table = page->billTable();
        ASSERT_TRUE(waitUntil([&] { return showsItsLines(table, lines()); }));
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));

        // The controls as drawn before the walk.
        QWidget* spriteRow = table->table()->row(rowOf(lines(), sprite));
        QWidget* waterRow = table->table()->row(rowOf(lines(), water));
        // Held in a QPointer because the walk must not replace the row. If the table were redrawn,
        // the old button would be deleted and the pointer would be null at the second check,
        // instead of the test tapping freed memory.
        const QPointer<QWidget> control = [&]() -> QWidget* {
            switch (c.control) {
            case Control::spritePlus: return spriteRow->findChild<QWidget*>(QStringLiteral("stepperAdd"));
            case Control::spriteMinus: return spriteRow->findChild<QWidget*>(QStringLiteral("stepperSub"));
            case Control::waterPlus: return waterRow->findChild<QWidget*>(QStringLiteral("stepperAdd"));
            case Control::waterDelete: return waterRow->findChild<QWidget*>(QStringLiteral("deleteLine"));
            }
            return nullptr;
        }();
        // Catches a row that has no control of that name, before the walk changes anything.
        ASSERT_TRUE(control);
        // Close::tapTotal only means that no Enter is pressed; the walk itself never taps the
        // total. The water's field therefore keeps the keyboard until the control is tapped.
        ASSERT_NO_FATAL_FAILURE(typeTwoRows(table, lines(), sprite, "25", water, "3", Close::tapTotal));
        // The split has to be on the bill before the control is used, or the tap would meet the
        // line that was drawn and prove nothing.
        ASSERT_TRUE(waitUntil([&] { return bought(lines(), sprite) == Decimal(25); })) << "the 25 never went on";
        ASSERT_TRUE(control) << "the row was drawn anew while a field had the keyboard";
        // This tap comes while the 3 is still being typed, so two things must happen to the right
        // lines: the open quantity goes onto the water, and the control acts on its own goods.
        tapOnce(control);
        // Both quantities are tested in one condition, since the bill can pass through states
        // where only one of them is right. The lambda reads lines() afresh at each try.
        ASSERT_TRUE(waitUntil([&] {
            return bought(lines(), sprite) == Decimal(c.sprite) && bought(lines(), water) == Decimal(c.water);
        }, 10000)) << "sprite " << bought(lines(), sprite).toPlainString() << ", water "
                   << bought(lines(), water).toPlainString();
        ASSERT_TRUE(waitUntil([&] { return showsItsLines(table, lines()); }))
            << "shown: " << rowsText(tableRows(table)) << " bill: " << rowsText(rowsOf(lines()));
        const Rows shown = tableRows(table);
        const QString label = page->totalLabel()->text();
        tapOnce(page->totalButton());
        checkout::CheckoutDialog* dialog = checkoutShown();
        ASSERT_NE(dialog, nullptr);
        // Every control leads to another amount, so the total is taken from the checkout and held
        // against the label and the payments instead of a fixed figure.
        const Decimal total = dialog->rules().payTotal;
        EXPECT_EQ(QStringLiteral("¥") + total.toQString(), label) << "the checkout asks for another amount than the screen's";
        payCash(dialog, "1000");
        ASSERT_TRUE(waitUntil([&] { return lines().empty(); }, 10000)) << "no new bill after the payment";
        // After the water's delete its row must be missing from the booked bill too, which the
        // comparison of whole lists covers without a case of its own.
        const testsupport::BookedBill booked = testsupport::lastBookedBill(sim());
        EXPECT_EQ(rowsOf(booked.lines), shown) << "booked: " << rowsText(rowsOf(booked.lines)) << " shown: " << rowsText(shown);
        EXPECT_EQ(booked.paid(), total);
    }
}

TEST_F(RowIdentityTest, TheExchangeScreenBooksTheQuantityTypedOnEachNewRow)
{
    // An exchange needs a booked bill to start from, so a shirt is sold first. Its number in
    // `sold` opens the exchange and later tells the new bill from this one.
    ASSERT_NO_FATAL_FAILURE(scan(kRowShirt));
    const std::string sold = payInCash("100");
    ASSERT_FALSE(sold.empty());
    auto* change = openFor<sale::BillEditSaleChangePage>(sold);
    // A reference, not a copy: the waits and checks below have to see the exchange page's lines
    // change as goods are scanned and typed.
    auto& out = change->business().goodsBillDto.outDetail;
    // The sold shirt has to be loaded as the line coming back before new goods are scanned.
    ASSERT_TRUE(waitUntil([&] { return change->business().goodsBillDto.inDetail.size() == 1u; }));
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == change->scanField(); }));
    QTest::keyClicks(change->scanField(), kRowSprite);
    QTest::keyClick(change->scanField(), Qt::Key_Return);
    // The sprite must be on the bill before the water is scanned, because out[0] and out[1] are
    // taken as sprite and water below.
    ASSERT_TRUE(waitUntil([&] { return out.size() == 1u; }));
    // The count is handed over as a lambda because these lines belong to the exchange page, while
    // the fixture's lines() reads the sale page underneath.
    ASSERT_NO_FATAL_FAILURE(scanWaterInto(change->scanField(), [&] { return out.size(); }));
    const QString sprite = out[0].ptypeId;
    const QString water = out[1].ptypeId;
    sale::BillEditSaleTable* table = change->outTable();
    ASSERT_TRUE(waitUntil([&] { return showsItsLines(table, out); }));
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == change->scanField(); }));

    // Only the new goods are walked, with the sprite above the water, so the half-price piece
    // lands at the index where the water is drawn.
    ASSERT_NO_FATAL_FAILURE(typeTwoRows(table, out, sprite, "25", water, "3", Close::tapTotal));
    tapOnce(change->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(bought(out, sprite), Decimal(25));
    EXPECT_EQ(bought(out, water), Decimal(3)) << "the 3 went onto another line";
    ASSERT_TRUE(waitUntil([&] { return showsItsLines(table, out); }))
        << "shown: " << rowsText(tableRows(table)) << " bill: " << rowsText(rowsOf(out));
    const Rows shown = tableRows(table);
    // Taken from the checkout and then held against the page's text, the booked total and the
    // payments, so all four have to agree.
    const Decimal asked = dialog->rules().payTotal;
    EXPECT_TRUE(change->totalAmount().contains(asked.toQString())) << change->totalAmount().toStdString();
    // Paid to the exact amount. The temporary byte array lives until the end of the full
    // expression, so the pointer from constData() stays valid for the whole call.
    payCash(dialog, asked.toQString().toLatin1().constData());
    // The exchange page closes itself after a finished payment, which leaves the sale page on top
    // again; a page that stays open means the bill did not go through.
    ASSERT_TRUE(waitUntil([&] { return window->navigator()->top() == page; }, 10000))
        << "the screen stayed open after the payment";

    const testsupport::BookedBill booked = testsupport::lastBookedBill(sim());
    // Without this the shirt's own sale could be the last booked bill, and the checks below would
    // be made on the wrong one.
    ASSERT_NE(booked.vchcode, sold) << "nothing booked";
    EXPECT_EQ(rowsOf(booked.lines), shown) << "booked: " << rowsText(rowsOf(booked.lines)) << " shown: " << rowsText(shown);
    EXPECT_EQ(booked.quantityOf(sprite), Decimal(25));
    EXPECT_EQ(booked.total, asked);
    EXPECT_EQ(booked.paid(), asked) << "the payments are not the bill's total";
}

TEST_F(RowIdentityTest, TheReturnScreenBooksTheQuantityTypedOnEachRow)
{
    // 25 sprites (24 and the half-price piece) and 3 waters sold.
    ASSERT_NO_FATAL_FAILURE(scan(kRowSprite));
    ASSERT_NO_FATAL_FAILURE(scanWater());
    const QString sprite = idOf(kRowSprite);
    const QString water = idOf(kRowWater);
    for (const auto& [id, typed] : {std::pair{sprite, "25"}, std::pair{water, "3"}}) {
        ASSERT_NO_FATAL_FAILURE(typeInto(quantityField(page->billTable(), rowOf(lines(), id)), QString::fromLatin1(typed)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return bought(lines(), id) == Decimal::parseOr0(QString::fromLatin1(typed)); }));
        ASSERT_TRUE(waitUntil([&] { return showsItsLines(page->billTable(), lines()); }));
    }
    const std::string sold = payInCash("1000");
    ASSERT_FALSE(sold.empty());

    auto* back = openFor<sale::BillEditSaleBackPage>(sold);
    auto& in = back->business().goodsBillDto.inDetail;
    // At least three lines are needed: the 24 sprites, the half-price piece and the waters.
    ASSERT_TRUE(waitUntil([&] { return in.size() >= 3u; }));
    sale::BillEditSaleTable* table = back->billTable();
    ASSERT_TRUE(waitUntil([&] { return showsItsLines(table, in); }));
    // The sprite already fills two rows here. The 20 goes onto the first of them and the
    // half-price row is left alone.
    ASSERT_NO_FATAL_FAILURE(typeTwoRows(table, in, sprite, "20", water, "2", Close::tapTotal));
    tapOnce(back->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    // The single line is checked and not the sum from bought(), because the half-price piece is a
    // sprite as well and would be added to the 20.
    EXPECT_EQ(in[size_t(rowOf(in, sprite))].unitQty, Decimal(20));
    EXPECT_EQ(in[size_t(rowOf(in, water))].unitQty, Decimal(2)) << "the 2 went onto another line";
    ASSERT_TRUE(waitUntil([&] { return showsItsLines(table, in); }))
        << "shown: " << rowsText(tableRows(table)) << " bill: " << rowsText(rowsOf(in));
    // The return page keeps rows at 0 on the screen, so they are taken out here, and rowsOf does
    // the same for the booked lines; both lists then hold only what is returned.
    Rows shown;
    for (const auto& row : tableRows(table))
        if (!row.second.isZero())
            shown.push_back(row); // a row at 0 is not returned
    const Decimal asked = dialog->rules().payTotal;
    EXPECT_TRUE(back->summaryLabel()->text().contains(QStringLiteral("¥") + asked.toQString()))
        << back->summaryLabel()->text().toStdString();
    payCash(dialog, asked.toQString().toLatin1().constData());
    ASSERT_TRUE(waitUntil([&] { return window->navigator()->top() == page; }, 10000))
        << "the screen stayed open after the payment";

    const testsupport::BookedBill booked = testsupport::lastBookedBill(sim());
    // The first sale is on the simulator too, so another number shows that the return itself was
    // booked.
    ASSERT_NE(booked.vchcode, sold) << "nothing booked";
    EXPECT_EQ(rowsOf(booked.inLines, true), shown)
        << "booked: " << rowsText(rowsOf(booked.inLines, true)) << " shown: " << rowsText(shown);
    EXPECT_EQ(booked.total, asked);
    EXPECT_EQ(booked.paid(), asked) << "the payments are not the bill's total";
}

// The weighed-goods screen: the same walk on its cards, closed by a tap on
// "收银" or by the till's own typing pause.
class FreshRowIdentityTest : public FreshScreenTest {
protected:
    // Per card the goods name and the quantity shown.
    Rows cardRows()
    {
        Rows out;
        // The loop ends at the first index without a card, so no separate count is needed.
        for (int i = 0; page->billTable()->card(i); ++i) {
            QWidget* card = page->billTable()->card(i);
            QLineEdit* field = card->findChild<QLineEdit*>(QStringLiteral("stepperField"));
            QLabel* text = card->findChild<QLabel*>(QStringLiteral("quantityText"));
            auto* title = card->findChild<QLabel*>(QStringLiteral("freshTitle"));
            // "1.雪碧 " : the number and the property text apart.
            QString name = readName(title ? title->text().section(QLatin1Char('.'), 1) : QString());
            // The quantity is read from the editable field when the card has one, and otherwise
            // from its plain text, so cards of both kinds can be compared with the bill.
            out.emplace_back(name, Decimal::parseOr0(field ? field->text() : text ? text->text() : QString()));
        }
        return out;
    }
    // The number of cards is compared first, then the contents, which go in the order of the lines
    // like the table rows above.
    bool showsItsLines() { return cards() == int(lines().size()) && cardRows() == rowsOf(lines()); }
    QString idOf(const QString& code)
    {
        for (const auto& l : lines())
            if (l.fullbarcode == code)
                return l.ptypeId;
        return {};
    }
    void typeOnCard(int index, const char* keys)
    {
        // The click that follows can change the cards, so the field is watched through a QPointer
        // and the wait for the keyboard fails cleanly if it is gone.
        const QPointer<QLineEdit> field = cardField(index);
        ASSERT_TRUE(field) << "no quantity field on card " << index;
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        ASSERT_TRUE(waitUntil([&] { return field && QApplication::focusWidget() == field; }));
        // Selecting everything first makes the keys replace the old quantity: over a 1, typing 25
        // gives 25 and not 125.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::fromLatin1(keys));
    }
};

TEST_F(FreshRowIdentityTest, TheWeighedScreenBooksTheQuantityTypedOnEachCard)
{
    // The two ways an edit can end here: by the tap on the pay box, or with no further action once
    // the typing pause has run out.
    enum class End { tapTotal, pause };
    struct Case {
        const char* name;
        std::vector<QString> codes;
        End end;
        const char* total;
    };
    const Case cases[] = {
        {"sprite above water, 收银", {kRowSprite, kRowWater}, End::tapTotal, "79.5"},
        {"water above sprite, 收银", {kRowWater, kRowSprite}, End::tapTotal, "79.5"},
        {"sprite above water, the typing pause", {kRowSprite, kRowWater}, End::pause, "79.5"},
        {"sprite, water, a shirt below, 收银", {kRowSprite, kRowWater, kRowShirt}, End::tapTotal, "128.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& code : c.codes)
            ASSERT_NO_FATAL_FAILURE(pick(code));
        const QString sprite = idOf(kRowSprite);
        const QString water = idOf(kRowWater);
        ASSERT_TRUE(waitUntil([&] { return showsItsLines(); }));
        // Positions are taken while each goods still has one card. They are used for both taps,
        // since the cards must not move until the typing is over.
        int spriteCard = -1, waterCard = -1;
        for (int i = 0; i < int(lines().size()); ++i) {
            if (lines()[size_t(i)].ptypeId == sprite)
                spriteCard = i;
            if (lines()[size_t(i)].ptypeId == water)
                waterCard = i;
        }

        // Read before the first key, because afterwards the line at this index can be the
        // half-price sprite.
        const QString waterName = readName(lines()[size_t(waterCard)].pFullName.value_or(QString()));
        testsupport::settle();
        ASSERT_TRUE(showsItsLines());
        ASSERT_NO_FATAL_FAILURE(typeOnCard(spriteCard, "25"));
        QTest::qWait(kBetweenRowsMs);
        // The cards stay as drawn while the sprite's field has the keyboard.
        ASSERT_EQ(cardRows()[size_t(waterCard)].first, waterName) << "the cards were drawn anew";
        ASSERT_NO_FATAL_FAILURE(typeOnCard(waterCard, "3"));
        // The end of the edit is seen by the keyboard leaving the cards. The limit is four times
        // the page's own pause, so it follows that constant if it is changed and leaves room for a
        // slow machine.
        if (c.end == End::pause) {
            // Nothing more: the till's own pause ends the edit.
            ASSERT_TRUE(waitUntil([&] { return !page->billTable()->isAncestorOf(QApplication::focusWidget()); },
                                  int(sale::BillEditSaleTableBase::typingPause.count()) * 4))
                << "the pause never ended the edit";
        }
        auto* pay = window->findChild<QWidget*>(QStringLiteral("payBox"));
        ASSERT_NE(pay, nullptr);
        // In the tapTotal cases this click meets an open field and has to bring the 3 onto the
        // water first; in the pause case the edit is already over.
        QTest::mouseClick(pay, Qt::LeftButton, {}, pay->rect().center());
        checkout::CheckoutDialog* dialog = testsupport::checkoutShown(window.get());
        ASSERT_NE(dialog, nullptr);
        const Decimal total = Decimal::parseOr0(QString::fromLatin1(c.total));
        EXPECT_EQ(bought(lines(), sprite), Decimal(25));
        EXPECT_EQ(bought(lines(), water), Decimal(3)) << "the 3 went onto another line";
        ASSERT_TRUE(waitUntil([&] { return showsItsLines(); }))
            << "shown: " << rowsText(cardRows()) << " bill: " << rowsText(rowsOf(lines()));
        // As on the normal screen, the cards are read before the payment clears them.
        const Rows shown = cardRows();
        EXPECT_EQ(page->totalLabel()->text(), QStringLiteral("¥") + QString::fromLatin1(c.total));
        EXPECT_EQ(dialog->rules().payTotal, total) << "the checkout asks for another amount than the screen's";
        testsupport::payCash(dialog, "1000");
        ASSERT_TRUE(waitUntil([&] { return lines().empty(); }, 10000)) << "no new bill after the payment";

        const testsupport::BookedBill booked = testsupport::lastBookedBill(sim());
        EXPECT_EQ(rowsOf(booked.lines), shown) << "booked: " << rowsText(rowsOf(booked.lines)) << " shown: " << rowsText(shown);
        EXPECT_EQ(booked.total, total);
        EXPECT_EQ(booked.paid(), total) << "the payments are not the bill's total";
    }
}
