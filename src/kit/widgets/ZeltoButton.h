#pragma once

#include "kit/theme/AppColorHelper.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace kit {

enum class ZeltoButtonType { elevatedButton, outlinedButton, textButton };
enum class ZeltoButtonIconPosition { left };

QString toString(ZeltoButtonType type);
QString toString(ZeltoButtonIconPosition position);

// Shadow depth per state of the button.
struct ButtonElevation {
    double normal = 0;
    double pressed = 0;
    double hovered = 0;
    double disabled = 0;
};

struct ZeltoButtonOptions {
    QString text;                     // caption; empty shows none
    QWidget* textWidget = nullptr;    // shown instead of the caption
    QWidget* icon = nullptr;          // shown before the caption
    ZeltoButtonIconPosition iconPosition = ZeltoButtonIconPosition::left;
    std::optional<double> iconTextPadding; // none: 10 kit width units
    std::optional<double> fontSize;        // none: 34 kit text units
    std::optional<int> fontWeight;         // none: 500 filled/outlined, the platform's for flat
    std::optional<QColor> textColor;
    std::optional<QColor> foregroundColor;
    std::optional<QColor> backgroundColor;
    std::optional<QColor> disabledForegroundColor;
    std::optional<QColor> disabledBackgroundColor;
    std::optional<QColor> overlayColor;
    std::optional<QColor> borderColor;     // outlined buttons only
    std::optional<double> outLineWidth;    // none: 3 kit width units
    std::optional<double> borderRadius;    // none: 10 kit text units
    ButtonElevation elevation;
    std::optional<double> width;           // fixed width
    std::optional<double> height;          // minimum height; none: 88 kit width units
    bool enabled = true;
    bool visible = true;
    std::function<void()> onPressed;
};

// The kit's button in three kinds: filled, outlined and flat. Its content is
// a row of the icon and the caption (or the text widget) centred in a rounded
// shape. When enabled without onPressed it looks enabled and does nothing.
class ZeltoButton : public QAbstractButton {
    Q_OBJECT
public:
    ZeltoButton(ZeltoButtonType type, ZeltoButtonOptions options = {}, QWidget* parent = nullptr);

    ZeltoButtonType buttonType() const { return type_; }
    const ZeltoButtonOptions& options() const { return options_; }
    QString caption() const { return options_.text; }

    // The resolved look in the button's current state.
    QColor fillColor() const;
    QColor foregroundColor() const;
    QColor captionColor() const;
    QColor outlineColor() const; // invalid for kinds without an outline
    double outlineWidth() const;
    double radius() const;
    QFont captionFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void applyLook();

    ZeltoButtonType type_;
    ZeltoButtonOptions options_;
    QHBoxLayout* row_ = nullptr;
    QLabel* captionLabel_ = nullptr;
    bool hovered_ = false;
};

} // namespace kit
