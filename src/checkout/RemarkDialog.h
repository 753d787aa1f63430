#pragma once

#include "kit/pages/BaseCommonDialog.h"

#include <QString>

#include <functional>

namespace kit {
class ZeltoTextField;
} // namespace kit

namespace checkout {

// The remark dialog: edits the bill's remark, at most 250 characters. "确定"
// and Enter hand the text over and close; "取消" and a tap outside close
// without a word.
class AddTipsPage : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 250;

    AddTipsPage(QString tips, std::function<void(const QString&)> onSubmit, QWidget* parent = nullptr);

    // Opens the dialog over the window of `context`; it is returned while
    // it is open, null without a window.
    static AddTipsPage* show(const QWidget* context, QString tips, std::function<void(const QString&)> onSubmit);

    const QString& keptText() const { return kept_; }
    kit::ZeltoTextField* field() const { return field_; }
    QWidget* confirmButton() const { return confirm_; }
    QWidget* cancelButton() const { return cancel_; }

protected:
    double dialogWidth() const override { return 600; }
    double dialogHeight() const override { return 240; }
    QWidget* buildTitle() override { return nullptr; }
    QWidget* buildContent() override;
    void showEvent(QShowEvent* event) override;

private:
    void doSubmit();

    QString kept_;
    std::function<void(const QString&)> onSubmit_;
    kit::ZeltoTextField* field_ = nullptr;
    QWidget* confirm_ = nullptr;
    QWidget* cancel_ = nullptr;
    bool submitted_ = false;
};

} // namespace checkout
