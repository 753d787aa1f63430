#pragma once

#include "kit/pages/BaseGoodsDialog.h"
#include "shell/hotkeys/HotkeyEditor.h"

#include <QCoro/QCoroTask>

#include <map>

namespace kit {
class ZeltoButton;
}

namespace shell {

class HotkeyKeyBox;

// The dialog "快捷键设置": the eleven hotkey actions in a grid of three
// columns. The cashier selects an action's key box and presses the new
// combination; the page checks it, asks about a clash with another action,
// and keeps the change in its own copy. Only "确定" stores the copy in the
// till settings and registers the hotkeys anew; "取消", the close icon, the
// back key and a tap beside the box drop it.
class HotkeyManagerPage : public kit::BaseGoodsDialog {
    Q_OBJECT
public:
    explicit HotkeyManagerPage(QWidget* parent = nullptr);

    const HotkeyEditor& editor() const { return editor_; }
    HotkeyKeyBox* keyBox(settings::HotkeyType type) const;
    kit::ZeltoButton* confirmButton() const { return confirm_; }
    kit::ZeltoButton* cancelButton() const { return cancel_; }

    // A combination recorded for an action (the key box reports it).
    QCoro::Task<void> onHotkeyChange(settings::HotkeyType type, settings::HotKey combination);

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return QStringLiteral("快捷键设置"); }
    QWidget* buildContent() override;

private:
    QWidget* buildHotkeyWidget(int index);
    QWidget* buildBottomButtons();
    void tapKeyBox(settings::HotkeyType type);
    void refresh();
    void save();

    HotkeyEditor editor_;
    std::map<settings::HotkeyType, HotkeyKeyBox*> boxes_;
    kit::ZeltoButton* confirm_ = nullptr;
    kit::ZeltoButton* cancel_ = nullptr;
};

// Shows the hotkey settings page over the window of `context`; completes when it closes.
QCoro::Task<QVariant> showHotkeyManagerPage(QWidget* context);

} // namespace shell
