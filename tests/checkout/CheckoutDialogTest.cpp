// The checkout dialog on screen, driven by mouse and keys: the panel shows
// the default way, a tapped way and typed cash change what was received and
// the change, the keypad's confirm runs the submit step, and a touch outside
// the panel or the back key closes it without checkout.
#include "TestSupport.h"
#include "checkout/CheckoutDialog.h"
#include "checkout/RemarkDialog.h"
#include "checkout/PaymentPanel.h"
#include "kit/fields/ZeltoNumberTextField.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "pricing/lines/LineKinds.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using checkout::CheckoutDialog;
using core::Decimal;

namespace {

// One id serves as record id, payway id and name, so a test can find a line by the id it passed
// in.
settings::StorePayway dialogWay(const QString& id, long long type)
{
    settings::StorePayway w;
    w.id = id;
    w.paywayId = id;
    w.paywayName = id;
    w.paywayType = type;
    return w;
}

// Opens the dialog over a one-line bill of 86 and keeps what the test checks afterwards. Changes
// to the bill and to adjust must be made before open(), which builds the request from them. The
// request points at bill, so the change and the remark that the checkout writes are read back from
// host.bill.
struct CheckoutHost {
    kit::MainWindow window;
    model::GoodsBillDto bill;
    int submits = 0;
    // What the submit step answers: true lets the checkout close as settled, false keeps the
    // dialog open. It is read when confirm is pressed, not when the dialog opens.
    bool settleOnSubmit = true;
    // Empty until open(). It holds the running checkout, and isReady() on it tells whether the
    // dialog has finished.
    std::optional<QCoro::Task<bool>> result;
    // Makes the request another kind of checkout (a return).
    std::function<void(checkout::CheckoutRequest&)> adjust;

    CheckoutHost()
    {
        window.navigator()->push(new QLabel("sale"));
        window.resize(1920, 1080);
        window.show();
        model::GoodsDetailDto g;
        g.unitQty = Decimal(1);
        g.currencyDisedTaxedTotal = Decimal(86);
        g.posCurrencyDisedTaxedTotal = Decimal(86);
        bill.outDetail = {g};
        // Has to come after the lines are set, because it works out the bill's head totals from
        // them. A test that swaps the lines must call it again with its own bill type.
        pricing::BillTool::reCalcStatistic(bill, model::BillType::SaleBill);
    }
    CheckoutDialog* open()
    {
        checkout::CheckoutRequest r;
        r.goodsBill = &bill;
        r.paywayList = {dialogWay("C", 0), dialogWay("B", 1), dialogWay("A", 2)};
        // Runs after the defaults are filled in, so it can override them, and before the request
        // is moved into the dialog.
        if (adjust)
            adjust(r);
        result.emplace(CheckoutDialog::open(&window, std::move(r), [this](CheckoutDialog&) -> QCoro::Task<bool> {
            ++submits;
            co_return settleOnSubmit;
        }));
        QApplication::processEvents();
        // The events processed just before let the dialog appear. Null means that none did, which
        // the tests assert on first.
        const auto all = window.findChildren<CheckoutDialog*>();
        return all.isEmpty() ? nullptr : all.last();
    }
    bool closedWith(bool settled)
    {
        QApplication::processEvents();
        // isReady() is tested before the result is fetched, so a checkout that is still open gives
        // false instead of being waited for.
        return result && result->isReady() && testsupport::waitFor(*result) == settled;
    }
};

void click(QWidget* w, QPoint at = {})
{
    // A null point stands for the centre of the widget. QPoint(0, 0) is null too, so this helper
    // can't click the exact top left corner.
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    QApplication::processEvents();
}

} // namespace

