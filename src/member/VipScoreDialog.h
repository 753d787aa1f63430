#pragma once

#include "kit/pages/BaseCommonDialog.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace member {

// "积分调整": adds points to a member or takes them away, with a reason. An
// accepted change closes the dialog, then calls `onSuccess` (the opener
// reloads the member).
class VipScoreDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    VipScoreDialog(QString vipId, std::function<void()> onSuccess, QWidget* parent = nullptr);

    // Opens the dialog over `from`; completes when it closes.
    static QCoro::Task<void> open(QWidget* from, QString vipId, std::function<void()> onSuccess);

    QLineEdit* pointsField() const { return points_; }
    QPlainTextEdit* memoField() const { return memo_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }

    // "确定": true when the change was accepted. A second confirm while one
    // runs sends nothing.
    QCoro::Task<bool> submit();

protected:
    double dialogWidth() const override { return 720; }
    double dialogHeight() const override { return 750; }
    QString title() const override;
    QWidget* buildContent() override;

private:
    void onPointsEdited(const QString& text);
    void limitMemo();

    QString vipId_;
    std::function<void()> onSuccess_;
    QString pointsText_;
    bool sending_ = false;
    QLineEdit* points_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace member
