/*
 * Holds the login input and derives from it whether the button is enabled, what the password field
 * may show and when a graphic code is needed. Setters store a value, work out the button's state
 * again and emit changed, which asks the screen to redraw. The second class turns timer ticks into
 * the label and state of the SMS button.
 */
#include "login/LoginForm.h"

#include "core/StringUtil.h"

namespace login {

using core::StringUtil;

LoginForm::LoginForm(QObject* parent) : QObject(parent), codeSource([] { return StringUtil::buildRandom(); }) {}

void LoginForm::loadSaved(const settings::LoginUserModel& saved, bool offline)
{
    bool phone = true;
    // Without a saved company none of the other saved fields is used, not even the saved tab
    // choice.
    if (StringUtil::isNotEmpty(saved.company)) {
        company = saved.company.value_or(QString());
        user = saved.user.value_or(QString());
        pwd = saved.pwd.value_or(QString());
        mobile = saved.mobile.value_or(QString());
        phone = saved.isPhoneLogin.value_or(true);
        isPhoneLogin = phone;
        // An empty saved password does not count as remembered, so the first edit is taken as
        // typed.
        pwdRemembered = !pwd.isEmpty();
    }
    isPhoneSelect = phone;
    isPhoneLogin = phone;
    offLine = offline;
    privacyCheck = false;
    obscureText = true;
    showObscure = false;
    setLoginButtonEnable();
}

void LoginForm::selectTab(bool phone)
{
    isPhoneLogin = phone;
    isPhoneSelect = phone;
    setLoginButtonEnable();
}

void LoginForm::setCompany(const QString& text)
{
    company = text;
    setLoginButtonEnable();
}

void LoginForm::setUser(const QString& text)
{
    user = text;
    setLoginButtonEnable();
}

QString LoginForm::setPwd(const QString& text)
{
    // With "abc" remembered, an edit to "abcd" leaves "d", while an edit to "ab" leaves nothing.
    // The flag is cleared first, so the next edit is stored as it is.
    if (pwdRemembered) {
        pwdRemembered = false;
        // Only what was typed after the remembered text survives; any other
        // edit (a deletion, a selection replaced) empties the field.
        pwd = text.startsWith(pwd) ? text.mid(pwd.size()) : QString();
        obscureText = true;
    } else {
        pwd = text;
    }
    showObscure = !pwd.isEmpty();
    setLoginButtonEnable();
    return pwd;
}

void LoginForm::setMobile(const QString& text)
{
    mobile = text;
    setLoginButtonEnable();
}

void LoginForm::setSmsCodeInput(const QString& text)
{
    smsCodeInput = text;
    setLoginButtonEnable();
}

void LoginForm::setCheckCodeInput(const QString& text)
{
    checkCodeInput = text;
    setLoginButtonEnable();
}

void LoginForm::togglePrivacy()
{
    privacyCheck = !privacyCheck;
    setLoginButtonEnable();
}

void LoginForm::toggleObscure()
{
    // A remembered password stays hidden, and as nothing changes no signal is sent.
    if (pwdRemembered) {
        obscureText = true;
        return;
    }
    obscureText = !obscureText;
    emit changed();
}

void LoginForm::setOffLine(bool offline)
{
    offLine = offline;
    emit changed();
}

void LoginForm::setLoginButtonEnable()
{
    // Neither the privacy box nor the graphic code counts here; a wrong code is reported by
    // checkValid() after the click.
    if (isPhoneLogin)
        loginEnable = StringUtil::isNotEmpty(mobile) && StringUtil::isNotEmpty(smsCodeInput);
    else
        loginEnable = StringUtil::isNotEmpty(company) && StringUtil::isNotEmpty(user) && StringUtil::isNotEmpty(pwd);
    emit changed();
}

std::optional<QString> LoginForm::checkValid() const
{
    if (isPhoneLogin) {
        if (StringUtil::isEmpty(mobile))
            return QStringLiteral("请输入手机号");
        if (StringUtil::isEmpty(smsCodeInput))
            return QStringLiteral("请输入验证码");
        return std::nullopt;
    }
    if (StringUtil::isEmpty(company))
        return QStringLiteral("请输入公司名");
    if (StringUtil::isEmpty(user))
        return QStringLiteral("请输入登录账号");
    if (StringUtil::isEmpty(pwd))
        return QStringLiteral("请输入密码");
    // Counts 0 to 3 ask for no code; from 4 on it must match. A code that was never made fails
    // too, so an empty input cannot match an empty code.
    if (errorPwdCount > 3 && (checkCode.isEmpty() || checkCodeInput.trimmed() != checkCode))
        return QStringLiteral("验证码输入错误，请重新输入!");
    return std::nullopt;
}

void LoginForm::errorPwdCountAdd(int count)
{
    // The old code has to go before the call below, because ensureCheckCode() makes a code only
    // when none exists. Going from 3 to 4 makes the first one.
    checkCode.clear();
    errorPwdCount += count;
    ensureCheckCode();
    emit changed();
}

bool LoginForm::ensureCheckCode()
{
    if (!checkCodeShown() || !checkCode.isEmpty())
        return false;
    refreshCheckCode();
    return true;
}

void LoginForm::refreshCheckCode()
{
    // codeSource must return some text, as an empty checkCode counts as no code made.
    checkCode = codeSource();
    photoCode = checkCode;
    emit changed();
}

SmsCountdown::SmsCountdown(QObject* parent) : QObject(parent), label_(QStringLiteral("获取验证码"))
{
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &SmsCountdown::tick);
}

void SmsCountdown::start()
{
    countdown_ = kSeconds;
    timer_.start();
}

void SmsCountdown::stop()
{
    timer_.stop();
    countdown_ = 0;
}

void SmsCountdown::tick()
{
    // Started at 60, ticks 1 to 60 show 59 down to 0, and tick 61 finds 0 and enables the button
    // again.
    if (countdown_ == 0) {
        timer_.stop();
        enabled_ = true;
        label_ = QStringLiteral("重新发送");
    } else {
        --countdown_;
        enabled_ = false;
        label_ = QStringLiteral("已发送%1s").arg(countdown_);
    }
    emit changed();
}

} // namespace login
