#pragma once

#include "settings/LoginUserModel.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

namespace login {

// What the cashier typed on the login screen, and the screen's observable
// values, with the rules that connect them. The screen shows these values
// and calls the setters; `changed` asks it to redraw.
class LoginForm : public QObject {
    Q_OBJECT
public:
    explicit LoginForm(QObject* parent = nullptr);

    // ---- the input ----
    QString company, user, pwd, mobile;
    bool isPhoneLogin = false;
    QString checkCodeInput; // the graphic code typed
    QString checkCode;      // the graphic code shown; empty when none is made
    QString smsCodeInput;

    // ---- the observable values ----
    bool obscureText = true;
    bool showObscure = false;
    QString photoCode;
    bool isPhoneSelect = true;
    int errorPwdCount = 0;
    bool loginEnable = false;
    bool privacyCheck = false;
    bool offLine = false;
    // The password came from the saved login user, not from the cashier.
    bool pwdRemembered = false;

    // Start of the screen: the saved login user chooses the tab and fills the
    // input (a user without company opens the phone tab); `offline` is the
    // offline tool's flag.
    void loadSaved(const settings::LoginUserModel& saved, bool offline);

    void selectTab(bool phone);
    void setCompany(const QString& text);
    void setUser(const QString& text);
    // A prefilled password is never edited into view: the first edit throws
    // the remembered text away and keeps only what was typed after it.
    // Returns the text the field should show.
    QString setPwd(const QString& text);
    void setMobile(const QString& text);
    void setSmsCodeInput(const QString& text);
    void setCheckCodeInput(const QString& text);
    void togglePrivacy();
    // The eye: only for a password the cashier typed.
    void toggleObscure();
    void setOffLine(bool offline);

    bool offlineSwitchShown() const { return !isPhoneSelect; }
    bool checkCodeShown() const { return errorPwdCount > 3; }
    bool eyeShown() const { return showObscure && !pwdRemembered; }

    // The login button's rule.
    void setLoginButtonEnable();
    // The first failing input rule's message, or none.
    std::optional<QString> checkValid() const;

    // A wrong password: the code shown is thrown away and the count grows.
    void errorPwdCountAdd(int count = 1);
    // While the check code row is shown and no code exists, makes one.
    // True when a new code was made.
    bool ensureCheckCode();
    // A tap on the picture: a new code.
    void refreshCheckCode();

    // Makes the 4-digit codes; tests replace it.
    std::function<QString()> codeSource;

signals:
    void changed();
};

// The SMS button's countdown: 60 seconds after the code was sent, one tick a
// second. The label stays until the first tick, then reads "已发送59s" …
// "已发送0s"; the tick after that ends the countdown with "重新发送".
class SmsCountdown : public QObject {
    Q_OBJECT
public:
    explicit SmsCountdown(QObject* parent = nullptr);

    QString label() const { return label_; }
    bool enabled() const { return enabled_; }
    int countdown() const { return countdown_; }
    bool running() const { return timer_.isActive(); }

    void start();
    void stop();
    // One tick of the timer (public for tests that do not wait a second).
    void tick();

    static constexpr int kSeconds = 60;

signals:
    void changed();

private:
    QTimer timer_;
    int countdown_ = 0;
    QString label_;
    bool enabled_ = true;
};

} // namespace login
