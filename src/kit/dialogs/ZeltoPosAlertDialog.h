#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

namespace kit {

class ZeltoButton;
class ZeltoPosLabel;

struct PosAlertOptions {
    bool autoAfterSubmit = true;           // close after the submit callback
    std::optional<QString> button1Text;    // none: "确定"
    bool dismissOnBackKeyPress = true;
    bool dismissOnTouchOutside = true;
    std::function<void()> onCancelCallBack;
    std::function<void()> onSubmitCallBack;
    bool showCancel = true;
    bool showTitle = true;
};

// The till's confirmation box: the heading "请确认", a message of up to 100
// lines, the submit button and, optionally, "取消" to its right.
class ZeltoPosAlertDialog : public QWidget {
    Q_OBJECT
public:
    ZeltoPosAlertDialog(const std::optional<QString>& content, PosAlertOptions options, QWidget* context);

    // Shows the box as a dialog over `context` and completes when it closes.
    static QCoro::Task<void> showAlertDialog(QWidget* context, const std::optional<QString>& content,
                                             PosAlertOptions options = {});

    ZeltoButton* submitButton() const { return submit_; }
    ZeltoButton* cancelButton() const { return cancel_; }
    ZeltoPosLabel* messageLabel() const { return message_; }
    QWidget* heading() const { return heading_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PosAlertOptions options_;
    QWidget* heading_ = nullptr;
    ZeltoPosLabel* message_ = nullptr;
    ZeltoButton* submit_ = nullptr;
    ZeltoButton* cancel_ = nullptr;
};

} // namespace kit
