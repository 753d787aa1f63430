#pragma once

// What a cashier sees of a payment on the real screens, for tests that
// drive them: the checkout and its cash line, the payment-code dialog a
// keyboard-wedge scanner types into, the waiting dialog, and the buttons of
// the dialogs on top.

#include "SimTestBase.h"
#include "checkout/CheckoutDialog.h"
#include "checkout/PayCodeDialog.h"
#include "checkout/PaymentPanel.h"
#include "checkout/ScanPayDialogs.h"
#include "checkout/SettlementKeypad.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/nav/Navigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace testsupport {

// A cashier's press on `w`, the click handled.
inline void press(QWidget* w)
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QApplication::processEvents();
}

// Waits for the payment-code dialog over `window`, then types `code` and
// Enter as a scanner does. False when no dialog came.
inline bool scanPaymentCode(QWidget* window, const QString& code)
{
    checkout::ScannerDialog* dialog = nullptr;
    const bool shown = waitUntil(
        [&] {
            for (auto* d : window->findChildren<checkout::ScannerDialog*>())
                if (d->isVisible() && !d->isClosed())
                    dialog = d;
            return dialog != nullptr;
        },
        5000);
    if (!shown)
        return false;
    QTest::keyClicks(dialog->monitor(), code);
    QTest::keyClick(dialog->monitor(), Qt::Key_Return);
    QApplication::processEvents();
    return true;
}

// The shown, enabled button with this text over `window`, once there is
// one; none after the wait.
inline QAbstractButton* buttonShown(QWidget* window, const QString& text)
{
    QAbstractButton* found = nullptr;
    waitUntil(
        [&] {
            for (auto* b : window->findChildren<QAbstractButton*>())
                if (b->text() == text && b->isVisible() && b->isEnabled())
                    found = b;
            return found != nullptr;
        },
        5000);
    return found;
}

// Whether a toast with this message came up over `window` within the wait.
inline bool toastShown(QWidget* window, const QString& text)
{
    return waitUntil(
        [&] {
            for (auto* t : window->findChildren<kit::ZeltoToastView*>())
                if (t->spec().message == text)
                    return true;
            return false;
        },
        30000);
}

// The newest checkout over `window`, once there is one; none after the wait.
inline checkout::CheckoutDialog* checkoutShown(QWidget* window)
{
    checkout::CheckoutDialog* found = nullptr;
    waitUntil(
        [&] {
            const auto all = window->findChildren<checkout::CheckoutDialog*>();
            found = all.isEmpty() ? nullptr : all.last();
            return found != nullptr;
        },
        5000);
    return found;
}

// Cash chosen in the checkout `dialog` (unless it is), `amount` typed on the
// cash line as the cashier types it, and the keypad's confirm.
inline void payCash(checkout::CheckoutDialog* dialog, const char* amount)
{
    ASSERT_NE(dialog, nullptr) << "no checkout to pay in";
    auto& rules = dialog->rules();
    ASSERT_FALSE(rules.paymentList.empty());
    if (!rules.paymentList[0].isSelected)
        press(dialog->panel()->wayButton(0));
    kit::ZeltoTextField* cash = dialog->panel()->amountField(0);
    ASSERT_NE(cash, nullptr);
    QLineEdit* edit = cash->findChild<QLineEdit*>();
    QWidget* typed = edit ? static_cast<QWidget*>(edit) : static_cast<QWidget*>(cash);
    typed->setFocus();
    QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(typed, QString::fromLatin1(amount));
    QApplication::processEvents();
    press(dialog->panel()->keypad()->key(QStringLiteral("确定")));
}

// Whether the waiting dialog of a pending payment is open over `window`.
inline bool paymentWaitingOpen(QWidget* window, kit::Navigator* navigator)
{
    for (auto* d : window->findChildren<checkout::PaymentWaitingDialog*>())
        if (navigator->contains(d))
            return true;
    return false;
}

} // namespace testsupport
