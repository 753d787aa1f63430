#pragma once

#include "kit/hotkeys/HotkeyFacility.h"

#include <functional>

namespace shell {

// An action's key box: grey with the combination's label, or white with a
// blue border while it is selected, when it records the next combination
// pressed. A tap runs onTap.
class HotkeyKeyBox : public kit::HotkeyRecorder {
    Q_OBJECT
public:
    explicit HotkeyKeyBox(std::function<void()> onTap, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setSelected(bool selected);
    QString label() const { return label_; }
    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
    QString label_;
    bool selected_ = false;
};

} // namespace shell
