/*
 * Shows short messages that fade in and out over a window without taking input. The public helpers
 * end in showToast(), which picks a window through overlayWindow() and creates a view as its
 * child; the view then measures, places and animates itself. Two clocks run side by side: the
 * animation only fades, while a timer in showToast() deletes the view. The view also filters its
 * window's events to keep its place after a resize and to stay above children added later.
 */
#include "kit/dialogs/ZeltoToast.h"

#include "kit/nav/WindowGoing.h"

#include "kit/nav/Navigator.h"
#include "kit/theme/AppColorHelper.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTextOption>
#include <QTimer>

#include <cmath>

namespace kit {

namespace {

std::optional<bool> toastDarkMode;

// The mode is read at the first toast and kept for later ones, so a change of mode while the
// program runs isn't followed until the stored value is reset.
bool toastDark()
{
    if (!toastDarkMode)
        toastDarkMode = WidgetUtil::isDarkMode();
    return *toastDarkMode;
}

constexpr int kSidePadding = 12;
constexpr int kCardPadH = 20;
constexpr int kCardPadV = 15;
constexpr int kIconSize = 36;
constexpr int kFontPx = 14;

// cardSize() measures with this font and paintEvent() draws with it. The two must agree, or the
// text no longer fits the card made for it.
QFont toastFont()
{
    QFont f = QApplication::font();
    f.setPixelSize(kFontPx);
    return f;
}

} // namespace

QString toString(ToastGravity g)
{
    switch (g) {
    case ToastGravity::TOP: return QStringLiteral("ToastGravity.TOP");
    case ToastGravity::CENTER: return QStringLiteral("ToastGravity.CENTER");
    case ToastGravity::BOTTOM: return QStringLiteral("ToastGravity.BOTTOM");
    }
    return {};
}

QString toString(ToastType t)
{
    switch (t) {
    case ToastType::CUSTOM: return QStringLiteral("_ToastType.CUSTOM");
    case ToastType::SUCCESS: return QStringLiteral("_ToastType.SUCCESS");
    case ToastType::ERROR: return QStringLiteral("_ToastType.ERROR");
    case ToastType::INFO: return QStringLiteral("_ToastType.INFO");
    }
    return {};
}

// Finds the window a toast goes on: the context's own if it is visible, then the active window,
// then a visible main window, then any other visible top-level window. Null means there is nowhere
// to show it.
QWidget* overlayWindow(const QWidget* context)
{
    QWidget* own = nullptr;
    if (context) {
        own = const_cast<QWidget*>(context)->window();
        // A context whose window is going away ends the search at once, so its message doesn't
        // turn up on some other window.
        if (windowGoing(own))
            return nullptr;
        if (own->isVisible())
            return own;
    }
    // A widget not (or no longer) on screen has no overlay of its own. Its
    // own window, hidden, is no place either: a window that is being closed
    // or destroyed may still be the active one for a moment.
    const auto usable = [own](QWidget* w) { return w && w != own && w->isVisible() && !windowGoing(w); };
    if (QWidget* w = QApplication::activeWindow(); usable(w))
        return w;
    // Offscreen or before activation: the till's main window, if there is one.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (usable(w) && qobject_cast<QMainWindow*>(w))
            return w;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (usable(w))
            return w;
    }
    return nullptr;
}

ZeltoToastView::ZeltoToastView(const Spec& spec, QWidget* overlay)
    : QWidget(overlay), spec_(spec), dark_(toastDark())
{
    // Clicks pass through the card to the widgets below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    overlay->installEventFilter(this);

    effect_ = new QGraphicsOpacityEffect(this);
    effect_->setOpacity(0);
    setGraphicsEffect(effect_);
    animation_ = new QPropertyAnimation(effect_, "opacity", this);
    animation_->setDuration(500);
    animation_->setStartValue(0.0);
    // The effect fades card and text together and stops at 0.7, so the window still shows through
    // a fully shown toast.
    animation_->setEndValue(0.7);
    animation_->setEasingCurve(QEasingCurve::Linear);
    connect(animation_, &QPropertyAnimation::finished, this, [this] {
        // finished() is emitted after the fade-out as well; without this test the end of the
        // fade-out would schedule another one.
        if (animation_->direction() != QAbstractAnimation::Forward)
            return;
        // With displaySeconds at 2, the fade-in ends at 500 ms, the pause lasts 1000 ms and the
        // fade-out takes the last 500 ms, which ends it just as showToast() deletes the view.
        QTimer::singleShot((spec_.displaySeconds - 1) * 1000, this, [this] {
            if (disposed_)
                return;
            // Running backward replays the same animation from 0.7 down to 0.
            animation_->setDirection(QAbstractAnimation::Backward);
            animation_->start();
        });
    });
    setGeometry(cardGeometry());
    raise();
    show();
    animation_->start();
}

