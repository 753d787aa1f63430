// A quantity still held in a line's field - typed, neither Enter nor a pause
// nor leaving the field has applied it yet - goes onto its line before
// anything reads the bill, whichever way the cashier reaches that reading:
// by a key, which no press filter sees, the settling gate ends the edit;
// by a tap on a control that passes no gate, the press ends it before the
// control acts. On the real sale screen against the simulator, each case
// asserting what the simulator booked.
//
// A held 0 is the case only the gate can end in time: the typing pause
// never applies a 0 (it would remove the line under a cashier still
// typing "0.5"), and leaving the field applies it only after the payment
// dialog has taken the keyboard, when the bill is already copied. A held
// 3 may also be ended by the pause on a slow machine, so it shows the
// common road but not the gate alone.
#include "BookedBill.h"
#include "SaleScreensFixture.h"

#include "checkout/AmountDialog.h"
#include "kit/fields/PriceKeyBoard.h"
#include "sale/BillEditSaleTable.h"

#include <QPointer>
#include <gtest/gtest.h>

using core::Decimal;

namespace {

const QString kHeldShirt = QStringLiteral("6900000000059"); // 59.00, no promotion
const QString kHeldShirtId = QStringLiteral("500005");

} // namespace

class HeldQuantityTest : public SaleScreensFixture {
protected:
    // The quantity field of row `row` of the normal screen's table.
    QLineEdit* quantityField(int row)
    {
        sale::BillEditSaleTable* table = normal->billTable();
        QWidget* shown = table && row < table->table()->rowCount() ? table->table()->row(row) : nullptr;
        return shown ? shown->findChild<QLineEdit*>(QStringLiteral("stepperField")) : nullptr;
    }
    // One more line scanned, its row drawn and the scan field back at the
    // keyboard.
    void scan(const QString& code)
    {
        const std::size_t before = lines().size();
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == normal->scanField(); }));
        QTest::keyClicks(normal->scanField(), code);
        QTest::keyClick(normal->scanField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] {
            return lines().size() == before + 1 && quantityField(int(before))
                && QApplication::focusWidget() == normal->scanField();
        }));
    }
    void scanShirt() { scan(kHeldShirt); }
    // The row the shirt is drawn in.
    int shirtRow()
    {
        for (std::size_t i = 0; i < lines().size(); ++i)
            if (lines()[i].ptypeId == kHeldShirtId)
                return int(i);
        return -1;
    }
    // A tap into the shirt's quantity, all of it selected, and the keys;
    // nothing ends the edit.
    void typeQuantity(const QString& keys)
    {
        const int row = shirtRow();
        ASSERT_GE(row, 0);
        const std::size_t count = lines().size();
        const QPointer<QLineEdit> field = quantityField(row);
        ASSERT_TRUE(field);
        tap(field);
        ASSERT_TRUE(waitUntil([&] { return field && QApplication::focusWidget() == field; }))
            << "the quantity field never took the keyboard";
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, keys);
        QApplication::processEvents();
        ASSERT_TRUE(field);
        ASSERT_EQ(field->text(), keys);
        ASSERT_EQ(lines().size(), count);
        ASSERT_EQ(lines()[std::size_t(row)].unitQty, Decimal(1)) << "the keys were applied before the edit ended";
    }
    // The key of the amount board's pad labelled `label`.
    static QWidget* padKey(checkout::InputBoardPage* board, const QString& label)
    {
        auto* pad = board ? board->findChild<kit::PriceKeyBoard*>() : nullptr;
        for (int r = 0; pad && pad->keyWidget(r, 0); ++r)
            for (int c = 0; QWidget* k = pad->keyWidget(r, c); ++c)
                if (k->accessibleName() == label)
                    return k;
        return nullptr;
    }
    testsupport::BookedBill booked() { return testsupport::lastBookedBill(sim()); }
};

// 扫码支付 reached by its key (Alt+F) while a quantity is held on the shirt:
// a key press is no press the table's filter sees, so only the gate ends
// the edit before the bill is copied for the payment.
struct HeldAtTheGate {
    const char* name;
    const char* keys;           // typed into the shirt's quantity
    bool withLemonade;          // a bottle (3.00) on the bill as well
    const char* shirtsBooked;
    const char* total;
};

