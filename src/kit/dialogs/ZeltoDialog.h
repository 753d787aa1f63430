#pragma once

#include "kit/theme/AppColorHelper.h"

#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

class QAbstractButton;
class QLabel;

namespace kit {

class Navigator;

// One action of a dialog.
struct CustomButtonModel {
    QString caption;
    int fontWeight = 400;
};

// Shared state of one open dialog: whether it has closed, and with what.
class DialogState : public QObject {
    Q_OBJECT
public:
    bool done = false;
    QVariant value;
signals:
    void closed();
};

// The opener's hold on an open dialog: close exactly this dialog, or await
// its result. Copies refer to the same dialog.
class DialogHandle {
public:
    DialogHandle() = default;
    DialogHandle(QPointer<QWidget> frame, std::shared_ptr<DialogState> state) : frame_(frame), state_(std::move(state)) {}

    bool isOpen() const;
    // Closes this dialog (and no other) with `result`; nothing when it is closed already.
    void close(const QVariant& result = {}) const;
    // The dialog's outer widget while it is open.
    QWidget* widget() const { return frame_; }
    // Completes when the dialog closes: the index of the action that closed it,
    // a body's own value, or an invalid QVariant for the barrier, the back key
    // or a close without a result.
    QCoro::Task<QVariant> result() const;

private:
    QPointer<QWidget> frame_;
    std::shared_ptr<DialogState> state_;
};

// The modal dialog of the till. Fill in the options, then `show` it and await
// the result. The dialog opens over the window of the context behind a dimmed
// barrier; its standard body is a card with title, description and extra
// content over a bar of actions; `child` replaces that body and
// `isShowProgress` shows the loading body instead.
class ZeltoDialog {
public:
    explicit ZeltoDialog(QWidget* context);

    std::optional<QString> title;          // none: "提示" (loading body: "加载中...")
    std::optional<TextStyle> titleTextStyle;
    QString desc;
    QWidget* contentWidget = nullptr;
    QWidget* child = nullptr;
    bool isShowProgress = false;
    std::optional<std::vector<CustomButtonModel>> actionModels; // none: "取消" (400), "确定" (700)
    std::optional<double> actionHeight;    // none: 100 kit width units
    std::optional<QColor> backgroundColor; // none: white
    std::optional<QColor> barrierColor;    // none: black at 54 %
    double marginHorizontal = 0;
    std::optional<double> width;           // loading body; none: 140
    std::optional<double> height;          // loading body; none: 140
    bool isAutoClose = true;
    bool dismissOnTouchOutside = true;
    bool dismissOnBackKeyPress = true;
    std::function<void()> okActionListener;
    std::function<void()> cancelActionListener;
    std::function<void(int)> onMultiActionListener;

    // Opens the dialog and completes when it closes (see DialogHandle::result).
    QCoro::Task<QVariant> show();
    // Opens the dialog and hands back the hold on it, for openers that close
    // it themselves (a request's loading dialog) or do not wait.
    DialogHandle showDetached();

    // Closes the dialog that `inside` belongs to (a body of its own closes
    // itself this way) with `result`. False when `inside` is in no open dialog.
    static bool closeDialogOf(QWidget* inside, const QVariant& result = {});

    static std::vector<CustomButtonModel> defaultActions();

private:
    QWidget* context_;
};

// The standard body: the card with title, description and content, and the
// action bar below it.
class CustomDialog : public QWidget {
    Q_OBJECT
public:
    CustomDialog(const ZeltoDialog& options, QWidget* host);

    QLabel* titleLabel() const { return title_; }
    QLabel* descLabel() const { return desc_; }
    const std::vector<QAbstractButton*>& actions() const { return actions_; }
    QWidget* card() const { return card_; }

signals:
    void actionTapped(int index);

private:
    QLabel* title_ = nullptr;
    QLabel* desc_ = nullptr;
    QWidget* card_ = nullptr;
    std::vector<QAbstractButton*> actions_;
};

// The loading body: a white rounded box with the moving loading picture and,
// when there is one, the title under it.
class ProgressDialog : public QWidget {
    Q_OBJECT
public:
    ProgressDialog(const QString& title, std::optional<double> width = {}, std::optional<double> height = {},
                   QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QWidget* picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* title_ = nullptr;
    QWidget* picture_ = nullptr;
};

} // namespace kit
