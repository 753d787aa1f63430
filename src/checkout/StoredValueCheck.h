#pragma once

// The proofs a member gives before paying from stored value: the six-digit
// payment password (set, checked, reset) and a code sent to the member's
// phone by SMS. The password leaves the till only as the digest the back end
// checks; neither the password nor the SMS code is ever logged.

#include "backend/RequestError.h"
#include "kit/pages/BaseCommonDialog.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace checkout {

// ---- the back end

class StorePasswordModel {
public:
    // Whether the digest is the member's password; false without data.
    static QCoro::Task<backend::Result<bool>> validVipPassword(QObject* context, QString vipCardId, QString digest);
    // Stores a new password digest; the back end's message. A reply without
    // code 200 is a failure: the password was not stored.
    static QCoro::Task<backend::Result<QString>> updateVipPassword(QObject* context, QString vipCardId, QString digest);
};

// ---- the SMS check

// The text shown for the reply of an SMS send: the first "Result" and the
// first "Message" of the reply document joined by a blank, or the reply as
// it came when it holds neither or is no document. External entities are
// never resolved.
QString smsReplyText(const QString& reply);

// Six decimal digits from the system's secure random source.
QString makeSmsCode();

// The countdown of the send button. One for the till: it goes on while the
// dialog is closed, and the checkout's close ends it.
class SmsCountdown : public QObject {
    Q_OBJECT
public:
    static SmsCountdown& instance();

    int countdown() const { return countdown_; }
    bool maySend() const { return countdown_ == 0; }
    QString buttonText() const;

    // A code was sent: 60 seconds before the next, starting at once (a second
    // tap within the first second sends nothing).
    void start();
    // A dialog opens while a count runs: the count goes on from where it is.
    void resume();
    // One second passed.
    void tick();
    // Back to no count (the checkout closed).
    void reset();

    static constexpr int kSeconds = 60;

signals:
    void changed();

private:
    SmsCountdown();
    void timeChange(int n);

    QTimer timer_;
    int countdown_ = 0;
};

// The SMS check dialog: the member's phone, the code field and the send
// button; "确定" passes when the typed code is the last one sent.
class SMSDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    SMSDialog(QString phone, std::optional<QString> title, QWidget* parent = nullptr);

    // Opens the check over `context`: true when the typed code matched,
    // false when the cashier cancelled or closed it.
    static QCoro::Task<bool> showSMSDialog(const QWidget* context, QString phone,
                                           std::optional<QString> title = std::nullopt);

    // Sends a new code (the send button).
    QCoro::Task<void> doSendSMS();
    // "确定": closes with true when the typed code is the code sent; else
    // "验证码无效".
    bool submit();

    QLineEdit* codeField() const { return codeField_; }
    QPushButton* sendButton() const { return send_; }
    QWidget* confirmButton() const { return confirm_; }
    QWidget* cancelButton() const { return cancel_; }
    // Sends the code through this instead of the back end (tests).
    std::function<QCoro::Task<backend::Result<QString>>(QObject*, QString phone, QString code)> sender;

    static inline const QString kInvalid = QStringLiteral("验证码无效");

protected:
    double dialogWidth() const override { return 600; }
    double dialogHeight() const override { return 300; }
    QString title() const override { return title_; }
    QWidget* buildContent() override;

private:
    void refreshSend();

    QString phone_;
    QString title_;
    QString sentCode_; // lives only while the dialog is open
    QLineEdit* codeField_ = nullptr;
    QPushButton* send_ = nullptr;
    QWidget* confirm_ = nullptr;
    QWidget* cancel_ = nullptr;
};

// ---- the payment password

enum class StorePayType { setPwd, validPwd, resetPwd };

// The password dialog without a window: its mode, texts and the check of
// the two entries.
class StorePayRules {
public:
    explicit StorePayRules(StorePayType mode) : mode(mode) {}

    StorePayType mode;
    QString first;  // the first field
    QString second; // the confirm field (the first field in validPwd)

    QString title() const;
    QString hint() const;
    bool hasConfirm() const { return mode != StorePayType::validPwd; }
    // The first field's text changed.
    void firstChanged(const QString& text);
    // Why the entries cannot be sent; none when they can.
    std::optional<QString> invalidReason() const;

    static bool isValidPwd(const QString& text);

    static inline const QString kInvalidPwd = QStringLiteral("无效的密码(密码是6位数字密码)");
    static inline const QString kMismatch = QStringLiteral("或两次密码不一致");
    static inline const QString kWrongPwd = QStringLiteral("密码错误请重输");
};

// The stored-value password dialog: sets a first password, checks it before
// a payment, or sets a new one after an SMS check. A set or reset closes
// with the new digest once the back end stored it; a right password closes
// with true.
class StorePayDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    StorePayDialog(StorePayType mode, QString vipId, QString phone, QWidget* parent = nullptr);

    // The set-password dialog: the digest stored, or none.
    static QCoro::Task<std::optional<QString>> showStorePageSet(const QWidget* context, QString vipId);
    // The check: true when the password was right; none otherwise (also
    // after a reset, which closes with the new digest).
    static QCoro::Task<std::optional<bool>> showStorePageValid(const QWidget* context, QString vipId, QString phone);

    QCoro::Task<void> doSubmit();
    // The link "重置密码": the SMS check, then the reset mode.
    QCoro::Task<void> resetPassword();

    StorePayRules& rules() { return rules_; }
    QLineEdit* firstField() const { return first_; }
    QLineEdit* secondField() const { return second_; }
    QLabel* errorLine() const { return error_; }
    QWidget* resetLink() const { return reset_; }
    QWidget* confirmButton() const { return confirm_; }
    // The SMS check of the reset (tests replace it).
    std::function<QCoro::Task<bool>(const QWidget*, QString phone)> smsCheck;

protected:
    double dialogWidth() const override { return 500; }
    double dialogHeight() const override { return 300; }
    QString title() const override { return rules_.title(); }
    QWidget* buildContent() override;

private:
    void showError(const QString& text);
    void applyMode();

    StorePayRules rules_;
    QString vipId_;
    QString phone_;
    QLabel* error_ = nullptr;
    QLineEdit* first_ = nullptr;
    QLineEdit* second_ = nullptr;
    QWidget* reset_ = nullptr;
    QWidget* confirm_ = nullptr;
    bool submitting_ = false;
};

} // namespace checkout