ZeltoToastView::~ZeltoToastView()
{
    disposed_ = true;
    // The fade is stopped while the effect it drives still exists.
    animation_->stop();
}

double ZeltoToastView::opacity() const { return effect_->opacity(); }

// The default colours contrast with the mode: a light card with dark text in dark mode, a dark
// card with white text otherwise. A colour in the spec takes precedence.
QColor ZeltoToastView::cardColor() const
{
    if (spec_.backgroundColor)
        return *spec_.backgroundColor;
    return dark_ ? QColor::fromRgba(0xFFE0E0E0u) : QColor::fromRgba(0xDD000000u);
}

QColor ZeltoToastView::contentColor() const
{
    if (spec_.textColor)
        return *spec_.textColor;
    return dark_ ? QColor::fromRgba(0xFF2F2F2Fu) : QColor(Qt::white);
}

QSize ZeltoToastView::overlaySize() const { return parentWidget() ? parentWidget()->size() : size(); }

// In an overlay 400 wide the card may take 376 and its text 336. Text measured as 100.3 by 17
// counts as 101 by 17, which gives a card of 141 by 47; with an icon the height grows by 36 and a
// gap of 10, to 93.
QSizeF ZeltoToastView::cardSize() const
{
    const double maxCard = std::max(0, overlaySize().width() - 2 * kSidePadding);
    const double maxText = std::max(0.0, maxCard - 2 * kCardPadH);
    QSizeF textSize(0, 0);
    if (!spec_.message.isEmpty()) {
        QFontMetricsF fm(toastFont());
        // The huge height leaves the text free to grow downward, so only the width limits it.
        const QRectF r = fm.boundingRect(QRectF(0, 0, maxText, 1e6), Qt::AlignHCenter | Qt::TextWrapAnywhere, spec_.message);
        // Whole pixels, rounded up: a card a fraction narrower than its text
        // would wrap the last character onto a line below the card.
        textSize = QSizeF(std::ceil(r.width()), std::ceil(r.height()));
    }
    double w = textSize.width();
    double h = textSize.height();
    if (hasIcon()) {
        w = std::max<double>(w, kIconSize);
        h += kIconSize + (spec_.message.isEmpty() ? 0 : 10);
    }
    return QSizeF(std::min(maxCard, w + 2 * kCardPadH), h + 2 * kCardPadV);
}

QRect ZeltoToastView::cardGeometry() const
{
    const QSizeF s = cardSize();
    // The column runs from the top edge to bottomPadding above the bottom edge.
    const double areaBottom = overlaySize().height() - spec_.bottomPadding;
    double y = 0;
    switch (spec_.gravity) {
    case ToastGravity::TOP: y = 0; break;
    case ToastGravity::BOTTOM: y = areaBottom - s.height(); break;
    case ToastGravity::CENTER: y = (areaBottom - s.height()) / 2; break;
    }
    const double x = (overlaySize().width() - s.width()) / 2;
    // The size as measured; only the place is rounded.
    return QRect(QPoint(qRound(x), qRound(y)), s.toSize());
}

QFont ZeltoToastView::messageFont() { return toastFont(); }

QRectF ZeltoToastView::iconRect() const
{
    const QRect card = rect();
    return QRectF(card.center().x() - kIconSize / 2.0, card.top() + kCardPadV, kIconSize, kIconSize);
}

QRectF ZeltoToastView::textRect() const
{
    const QRect card = rect();
    double top = card.top() + kCardPadV;
    if (hasIcon())
        top += kIconSize + 10;
    // QRect::bottom() is one less than top plus height, hence the + 1. For the card of 141 by 47
    // this gives 101 by 46 - 15 - 15 + 1 = 17, exactly the measured text. The paddings and the
    // icon gap here must match those in cardSize().
    return QRectF(card.left() + kCardPadH, top, card.width() - 2 * kCardPadH, card.bottom() - kCardPadV - top + 1);
}

