#pragma once

#include "kit/nav/BringToFront.h"
#include "kit/nav/Navigator.h"
#include "login/LoginForm.h"
#include "login/LoginSequence.h"

#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kit {
class FocusTextField;
class ZeltoButton;
class ZeltoCheckBox;
class ZeltoPosSwitch;
}

namespace login {

class LoginSelectTab;
class TapLabel;
class ZeltoCheckCode;

// The screen the home screen replaces the login screen with (the shell sets it).
void setHomePageFactory(std::function<QWidget*()> factory);
const std::function<QWidget*()>& homePageFactory();
QWidget* makeHomePage();

// The login screen: account or phone login, the privacy box, the offline
// switch and the version in the bottom bar. The sequence behind "登录" is
// LoginSequence; this class shows what it asks for.
class LoginPage : public QWidget, public LoginScreenUi, public kit::RouteBackHandler {
    Q_OBJECT
public:
    explicit LoginPage(QWidget* parent = nullptr);
    ~LoginPage() override;

    LoginForm* form() const { return form_; }
    SmsCountdown* countdown() const { return countdown_; }
    LoginSequence* sequence() const { return sequence_; }

    // The parts tests and the sequence reach.
    LoginSelectTab* tab() const { return tab_; }
    QLineEdit* companyEdit() const;
    QLineEdit* userEdit() const;
    QLineEdit* pwdEdit() const;
    QWidget* eyeButton() const { return eye_; }
    QWidget* checkCodeRow() const { return checkRow_; }
    QLineEdit* checkCodeEdit() const;
    ZeltoCheckCode* checkCodePicture() const { return checkPicture_; }
    QLineEdit* mobileEdit() const;
    QLineEdit* smsEdit() const;
    // The input rows themselves, in screen order: company, account, password,
    // graphic code, mobile, SMS code.
    std::vector<kit::FocusTextField*> inputRows() const;
    QPushButton* smsButton() const { return smsButton_; }
    kit::ZeltoButton* loginButton() const { return loginButton_; }
    QWidget* accountBlock() const { return accountBlock_; }
    QWidget* phoneBlock() const { return phoneBlock_; }
    QWidget* offlineRow() const { return offlineRow_; }
    kit::ZeltoPosSwitch* offlineSwitch() const { return offlineSwitch_; }
    TapLabel* offlineText() const { return offlineText_; }
    kit::ZeltoCheckBox* privacyBox() const { return privacyBox_; }
    TapLabel* privacyText() const { return privacyText_; }
    QLabel* versionLabel() const { return version_; }

    QCoro::Task<void> onSmsClick();

    // LoginScreenUi
    bool isShown() const override;
    void clearFocus() override;
    void showToast(const QString& message) override;
    void showCentreToast(const QString& message) override;
    QCoro::Task<void> showNoStoreDialog(QString text) override;
    QCoro::Task<void> showNotice(QString text) override;
    QCoro::Task<bool> openStoreSelector(std::vector<settings::StoreInfo> stores) override;
    QCoro::Task<std::optional<LoginCompany>> chooseCompany(std::vector<LoginCompany> companies) override;
    QCoro::Task<SyncAnswer> showSyncDialog(std::vector<SyncInfoType> kinds) override;
    void backToLogin() override;
    void goHome() override;

    // The back key leaves the program, never just this screen.
    void handleBack() override;

    // Whether the privacy notice opens after the first frame (tests turn it off).
    static void setShowPrivacyNotice(bool show);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void render();
    QCoro::Task<void> showPrivacyNotice();
    // After the first frame: what the start has to tell, the privacy notice,
    // offline work when the till started without a network, then a saved
    // login goes on by itself.
    QCoro::Task<void> afterFirstFrame();
    // The offline switch and the mode it sets.
    void setOffline(bool on);

    // The login screen is a start (the program's, or a new one after a
    // logout): what it opens comes to the front, over the customer display
    // too.
    kit::DialogsToFront toFront_;
    LoginForm* form_;
    SmsCountdown* countdown_;
    LoginSequence* sequence_;
    bool started_ = false;

    LoginSelectTab* tab_ = nullptr;
    QWidget* accountBlock_ = nullptr;
    QWidget* phoneBlock_ = nullptr;
    kit::FocusTextField* company_ = nullptr;
    kit::FocusTextField* user_ = nullptr;
    kit::FocusTextField* pwd_ = nullptr;
    QWidget* eye_ = nullptr;
    QWidget* eyeClosed_ = nullptr;
    QWidget* eyeOpen_ = nullptr;
    QWidget* checkRow_ = nullptr;
    kit::FocusTextField* checkEdit_ = nullptr;
    ZeltoCheckCode* checkPicture_ = nullptr;
    kit::FocusTextField* mobile_ = nullptr;
    kit::FocusTextField* sms_ = nullptr;
    QPushButton* smsButton_ = nullptr;
    kit::ZeltoButton* loginButton_ = nullptr;
    QWidget* offlineRow_ = nullptr;
    kit::ZeltoPosSwitch* offlineSwitch_ = nullptr;
    TapLabel* offlineText_ = nullptr;
    kit::ZeltoCheckBox* privacyBox_ = nullptr;
    TapLabel* privacyText_ = nullptr;
    QLabel* version_ = nullptr;
};

} // namespace login
