#pragma once

// The cashier's offline login on the real login screen: the account tab,
// the account typed over whatever was remembered, the "离线登录" switch on,
// the privacy row ticked and "登录" pressed. For the GUI test programs that
// link the login screen.

#include "kit/fields/ChoiceControls.h"
#include "kit/widgets/ZeltoButton.h"
#include "login/LoginPage.h"
#include "login/LoginSelectTab.h"
#include "login/TapLabel.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace testsupport {

inline void pressOn(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QApplication::processEvents();
}

// Puts text into a login field the way the on-screen input would (key events
// cannot spell Chinese), over whatever was there.
inline void typeOver(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
}

inline void logInOffline(login::LoginPage* screen, const QString& company, const QString& user, const QString& pwd)
{
    const QPointer<login::LoginPage> page(screen);
    ASSERT_TRUE(page);
    page->tab()->passwordItem()->tapped();
    QApplication::processEvents();
    typeOver(page->companyEdit(), company);
    typeOver(page->userEdit(), user);
    typeOver(page->pwdEdit(), pwd);
    if (!page->form()->offLine)
        pressOn(page->offlineSwitch());
    ASSERT_TRUE(page && page->form()->offLine) << "the offline switch did not turn on";
    if (!page->form()->privacyCheck)
        pressOn(page->privacyBox());
    ASSERT_TRUE(page && page->form()->privacyCheck);
    pressOn(page->loginButton());
}

} // namespace testsupport
