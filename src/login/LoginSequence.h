#pragma once

#include "login/LoginForm.h"
#include "login/LoginServices.h"

#include <QObject>
#include <QPointer>
#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

namespace login {

// What the login sequence asks of the login screen: its dialogs, toasts and
// the way out. The screen implements it; tests use a recording double.
class LoginScreenUi {
public:
    virtual ~LoginScreenUi() = default;

    // The login screen is still the one shown.
    virtual bool isShown() const = 0;
    virtual void clearFocus() = 0;
    virtual void showToast(const QString& message) = 0;
    virtual void showCentreToast(const QString& message) = 0;
    // The alert without a cancel button; completes when it closes.
    virtual QCoro::Task<void> showNoStoreDialog(QString text) = 0;
    // A message the cashier must have read: it stays, over whatever the
    // screen shows, until "确定"; completes when it closes.
    virtual QCoro::Task<void> showNotice(QString text) = 0;
    // The store and register selector; true when the cashier saved a pair.
    virtual QCoro::Task<bool> openStoreSelector(std::vector<settings::StoreInfo> stores) = 0;
    // "选择登录公司"; none when closed without a choice.
    virtual QCoro::Task<std::optional<LoginCompany>> chooseCompany(std::vector<LoginCompany> companies) = 0;
    virtual QCoro::Task<SyncAnswer> showSyncDialog(std::vector<SyncInfoType> kinds) = 0;
    // A new login screen in place of everything ("返回登录").
    virtual void backToLogin() = 0;
    // The home screen in place of the login screen.
    virtual void goHome() = 0;
};

inline constexpr const char* kPrivacyUncheckedMessage = "请勾选《服务协议》与《隐私条款》";
inline constexpr const char* kNoStoreMessage =
    "无法找到允许Pondix登录的门店， 请检查在QXR资料-门店中是否存在开启【门店登录】的门店且登录职员的拥有该部分门店的店铺数据权限";
inline constexpr const char* kUpdateCheckFailedMessage = "升级验证失败，请联系管理员！";
inline constexpr const char* kNoOfflineUserMessage = "无此用户离线数据或账号密码错误";
// An offline login whose copy and preferences hold no store, register or
// rights for the account (a copy kept by an earlier version, the preference
// file lost with its backup).
inline constexpr const char* kOfflineCannotSellMessage =
    "本机没有保存此账号离线开单所需的门店、收银机和权限信息，离线登录后无法开单。请连接网络后在线登录一次，之后即可离线登录。";
inline constexpr const char* kSecretsNotKeptMessage = "系统凭据库拒绝保存登录凭据，下次启动不会自动登录";

// The way from the tap on "登录" (or from a start with a saved login) to the
// home screen: checks, the login itself, the version step, store and
// register, the data sync, the login record and the hand-over.
//
// The offline copy of a login is kept after an account login, with the
// password the login centre has just accepted; an automatic login only makes
// a missing copy good, with the password remembered from that login. The offline login checks the
// account fields (company, account, password) on either tab.
class LoginSequence : public QObject {
    Q_OBJECT
public:
    // `context` is the screen (requests show their messages over it).
    LoginSequence(LoginForm* form, LoginScreenUi* ui, QObject* context, QObject* parent = nullptr);

    QCoro::Task<void> doLoginClick();
    // The version step, then the store choice.
    QCoro::Task<void> loginSuccess();
    QCoro::Task<void> selectStore();
    QCoro::Task<void> showSyncDialog(bool isAutoLogin = false);
    QCoro::Task<void> afterSyncMessage(bool isAutoLogin);
    void startSyncStockTimer();
    QCoro::Task<void> autoLogin();
    QCoro::Task<void> loginOffLine();

    // The sync kinds in order.
    std::vector<SyncInfoType> syncKinds(bool isAutoLogin) const;
    // A saved token, store with an id, register with an id and automatic
    // login on.
    static bool canAutoLogin();

    bool running() const { return running_; }

private:
    // Steps 1 to 4 of loginSuccess; false when the sequence ends there.
    QCoro::Task<bool> versionStep();
    // After an automatic login: the offline copy of the saved user, when
    // the profile database holds none.
    QCoro::Task<void> keepLostOfflineCopy();
    QCoro::Task<void> runClick();

    LoginForm* form_;
    LoginScreenUi* ui_;
    QPointer<QObject> context_;
    // Set by an account login that the login centre accepted; the only
    // password an offline copy is made with.
    QString acceptedPassword_;
    bool running_ = false;
};

} // namespace login