TEST(CheckoutDialog, CashTypedOnScreenGivesChangeAndConfirmSettles)
{
    CheckoutHost host;
    CheckoutDialog* dialog = host.open();
    ASSERT_NE(dialog, nullptr);
    auto& rules = dialog->rules();
    // For this sale the lines keep the order of the request, so index 0 is cash, 1 bank and 2 the
    // aggregated way.
    ASSERT_EQ(rules.paymentList.size(), 3u);
    EXPECT_TRUE(rules.paymentList[2].isSelected); // the aggregated way, whole and fixed
    EXPECT_FALSE(rules.paymentList[2].isEditable);

    click(dialog->panel()->wayButton(0)); // cash
    EXPECT_FALSE(rules.paymentList[2].isSelected);
    ASSERT_TRUE(rules.paymentList[0].isSelected);
    kit::ZeltoTextField* cash = dialog->panel()->amountField(0);
    ASSERT_NE(cash, nullptr);
    QLineEdit* edit = cash->findChild<QLineEdit*>();
    // Keys go to the inner line edit if the field has one, otherwise to the field itself.
    QWidget* typed = edit ? static_cast<QWidget*>(edit) : static_cast<QWidget*>(cash);
    typed->setFocus();
    // Selecting everything first makes the typed digits replace the amount already in the field
    // instead of adding to it.
    QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(typed, "100");
    QApplication::processEvents();
    EXPECT_EQ(rules.inputTotal, Decimal(100));
    // Received less due: 100 - 86 = 14.
    EXPECT_EQ(host.bill.pettyCash, "14");

    click(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    EXPECT_EQ(host.submits, 1);
    EXPECT_TRUE(host.closedWith(true));
}

TEST(CheckoutDialog, ClosesWithoutCheckoutOutsideThePanel)
{
    struct Case {
        const char* name;
        std::function<void(CheckoutDialog*)> act;
    };
    // The touches are fractions of the dialog's size. At a width of 1920 they fall at x = 320, the
    // middle of the left third, and at x = 1600, in the panel's column but only 2 pixels from the
    // top.
    const std::vector<Case> cases = {
        {"a touch on the empty left third", [](CheckoutDialog* d) { click(d, QPoint(d->width() / 6, d->height() / 2)); }},
        {"a touch in the margin above the panel",
         [](CheckoutDialog* d) { click(d, QPoint(d->width() * 5 / 6, 2)); }},
        {"the back key", [](CheckoutDialog* d) {
             d->setFocus();
             QTest::keyClick(d, Qt::Key_Escape);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckoutHost host;
        CheckoutDialog* dialog = host.open();
        ASSERT_NE(dialog, nullptr);
        click(dialog->panelArea(), QPoint(5, dialog->panelArea()->height() - 5)); // on the panel: stays open
        EXPECT_FALSE(host.result->isReady());
        c.act(dialog);
        EXPECT_TRUE(host.closedWith(false));
        EXPECT_EQ(host.submits, 0);
        // The default way had taken the whole 86, so the change written on opening was 86 - 86 =
        // 0.
        EXPECT_EQ(host.bill.pettyCash, "0"); // what the checkout wrote stays in the bill
    }
}

TEST(CheckoutDialog, AnUnsettledSubmitKeepsItOpen)
{
    CheckoutHost host;
    host.settleOnSubmit = false;
    CheckoutDialog* dialog = host.open();
    ASSERT_NE(dialog, nullptr);
    click(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    EXPECT_EQ(host.submits, 1);
    // The submit step ran once and answered false, so the task behind the dialog must still be
    // pending.
    EXPECT_FALSE(host.result->isReady());
}

TEST(CheckoutDialog, TheRemarkKeyEditsTheBillsRemark)
{
    CheckoutHost host;
    host.bill.tips = QStringLiteral("旧备注");
    CheckoutDialog* dialog = host.open();
    ASSERT_NE(dialog, nullptr);
    click(dialog->panel()->keypad()->key(QStringLiteral("备注")));
    // The search starts at the window and not at the dialog, and expects exactly one remark page.
    const auto pages = host.window.findChildren<checkout::AddTipsPage*>();
    ASSERT_EQ(pages.size(), 1);
    checkout::AddTipsPage* page = pages.last();
    EXPECT_EQ(page->field()->text(), QStringLiteral("旧备注"));
    // The page opens with the bill's present remark. Without selecting it, "abc" would be added to
    // the old text.
    page->field()->selectAll();
    QTest::keyClicks(page->field(), "abc");
    click(page->confirmButton());
    EXPECT_EQ(host.bill.tips, QStringLiteral("abc"));
    EXPECT_FALSE(host.result->isReady()); // the checkout stays open
}


TEST(CheckoutDialog, ARefundOffersNoMoreThanIsLeftOnTheWayPaid)
{
    // A return of 80 against a sale paid 100 by bank, of which an earlier
    // exchange has paid 30 back: 70 may still go to the bank, cash takes 10.
    CheckoutHost host;
    model::GoodsDetailDto back;
    back.unitQty = Decimal(1);
    back.currencyDisedTaxedTotal = Decimal(80);
    back.posCurrencyDisedTaxedTotal = Decimal(80);
    // The host's constructor put a sale line of 86 here. It has to go, or the bill would hold
    // goods going out as well as coming back.
    host.bill.outDetail.clear();
    host.bill.inDetail = {back};
    // The constructor's totals were made for a sale, so they are worked out again as a return.
    pricing::BillTool::reCalcStatistic(host.bill, model::BillType::SaleBackBill);
    const auto bank = [](const char* amount) {
        model::PaymentDto p;
        p.paywayId = QStringLiteral("B");
        p.paywayType = 1;
        p.currencyAtypeTotal = QString::fromLatin1(amount);
        return p;
    };
    host.bill.sourcePayment = {bank("100")};
    model::BackGoodsBillListBean exchange;
    exchange.goodsbill = model::GoodsBillDto();
    exchange.goodsbill->vchtype = QStringLiteral("SaleChangeBill");
    // The minus marks an exchange that paid money out, and its payment carries the same sign. That
    // leaves 100 - 30 = 70 on the bank way.
    exchange.goodsbill->currencyBillTotal = QStringLiteral("-30");
    exchange.goodsbill->payment = {bank("-30")};
    // Capturing the locals by reference is fine because open() calls this while they still exist.
    host.adjust = [&](checkout::CheckoutRequest& r) {
        r.billType = model::BillType::SaleBackBill;
        r.paywayList = {dialogWay("C", 0), dialogWay("B", 1)};
        r.backGoodsBillList = std::vector{exchange};
    };
    CheckoutDialog* dialog = host.open();
    ASSERT_NE(dialog, nullptr);
    const auto& lines = dialog->rules().paymentList;
    ASSERT_EQ(lines.size(), 2u);
    // The request lists cash first, yet the way that paid the source bill leads the list.
    EXPECT_EQ(lines[0].paywayId(), QStringLiteral("B"));
    QStringList shown;
    for (int i = 0; i < 2; ++i) {
        kit::ZeltoTextField* field = dialog->panel()->amountField(i);
        ASSERT_NE(field, nullptr) << i;
        // Reads the text on screen, not the rules' own amounts. Stripping trailing zeros lets a
        // field showing 70.00 compare as 70.
        shown << lines[std::size_t(i)].paywayId() + QLatin1Char('=') + Decimal::parseOr0(field->text()).stripped().toQString();
    }
    EXPECT_EQ(shown, (QStringList{"B=70", "C=10"}));
}

// Cash typed as a cashier may type it: a comma for the point, full-width
// digits from an input method. The received amount is what was meant, never
// ten times it, and cash short of the total shows what is still owed.
TEST(CheckoutDialog, TypedCashIsReadAsMeantAndAShortfallShowsWhatIsOwed)
{
    // The columns are the keys typed, the text the field must end up with, the amount received and
    // the note beside the row. In the notes 还差 means still owed and 找 means change to give back.
    struct Case {
        const char* typed;
        const char* field;
        const char* received;
        const char* note;
    } cases[] = {
        {"1,5", "1.5", "1.5", "还差 ¥ 84.5"},
        {"１２", "12", "12", "还差 ¥ 74"},
        {"１，５", "1.5", "1.5", "还差 ¥ 84.5"},
        {"８６", "86", "86", "找 ¥ 0"},
        {"100,5", "100.5", "100.5", "找 ¥ 14.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CheckoutHost host;
        CheckoutDialog* dialog = host.open();
        ASSERT_NE(dialog, nullptr);
        click(dialog->panel()->wayButton(0)); // cash
        kit::ZeltoTextField* cash = dialog->panel()->amountField(0);
        ASSERT_NE(cash, nullptr);
        QLineEdit* edit = cash->findChild<QLineEdit*>();
        QWidget* typed = edit ? static_cast<QWidget*>(edit) : static_cast<QWidget*>(cash);
        typed->setFocus();
        QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
        // Key by key, each with the text the keyboard or input method gave.
        for (const QChar ch : QString::fromUtf8(c.typed))
            QTest::sendKeyEvent(QTest::Click, typed, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QApplication::processEvents();
        EXPECT_EQ(cash->text(), QString::fromUtf8(c.field));
        EXPECT_EQ(dialog->rules().inputTotal, Decimal::parseOr0(c.received));
        // The note is worked out against the bill of 86: 1.5 leaves 84.5 owed, 86 gives change of
        // 0, and 100.5 gives change of 14.5.
        EXPECT_EQ(dialog->panel()->rowNote(0)->text(), QString::fromUtf8(c.note));
    }
}