void ZeltoToastView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card gives up its last pixel row so that the shadow, drawn one pixel lower, still falls
    // inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0, 0, 0, -1);
    QPainterPath shape;
    shape.addRoundedRect(card, 4, 4);
    p.fillPath(shape.translated(0, 1), QColor(0, 0, 0, 30));
    p.fillPath(shape, cardColor());
    const QColor fg = contentColor();
    if (hasIcon()) {
        // The inset of 2 keeps the outer half of the 2.5 wide stroke inside the icon's box. It
        // leaves a radius of 16, the unit `u` that the marks below are scaled by.
        const QRectF r = iconRect().adjusted(2, 2, -2, -2);
        p.setPen(QPen(fg, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
        const QPointF c = r.center();
        const double u = r.width() / 2;
        if (spec_.type == ToastType::SUCCESS) {
            QPolygonF tick{c + QPointF(-0.45 * u, 0.0), c + QPointF(-0.12 * u, 0.33 * u), c + QPointF(0.45 * u, -0.3 * u)};
            p.drawPolyline(tick);
        } else if (spec_.type == ToastType::ERROR) {
            p.drawLine(c + QPointF(-0.35 * u, -0.35 * u), c + QPointF(0.35 * u, 0.35 * u));
            p.drawLine(c + QPointF(0.35 * u, -0.35 * u), c + QPointF(-0.35 * u, 0.35 * u));
        } else if (spec_.type == ToastType::INFO) {
            p.drawLine(c + QPointF(0, -0.05 * u), c + QPointF(0, 0.5 * u));
            p.setBrush(fg);
            p.drawEllipse(c + QPointF(0, -0.4 * u), 1.5, 1.5);
        }
    }
    if (!spec_.message.isEmpty()) {
        p.setFont(toastFont());
        p.setPen(fg);
        QTextOption o(Qt::AlignHCenter | Qt::AlignTop);
        o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        p.drawText(textRect(), spec_.message, o);
    }
}

bool ZeltoToastView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(cardGeometry());
    // A child added later would be stacked above the toast. The raise waits a turn because
    // ChildAdded can arrive while the new child is still being constructed.
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded)
        QTimer::singleShot(0, this, [this] { raise(); });
    return false;
}

QPointer<ZeltoToastView> ZeltoToast::showToast(const QWidget* context, std::optional<QColor> background, ToastGravity gravity,
                                               const QString& message, std::optional<QColor> textColor, ToastType type,
                                               double bottomPadding)
{
    QWidget* window = overlayWindow(context);
    if (!window)
        return nullptr;
    ZeltoToastView::Spec spec;
    spec.backgroundColor = background;
    spec.textColor = textColor;
    spec.message = message;
    spec.type = type;
    spec.gravity = gravity;
    spec.bottomPadding = bottomPadding;
    auto* view = new ZeltoToastView(spec, window);
    QPointer<ZeltoToastView> guard(view);
    // Removed two seconds after it was shown, whatever its animation is doing.
    QTimer::singleShot(spec.displaySeconds * 1000, view, [view] { delete view; });
    return guard;
}

QPointer<ZeltoToastView> ZeltoToast::show(const QWidget* context, const QString& message)
{
    // Without colours in the call, cardColor() and contentColor() choose them by mode.
    return showToast(context, std::nullopt, ToastGravity::CENTER, message, std::nullopt, ToastType::CUSTOM);
}

QPointer<ZeltoToastView> ZeltoToast::showSuccess(const QWidget* context, const QString& message)
{
    return showToast(context, std::nullopt, ToastGravity::CENTER, message, std::nullopt, ToastType::SUCCESS);
}

QPointer<ZeltoToastView> ZeltoToast::showError(const QWidget* context, const QString& message)
{
    return showToast(context, std::nullopt, ToastGravity::CENTER, message, std::nullopt, ToastType::ERROR);
}

QPointer<ZeltoToastView> ZeltoToast::showInfo(const QWidget* context, const QString& message)
{
    return showToast(context, std::nullopt, ToastGravity::CENTER, message, std::nullopt, ToastType::INFO);
}

QPointer<ZeltoToastView> ZeltoToast::showMsg(const QWidget* context, const QString& message, ToastGravity gravity)
{
    QWidget* window = overlayWindow(context);
    // A fifth of the window's height stays free at the bottom: 160 of 800. Without a window the
    // padding doesn't matter, as showToast() makes the same search and returns null. The fixed
    // black and white passed below bypass the colours of the mode.
    const double padding = window ? 0.2 * window->height() : 0;
    return showToast(context, QColor::fromRgba(0xFF000000u), gravity, message, QColor::fromRgba(0xFFFFFFFFu), ToastType::CUSTOM, padding);
}

void ZeltoToast::resetDarkModeForTests() { toastDarkMode.reset(); }

} // namespace kit
