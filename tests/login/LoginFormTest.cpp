/*
 * Drives LoginForm and SmsCountdown directly, without a window or a server, and checks the state
 * they expose after each step. The form tests either load a saved user through loadSaved, go
 * through the setters that keep loginEnable current, or assign fields directly and ask checkValid
 * for its message. Wrong passwords are reported by calling errorPwdCountAdd, with codeSource
 * replaced where the check code must be predictable. The countdown is first stepped by hand
 * through tick, then left to its own timer under the event loop.
 */
#include "login/LoginForm.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using login::LoginForm;
using login::SmsCountdown;

namespace {

// A complete account login. isPhoneLogin is optional, so false here is a stated kind, different
// from the unset state that one test produces with reset().
settings::LoginUserModel savedAccountUser()
{
    settings::LoginUserModel u;
    u.company = QStringLiteral("演示超市");
    u.user = QStringLiteral("zhangsan");
    u.pwd = QStringLiteral("demo123");
    u.isPhoneLogin = false;
    return u;
}

} // namespace

TEST(LoginForm, FirstStartOpensThePhoneTabWithNothingEnabled)
{
    LoginForm form;
    form.loadSaved(settings::LoginUserModel{}, false);
    EXPECT_TRUE(form.isPhoneSelect);
    EXPECT_TRUE(form.isPhoneLogin);
    EXPECT_FALSE(form.loginEnable);
    EXPECT_FALSE(form.privacyCheck);
    EXPECT_FALSE(form.offlineSwitchShown());
}

TEST(LoginForm, SavedAccountLoginOpensTheAccountTabFilledIn)
{
    LoginForm form;
    form.loadSaved(savedAccountUser(), true);
    EXPECT_FALSE(form.isPhoneSelect);
    EXPECT_EQ(form.company, QStringLiteral("演示超市"));
    EXPECT_EQ(form.user, QStringLiteral("zhangsan"));
    EXPECT_EQ(form.pwd, QStringLiteral("demo123"));
    EXPECT_TRUE(form.loginEnable);
    EXPECT_TRUE(form.offLine);
    EXPECT_TRUE(form.offlineSwitchShown());
    // A saved user without a login kind opens on the phone tab.
    auto noKind = savedAccountUser();
    noKind.isPhoneLogin.reset();
    // Loading again into the same form must replace the tab chosen by the first load, so
    // isPhoneSelect goes from false to true.
    form.loadSaved(noKind, false);
    EXPECT_TRUE(form.isPhoneSelect);
}

TEST(LoginForm, RememberedPasswordIsNeverShown)
{
    LoginForm form;
    form.loadSaved(savedAccountUser(), false);
    EXPECT_TRUE(form.pwdRemembered);
    EXPECT_FALSE(form.eyeShown());
    // The eye cannot reveal it.
    form.toggleObscure();
    EXPECT_TRUE(form.obscureText);

    // Deleting one character throws the whole remembered text away.
    EXPECT_EQ(form.setPwd(QStringLiteral("demo12")), QString());
    // setPwd returns the text that the form keeps, which can differ from the text passed in; here
    // both are empty.
    EXPECT_EQ(form.pwd, QString());
    EXPECT_FALSE(form.eyeShown());
    EXPECT_FALSE(form.loginEnable);

    // Typing after it keeps only the new characters; from then on the
    // password is the cashier's own and may be shown.
    form.loadSaved(savedAccountUser(), false);
    // The reload brings the remembered state back after the deletion above. "demo123x" begins with
    // the remembered "demo123", so only the "x" after it survives.
    EXPECT_EQ(form.setPwd(QStringLiteral("demo123x")), QStringLiteral("x"));
    EXPECT_TRUE(form.eyeShown());
    // The password is no longer a remembered one, so the text is kept whole and toggleObscure,
    // which had no effect earlier, now works.
    EXPECT_EQ(form.setPwd(QStringLiteral("xy")), QStringLiteral("xy"));
    form.toggleObscure();
    EXPECT_FALSE(form.obscureText);
}

TEST(LoginForm, LoginButtonFollowsTheTabsFields)
{
    struct Case {
        bool phone;
        QString company, user, pwd, mobile, sms;
        bool enabled;
    };
    const Case cases[] = {
        {false, "演示超市", "zhangsan", "demo123", "", "", true},
        {false, "   ", "zhangsan", "demo123", "", "", false}, // blanks only
        {false, "演示超市", "null", "demo123", "", "", false},
        {false, "演示超市", "zhangsan", "", "13800138000", "123456", false},
        {true, "演示超市", "zhangsan", "demo123", "13800138000", "", false},
        {true, "", "", "", "13800138000", "123456", true},
    };
    // A new form for each row keeps one row's input out of the next. The rows also fill the other
    // tab's fields: a complete mobile and SMS code do not make up for an empty password on the
    // account tab.
    for (const auto& c : cases) {
        LoginForm form;
        form.selectTab(c.phone);
        form.setCompany(c.company);
        form.setUser(c.user);
        form.setPwd(c.pwd);
        form.setMobile(c.mobile);
        form.setSmsCodeInput(c.sms);
        EXPECT_EQ(form.loginEnable, c.enabled) << c.company.toStdString() << "/" << c.user.toStdString();
        // The privacy box does not enter the rule.
        form.togglePrivacy();
        EXPECT_EQ(form.loginEnable, c.enabled);
    }
}