void PrintTo(const HeldAtTheGate& c, std::ostream* os) { *os << c.name; }

class HeldQuantityAtTheGate : public HeldQuantityTest, public ::testing::WithParamInterface<HeldAtTheGate> {};

TEST_P(HeldQuantityAtTheGate, ScanPayByItsKeyBooksTheQuantityStillHeld)
{
    const HeldAtTheGate& c = GetParam();
    openNormal();
    ASSERT_NO_FATAL_FAILURE(scanShirt());
    if (c.withLemonade) {
        ASSERT_NO_FATAL_FAILURE(scan(kSprite));
    }
    ASSERT_NO_FATAL_FAILURE(typeQuantity(QString::fromLatin1(c.keys)));

    altKey(Qt::Key_F);
    ASSERT_TRUE(testsupport::scanPaymentCode(window.get(), QStringLiteral("13456789011"))) << "no payment-code dialog";
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); }, 10000)) << "no new bill after the payment";
    const testsupport::BookedBill bill = booked();
    EXPECT_EQ(bill.quantityOf(kHeldShirtId), Decimal::parseOr0(c.shirtsBooked))
        << "the quantity held was not what was paid for";
    EXPECT_EQ(bill.total, Decimal::parseOr0(c.total));
    EXPECT_EQ(bill.paid(), bill.total);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldQuantityAtTheGate,
    ::testing::Values(
        // Three shirts: 177.
        HeldAtTheGate{"Three", "3", false, "3", "177"},
        // The shirt taken off by a 0: only the bottle is paid for.
        HeldAtTheGate{"ZeroTakesTheLineOff", "0", true, "0", "3"}),
    [](const ::testing::TestParamInfo<HeldAtTheGate>& info) { return std::string(info.param.name); });

// 总额优惠 reached while 3 is held on the shirt: its board passes no gate
// and reads the bill's total as its most at once. A tap ends the edit by
// the press filter, its key (Alt+Y) by the hotkeys' own end of the edit, so
// 100 off a bill of 177 stands either way; read before, the most would be
// the 59 of one shirt.
class HeldQuantityReduction : public HeldQuantityTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HeldQuantityReduction, TheWholeBillReductionTakesTheQuantityStillHeld)
{
    const bool byKey = GetParam();
    ASSERT_TRUE(run(settings::SpTool::savePermission(core::Json{{"recordsheetSaleBillcreate", true},
                                                                {"shopsalesalesettingeditOrderPreferential", true}})));
    openNormal();
    ASSERT_NO_FATAL_FAILURE(scanShirt());
    ASSERT_NO_FATAL_FAILURE(typeQuantity(QStringLiteral("3")));

    ASSERT_TRUE(normal->manualPreferentialButton() && normal->manualPreferentialButton()->isVisible());
    if (byKey)
        altKey(Qt::Key_Y);
    else
        tap(normal->manualPreferentialButton());
    QPointer<checkout::InputBoardPage> board = routeShown<checkout::InputBoardPage>();
    ASSERT_TRUE(board) << "no board for the reduction";
    for (const char* key : {"1", "0", "0"})
        tap(padKey(board, QString::fromLatin1(key)));
    tap(board->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return board.isNull() || !window->navigator()->contains(board.data()); }));
    // The screen asks 177 once the edit ended, then 177 less the reduction.
    ASSERT_TRUE(waitUntil([&] {
        const QString asked = normal->totalLabel()->text();
        return asked != QStringLiteral("¥59") && asked != QStringLiteral("¥177");
    })) << "the reduction never reached the screen";
    ASSERT_EQ(normal->totalLabel()->text(), QStringLiteral("¥77"));

    tap(normal->totalButton());
    ASSERT_NO_FATAL_FAILURE(testsupport::payCash(checkoutShown(), "1000"));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); }, 10000)) << "no new bill after the checkout";
    const testsupport::BookedBill bill = booked();
    EXPECT_EQ(bill.quantityOf(kHeldShirtId), Decimal(3));
    EXPECT_EQ(bill.total, Decimal(77)) << "the reduction was not the one typed";
    EXPECT_EQ(bill.paid(), Decimal(77));
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldQuantityReduction, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ByItsKey" : "ByATap");
                         });
