#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace kit {

enum class ToastGravity { TOP, CENTER, BOTTOM };
enum class ToastType { CUSTOM, SUCCESS, ERROR, INFO };
QString toString(ToastGravity gravity);
QString toString(ToastType type);

// One toast over the whole window: it fades in over 500 ms to 0.7, stays for
// a second, fades out over 500 ms and is removed 2 s after it was shown. It
// never takes input; toasts shown together simply lie over one another.
class ZeltoToastView : public QWidget {
    Q_OBJECT
public:
    struct Spec {
        std::optional<QColor> backgroundColor;
        std::optional<QColor> textColor;
        QString message;
        ToastType type = ToastType::CUSTOM;
        ToastGravity gravity = ToastGravity::CENTER;
        double bottomPadding = 0;
        int displaySeconds = 2;
    };

    ZeltoToastView(const Spec& spec, QWidget* overlay);
    ~ZeltoToastView() override;

    const Spec& spec() const { return spec_; }
    double opacity() const;
    // The card's geometry in the overlay's coordinates (the view covers just the card).
    QRect cardGeometry() const;
    QColor cardColor() const;
    QColor contentColor() const;
    bool hasIcon() const { return spec_.type != ToastType::CUSTOM; }
    // Where the message is drawn, in the view's coordinates, and its font.
    QRectF textRect() const;
    static QFont messageFont();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize overlaySize() const;
    QRectF iconRect() const;
    QSizeF cardSize() const;

    Spec spec_;
    bool dark_;
    bool disposed_ = false;
    QGraphicsOpacityEffect* effect_;
    QPropertyAnimation* animation_;
};

// The till's short messages. Each call shows a new toast over the window of
// `context` (the active window without one) and returns at once.
class ZeltoToast {
public:
    static QPointer<ZeltoToastView> show(const QWidget* context, const QString& message);
    static QPointer<ZeltoToastView> showSuccess(const QWidget* context, const QString& message);
    static QPointer<ZeltoToastView> showError(const QWidget* context, const QString& message);
    static QPointer<ZeltoToastView> showInfo(const QWidget* context, const QString& message);
    // Black card, white text, 20 % of the window height above the bottom.
    static QPointer<ZeltoToastView> showMsg(const QWidget* context, const QString& message,
                                            ToastGravity gravity = ToastGravity::BOTTOM);

    // Toasts read the platform's dark mode once per run; tests start afresh.
    static void resetDarkModeForTests();

private:
    static QPointer<ZeltoToastView> showToast(const QWidget* context, std::optional<QColor> background, ToastGravity gravity,
                                              const QString& message, std::optional<QColor> textColor, ToastType type,
                                              double bottomPadding = 0);
};

// The window a context's overlays go on: its own window, or the active one.
QWidget* overlayWindow(const QWidget* context);

} // namespace kit