TEST(LoginForm, InputCheckNamesTheFirstMissingField)
{
    struct Case {
        bool phone;
        QString company, user, pwd, mobile, sms;
        // No value means that the check passes.
        std::optional<QString> message;
    };
    const Case cases[] = {
        {true, "", "", "", "", "123456", QStringLiteral("请输入手机号")},
        {true, "", "", "", "13800138000", " ", QStringLiteral("请输入验证码")},
        {true, "", "", "", "13800138000", "123456", std::nullopt},
        {false, "", "zhangsan", "demo123", "", "", QStringLiteral("请输入公司名")},
        {false, "演示超市", "", "demo123", "", "", QStringLiteral("请输入登录账号")},
        {false, "演示超市", "zhangsan", "", "", "", QStringLiteral("请输入密码")},
        {false, "演示超市", "zhangsan", "demo123", "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        LoginForm form;
        form.selectTab(c.phone);
        // Direct assignment bypasses the setters, so checkValid has to judge the fields
        // themselves.
        form.company = c.company;
        form.user = c.user;
        form.pwd = c.pwd;
        form.mobile = c.mobile;
        form.smsCodeInput = c.sms;
        EXPECT_EQ(form.checkValid(), c.message);
    }
}

TEST(LoginForm, FourthWrongPasswordBringsTheCheckCode)
{
    LoginForm form;
    int made = 0;
    // The first code is "0123" and later ones are "4567", so both a lost leading zero and a
    // replaced code can be told apart.
    form.codeSource = [&made] { return ++made == 1 ? QStringLiteral("0123") : QStringLiteral("4567"); };
    form.selectTab(false);
    form.company = QStringLiteral("演示超市");
    form.user = QStringLiteral("zhangsan");
    form.pwd = QStringLiteral("x");
    for (int i = 0; i < 3; ++i)
        form.errorPwdCountAdd(1);
    EXPECT_FALSE(form.checkCodeShown());
    EXPECT_TRUE(form.checkCode.isEmpty());
    EXPECT_EQ(form.checkValid(), std::nullopt);

    form.errorPwdCountAdd(1);
    ASSERT_TRUE(form.checkCodeShown());
    EXPECT_EQ(form.checkCode, QStringLiteral("0123")); // the leading zero stays
    EXPECT_EQ(form.photoCode, form.checkCode);
    form.checkCodeInput = QStringLiteral("1234");
    EXPECT_EQ(form.checkValid(), QStringLiteral("验证码输入错误，请重新输入!"));
    // Blanks around the input are ignored in the comparison.
    form.checkCodeInput = QStringLiteral(" 0123 ");
    EXPECT_EQ(form.checkValid(), std::nullopt);

    // Every later wrong password replaces the code.
    form.errorPwdCountAdd(1);
    EXPECT_EQ(form.checkCode, QStringLiteral("4567"));
    // The input still holds " 0123 ", which matched the old code but not the new one.
    EXPECT_EQ(form.checkValid(), QStringLiteral("验证码输入错误，请重新输入!"));
    // The phone tab does not ask for it.
    form.selectTab(true);
    form.mobile = QStringLiteral("13800138000");
    form.smsCodeInput = QStringLiteral("123456");
    // The stale check code input is still there, yet the phone tab passes.
    EXPECT_EQ(form.checkValid(), std::nullopt);
}

TEST(LoginForm, RealCodesAreFourDigits)
{
    LoginForm form;
    // codeSource is left unset, so the form makes the codes itself. The size check needs leading
    // zeros kept: 42 would have to appear as "0042".
    for (int i = 0; i < 20; ++i) {
        form.refreshCheckCode();
        EXPECT_EQ(form.checkCode.size(), 4);
        bool ok = false;
        form.checkCode.toInt(&ok);
        EXPECT_TRUE(ok) << form.checkCode.toStdString();
    }
}

TEST(SmsCountdown, CountsFrom59ToZeroThenOffersToResend)
{
    SmsCountdown c;
    EXPECT_EQ(c.label(), QStringLiteral("获取验证码"));
    c.start();
    EXPECT_TRUE(c.running());
    // Until the first tick the button stays as it was.
    EXPECT_EQ(c.label(), QStringLiteral("获取验证码"));
    EXPECT_TRUE(c.enabled());
    QStringList labels;
    // Counting from 59 down to 0 inclusive takes 60 ticks: i = 0 gives 59 and i = 59 gives 0. The
    // tick after the loop is the 61st and ends the countdown.
    for (int i = 0; i < 60; ++i) {
        c.tick();
        labels << c.label();
        EXPECT_FALSE(c.enabled());
    }
    EXPECT_EQ(labels.first(), QStringLiteral("已发送59s"));
    EXPECT_EQ(labels.last(), QStringLiteral("已发送0s"));
    c.tick();
    EXPECT_EQ(c.label(), QStringLiteral("重新发送"));
    EXPECT_TRUE(c.enabled());
    EXPECT_FALSE(c.running());
}

TEST(SmsCountdown, TicksOncePerSecond)
{
    SmsCountdown c;
    QSignalSpy spy(&c, &SmsCountdown::changed);
    c.start();
    // A fixed wait on purpose: no tick may come within the first 0.9 s.
    EXPECT_FALSE(spy.wait(900));
    // wait returns at the first signal, so 3000 ms is only an upper limit for a slow machine.
    EXPECT_TRUE(spy.wait(3000));
    EXPECT_EQ(c.label(), QStringLiteral("已发送59s"));
    c.stop();
}
