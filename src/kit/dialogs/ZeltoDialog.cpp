/*
 * Builds dialogs, shows them as routes of a Navigator and carries each result back to whoever
 * awaits it. showDetached() chooses the body (loading box, caller's own widget, or a CustomDialog
 * with action buttons), puts it in a DialogFrame and hands that to the navigator. Action taps, the
 * back key, handles and closeDialogOf() close through the frame, which removes its own route. When
 * the route's task completes, deliverWhenClosed() stores the value in the DialogState shared with
 * the handles, so a result can be read before or after the close, and more than once.
 */
#include "kit/dialogs/ZeltoDialog.h"

#include "kit/dialogs/ZeltoLabel.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/CodeBox.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

namespace kit {

namespace {

// QColor built from a QRgb ignores the alpha byte, so these are opaque whatever their leading two
// digits say.
const QColor kBlue(0xFF2288FCu);
const QColor kDark(0xFF333333u);
const QColor kDescColor(0xFF666666u);
const QColor kLightDivider(0xFFF5F5F5u);
const QColor kProgressTitle(0xFF969799u);

// The outer widget of every open dialog: it answers the back key and knows
// which navigator shows it, so a dialog is always closed by its own route.
class DialogFrame : public QWidget, public RouteBackHandler {
public:
    DialogFrame(Navigator* navigator, bool dismissOnBackKeyPress, std::shared_ptr<DialogState> state)
        : navigator_(navigator), backCloses_(dismissOnBackKeyPress), state_(std::move(state))
    {
        setObjectName(QStringLiteral("ZeltoDialogFrame"));
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_TranslucentBackground);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
    }

    // The frame becomes the body's owner. setParent() hides the body, hence the explicit show(),
    // and adjustSize() then shrinks or grows the frame to the body's size hint.
    void setBody(QWidget* body)
    {
        body->setParent(this);
        layout()->addWidget(body);
        body->show();
        adjustSize();
    }

    // With backCloses_ off the key is swallowed and the dialog stays. Otherwise it closes with an
    // invalid QVariant, the same as a dismissal without a choice.
    void handleBack() override
    {
        if (backCloses_)
            closeWith({});
    }

    // Removes this frame's route wherever it stands in the stack, not whichever is on top. The
    // result travels with the route and reaches the awaiting code through deliverWhenClosed().
    // Does nothing once the navigator is gone.
    void closeWith(const QVariant& result)
    {
        if (navigator_)
            navigator_->removeRoute(this, result);
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }

    // Asks the navigator rather than the widget: a frame can outlive its route for a while, and
    // then no longer counts as open.
    bool routeOpen() const { return navigator_ && navigator_->contains(this); }

private:
    QPointer<Navigator> navigator_;
    bool backCloses_;
    std::shared_ptr<DialogState> state_;
};

// Walks up from w, itself included, to the nearest enclosing frame; null when w is null or sits
// outside a dialog.
DialogFrame* frameOf(QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (auto* f = dynamic_cast<DialogFrame*>(w))
            return f;
    }
    return nullptr;
}

// Copies its text on a long press and says so with a toast. A long word
// (a goods code, say) wraps at any character instead of running over.
class TitleLabel : public QLabel {
public:
    // breakWord() may alter the displayed string, so the original is kept in plain_ and that is
    // what gets copied.
    explicit TitleLabel(const QString& text, QWidget* parent) : QLabel(ZeltoLabel::breakWord(text), parent), plain_(text)
    {
        setProperty("plainText", text);
        timer_.setSingleShot(true);
        timer_.setInterval(500);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            QApplication::clipboard()->setText(plain_);
            ZeltoToast::show(this, QStringLiteral("复制成功"));
        });
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // The copy happens when the timer runs out, while the button is still down; a release
        // within 500 ms cancels it. Accepting the event keeps the press from going on to the
        // parent widgets.
        timer_.start();
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        timer_.stop();
        e->accept();
    }
    void leaveEvent(QEvent*) override { timer_.stop(); }

private:
    QString plain_;
    QTimer timer_;
};

// One action of the bar: its caption centred over the dialog's colour, a light
// line along its top and, where asked, along its right edge.
class ActionButton : public QAbstractButton {
public:
    // The weight is used as a QFont weight number (400 normal, 700 bold). The height is fixed here
    // because sizeHint() reports height() back to the layout.
    ActionButton(const QString& caption, int weight, QColor color, QColor background, int height, bool rightLine,
                 bool roundBottomLeft, bool roundBottomRight, QWidget* parent)
        : QAbstractButton(parent), weight_(weight), color_(color), background_(background), rightLine_(rightLine),
          roundLeft_(roundBottomLeft), roundRight_(roundBottomRight)
    {
        setText(caption);
        setFixedHeight(height);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QFont f = font();
        f.setPixelSize(17);
        f.setWeight(QFont::Weight(weight_));
        setFont(f);
        setProperty("captionColor", color_);
        setProperty("captionWeight", weight_);
    }

    QColor captionColor() const { return color_; }
    int captionWeight() const { return weight_; }

    QSize sizeHint() const override { return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 32, height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        const double rad = 10;
        QPainterPath path;
        path.moveTo(r.topLeft());
        path.lineTo(r.topRight());
        // Each rounded corner stops 10 short of the corner and curves to the other edge with the
        // corner as control point.
        if (roundRight_) {
            path.lineTo(r.right(), r.bottom() - rad);
            path.quadTo(r.bottomRight(), QPointF(r.right() - rad, r.bottom()));
        } else {
            path.lineTo(r.bottomRight());
        }
        if (roundLeft_) {
            path.lineTo(r.left() + rad, r.bottom());
            path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - rad));
        } else {
            path.lineTo(r.bottomLeft());
        }
        path.closeSubpath();
        p.fillPath(path, background_);
        // A pressed button is darkened by laying faint black (20 of 255) over the same path, so
        // the shade follows the rounded corners.
        if (isDown())
            p.fillPath(path, QColor(0, 0, 0, 20));
        // Without antialiasing the one pixel lines stay sharp.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRect(0, 0, width(), 1), kLightDivider);
        if (rightLine_)
            p.fillRect(QRect(width() - 1, 0, 1, height()), kLightDivider);
        p.setPen(color_);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    int weight_;
    QColor color_;
    QColor background_;
    bool rightLine_;
    bool roundLeft_;
    bool roundRight_;
};

// The card: the dialog's colour with its two top corners rounded.
class Card : public QWidget {
public:
    // The bottom corners stay square because the action bar follows directly below in the same
    // colour and does the rounding there.
    Card(QColor background, QWidget* parent) : QWidget(parent), background_(background) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        const double rad = 10;
        QPainterPath path;
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + rad);
        path.quadTo(r.topLeft(), QPointF(r.left() + rad, r.top()));
        path.lineTo(r.right() + 1 - rad, r.top());
        path.quadTo(QPointF(r.right() + 1, r.top()), QPointF(r.right() + 1, r.top() + rad));
        path.lineTo(r.right() + 1, r.bottom() + 1);
        path.closeSubpath();
        p.fillPath(path, background_);
    }

private:
    QColor background_;
};

// The moving loading picture: a ring of dots turning round.
class LoadingPicture : public QWidget {
public:
    explicit LoadingPicture(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(100, 50);
        setObjectName(QStringLiteral("loadingPicture"));
        auto* t = new QTimer(this);
        connect(t, &QTimer::timeout, this, [this] {
            // Twelve steps of 80 ms make one turn in 960 ms. The timer is a child of the widget
            // and ends with it.
            step_ = (step_ + 1) % 12;
            update();
        });
        t->start(80);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = rect().center();
        const double radius = 17;
        for (int i = 0; i < 12; ++i) {
            // Dots stand 30 degrees apart; subtracting 90 puts dot 0 at the top.
            const double a = (i * 30.0 - 90) * M_PI / 180;
            QColor col(0xFF2288FCu);
            // Opacity climbs from 0.15 at dot step_ to 1 at the dot just before it, so the bright
            // head runs clockwise with a fading tail. At step 3, dot 3 has 0.15, dot 2 has 1, and
            // dot 0 gives (0 - 3 + 12) % 12 = 9, about 0.85. Adding 12 keeps the remainder from
            // going negative.
            col.setAlphaF(0.15 + 0.85 * (((i - step_ + 12) % 12) / 11.0));
            p.setPen(Qt::NoPen);
            p.setBrush(col);
            p.drawEllipse(c + QPointF(std::cos(a) * radius, std::sin(a) * radius), 3.2, 3.2);
        }
    }

private:
    int step_ = 0;
};

// The state is taken by value so that this coroutine keeps it alive until the route ends, even if
// all handles are gone.
QCoro::Task<void> deliverWhenClosed(QCoro::Task<QVariant> route, std::shared_ptr<DialogState> state)
{
    // The awaiting side resumes through a queued call, so the tapped action's
    // listener has run by the time the code that awaits the dialog goes on.
    const QVariant value = co_await std::move(route);
    // Both fields must be set before the signal: a waiting result() reads value as soon as it
    // resumes, and a later one looks at done to know that no signal will come.
    state->done = true;
    state->value = value;
    emit state->closed();
}

QString descHtml(const QString& text)
{
    // Escaping comes before the line breaks are inserted; the other way round the break tags would
    // be escaped and shown as text. Markup typed into a message therefore appears literally.
    return QStringLiteral("<div style=\"line-height:180%;\">") + text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
           QStringLiteral("</div>");
}

} // namespace

// The cast relies on showDetached() filling handles with a DialogFrame or nothing. An empty
// handle, or one whose frame has been deleted, counts as closed.
bool DialogHandle::isOpen() const
{
    auto* frame = static_cast<DialogFrame*>(frame_.data());
    return frame && frame->routeOpen();
}

void DialogHandle::close(const QVariant& result) const
{
    if (auto* frame = static_cast<DialogFrame*>(frame_.data()))
        frame->closeWith(result);
}

QCoro::Task<QVariant> DialogHandle::result() const
{
    // Held locally because the handle itself may be destroyed while this coroutine is suspended.
    std::shared_ptr<DialogState> state = state_;
    if (!state)
        co_return QVariant();
    // Waiting for the signal after it has been emitted would never end, so a finished dialog
    // answers straight away.
    if (!state->done)
        co_await qCoro(state.get(), &DialogState::closed);
    // A copy: a non-const lvalue handed to co_return is moved into the
    // task's result, which would leave the result empty for a second reader.
    const QVariant value = state->value;
    co_return value;
}

ZeltoDialog::ZeltoDialog(QWidget* context) : context_(context) {}

// The order matters: with two actions, showDetached() treats index 0 as cancel and index 1 as
// confirm.
std::vector<CustomButtonModel> ZeltoDialog::defaultActions()
{
    return {CustomButtonModel{QStringLiteral("取消"), 400}, CustomButtonModel{QStringLiteral("确定"), 700}};
}

// Returns true if a close was requested. A widget outside any dialog, or in one whose route has
// already gone, gives false and its result is dropped.
bool ZeltoDialog::closeDialogOf(QWidget* inside, const QVariant& result)
{
    DialogFrame* frame = frameOf(inside);
    if (!frame || !frame->routeOpen())
        return false;
    frame->closeWith(result);
    return true;
}

// This object is used just before the first suspension; the wait itself runs on the handle, so the
// ZeltoDialog may go away while the dialog is open.
QCoro::Task<QVariant> ZeltoDialog::show()
{
    const DialogHandle handle = showDetached();
    co_return co_await handle.result();
}

// Takes over child and contentWidget: whichever the chosen body uses joins the widget tree, and
// the other is deleted. A set isShowProgress wins over child, and child wins over the standard
// card.
DialogHandle ZeltoDialog::showDetached()
{
    // Filled in before the card is built, so that the buttons drawn and the count used for
    // dispatching taps come from the same list.
    if (!actionModels)
        actionModels = defaultActions();
    auto state = std::make_shared<DialogState>();
    Navigator* nav = Navigator::of(context_);
    if (!nav) {
        // No window to show it in: the opener hears "closed without a result".
        state->done = true;
        delete child;
        delete contentWidget;
        return DialogHandle({}, state);
    }
    auto* frame = new DialogFrame(nav, dismissOnBackKeyPress, state);
    QWidget* screen = context_ ? context_->window() : overlayWindow(nullptr);

    if (isShowProgress) {
        frame->setBody(new ProgressDialog(title.value_or(QStringLiteral("加载中...")), width, height));
        delete child;
        delete contentWidget;
    } else if (child) {
        frame->setBody(child);
        delete contentWidget;
    } else {
        auto* body = new CustomDialog(*this, screen);
        const int n = int(actionModels->size());
        QPointer<DialogFrame> guard(frame);
        // The lambda copies what it needs instead of capturing this, since a detached ZeltoDialog
        // is often a local that is gone before the first tap.
        const bool autoClose = isAutoClose;
        auto ok = okActionListener;
        auto cancel = cancelActionListener;
        auto multi = onMultiActionListener;
        QObject::connect(body, &CustomDialog::actionTapped, body, [guard, autoClose, n, ok, cancel, multi](int i) {
            // Closing comes before the listener, so a listener that opens another dialog does so
            // with this route already asked to go. In a two-button dialog a tap on the second
            // closes with 1 and then runs ok. Without autoClose the dialog stays open and the
            // listener still runs.
            if (autoClose && guard)
                guard->closeWith(i);
            // The only button counts as confirm, although the result it closes with is its index,
            // 0.
            if (n == 1) {
                if (ok)
                    ok();
            } else if (n == 2) {
                if (i == 0 && cancel)
                    cancel();
                if (i == 1 && ok)
                    ok();
            } else if (multi) {
                multi(i);
            }
        });
        frame->setBody(body);
    }
    // The frame owns these widgets now; clearing the pointers keeps a second show from using them
    // again.
    child = nullptr;
    contentWidget = nullptr;

    DialogOptions options;
    options.barrierDismissible = dismissOnTouchOutside;
    // fromRgba() is needed to keep the alpha: 0x8A is 138 of 255, a black of about 54 percent. The
    // plain QColor constructor would make the barrier opaque.
    options.barrierColor = barrierColor.value_or(QColor::fromRgba(0x8A000000u));
    if (isShowProgress)
        CodeBox::leaveKeyboardUnder(frame);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // Task object.
    deliverWhenClosed(nav->showDialog(frame, options), state);
    return DialogHandle(frame, state);
}

// Lays out a fixed-size card with the texts above a bar of action buttons. Taps are merely
// reported through actionTapped; closing and the listeners are up to showDetached().
CustomDialog::CustomDialog(const ZeltoDialog& o, QWidget* host) : QWidget(nullptr)
{
    setObjectName(QStringLiteral("CustomDialog"));
    const QSizeF screen = host ? QSizeF(host->size()) : ScreenAdapter::screenSize();
    const double roomInMargins = screen.width() - 2 * o.marginHorizontal - 40;
    // Takes the narrower of the two limits. With a screen of 400 and a marginHorizontal of 40,
    // that is min(300, 280) = 280. On a screen of 150 the upper bound is lifted from 50 to 100, so
    // the clamp's bounds stay in order.
    const int cardWidth = int(std::clamp(std::min(screen.width() - 100, roomInMargins), 100.0, std::max(100.0, screen.width() - 100)));
    const QColor background = o.backgroundColor.value_or(QColor(Qt::white));
    const int actionHeight = qRound(o.actionHeight.value_or(ZeltoScreenUtil::defaults(host).dialogActionHeight));

    auto* outer = new QVBoxLayout(this);
    // Top and bottom add up to 66, which the card's height limit below subtracts; change them
    // together.
    outer->setContentsMargins(20, 16 + 35, 20, 15);
    outer->setSpacing(0);

    card_ = new Card(background, this);
    card_->setObjectName(QStringLiteral("card"));
    card_->setFixedWidth(cardWidth);
    auto* cardLayout = new QVBoxLayout(card_);
    cardLayout->setContentsMargins(20, 16, 20, 15);
    // Title, description and content scroll inside the card, so a long message can't push the
    // buttons out of the window.
    auto* scroll = new QScrollArea(card_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The card's own colour shows through the scrolling column.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("column"));
    column->setStyleSheet(QStringLiteral("#column { background: transparent; }"));
    column->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);

    // An unset title falls back to the default caption, while an empty one leaves the title line
    // out.
    const QString titleText = o.title.value_or(QStringLiteral("提示"));
    if (!titleText.isEmpty()) {
        title_ = new TitleLabel(titleText, column);
        title_->setObjectName(QStringLiteral("title"));
        title_->setAlignment(Qt::AlignCenter);
        title_->setWordWrap(true);
        title_->setTextInteractionFlags(Qt::NoTextInteraction);
        QFont f = title_->font();
        QColor color = kDark;
        if (o.titleTextStyle) {
            f = o.titleTextStyle->font(f);
            color = o.titleTextStyle->color.value_or(kDark);
        } else {
            // A title standing alone is set at 16, one heading a description at 18.
            f.setPixelSize(o.desc.isEmpty() ? 16 : 18);
        }
        title_->setFont(f);
        QPalette p = title_->palette();
        p.setColor(QPalette::WindowText, color);
        title_->setPalette(p);
        col->addWidget(title_);
    }
    if (!o.desc.isEmpty()) {
        desc_ = new QLabel(descHtml(o.desc), column);
        desc_->setObjectName(QStringLiteral("desc"));
        // The label's own text is markup, so the raw message is kept beside it.
        desc_->setProperty("plainText", o.desc);
        desc_->setTextFormat(Qt::RichText);
        desc_->setAlignment(Qt::AlignCenter);
        desc_->setWordWrap(true);
        QFont f = desc_->font();
        f.setPixelSize(16);
        f.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
        desc_->setFont(f);
        QPalette p = desc_->palette();
        p.setColor(QPalette::WindowText, kDescColor);
        desc_->setPalette(p);
        col->addWidget(desc_);
    }
    if (o.contentWidget) {
        o.contentWidget->setParent(column);
        col->addWidget(o.contentWidget);
    }
    scroll->setWidget(column);
    cardLayout->addWidget(scroll);

    // The card hugs its content, between 70 and what the screen leaves free.
    const int innerWidth = cardWidth - 40;
    // Wrapped labels get taller as the width shrinks, so the height is asked for at the real inner
    // width, the card less its two side margins of 20.
    int contentHeight = col->hasHeightForWidth() ? col->heightForWidth(innerWidth) : column->sizeHint().height();
    // Three or more actions are stacked and need a full height each; one or two share a single
    // row.
    const int actionsHeight = o.actionModels && !o.actionModels->empty()
        ? (o.actionModels->size() >= 3 ? actionHeight * int(o.actionModels->size()) : actionHeight)
        : 0;
    const int maxCard = std::max(70, int(screen.height()) - 66 - actionsHeight);
    // 31 is the card's top and bottom margin (16 + 15). On a screen 800 high with one row of 50,
    // the limit is 800 - 66 - 50 = 684: content of 100 gives a card of 131, content of 20 is
    // raised to 70, and anything above 653 scrolls.
    card_->setFixedHeight(std::clamp(contentHeight + 31, 70, maxCard));
    outer->addWidget(card_);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("actionBar"));
    bar->setFixedWidth(cardWidth);
    const std::vector<CustomButtonModel> models = o.actionModels.value_or(ZeltoDialog::defaultActions());
    const int n = int(models.size());
    QBoxLayout* barLayout = n >= 3 ? static_cast<QBoxLayout*>(new QVBoxLayout(bar)) : new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    for (int i = 0; i < n; ++i) {
        const CustomButtonModel& m = models[std::size_t(i)];
        ActionButton* b;
        if (n >= 3) {
            const bool last = i == n - 1;
            // In a stack the first action is the blue one, the model's own weight is ignored in
            // favour of 400, and the last button rounds both bottom corners.
            b = new ActionButton(m.caption, 400, i == 0 ? kBlue : kDark, background, actionHeight, false, last, last, bar);
        } else {
            const bool last = i == n - 1;
            // In a row the last action is blue and the line at the right separates it from its
            // neighbour. A single button is first and last at once, so it rounds both corners and
            // has no such line.
            b = new ActionButton(m.caption, m.fontWeight, last ? kBlue : kDark, background, actionHeight, !last,
                                 i == 0, last, bar);
        }
        b->setObjectName(QStringLiteral("action%1").arg(i));
        barLayout->addWidget(b, 1);
        actions_.push_back(b);
        // The index is captured by value and is what the dialog later closes with, so it must
        // match the order of the models.
        connect(b, &QAbstractButton::clicked, this, [this, i] { emit actionTapped(i); });
    }
    outer->addWidget(bar);
    // The margins around the card stay see-through and let the barrier show.
    setAttribute(Qt::WA_TranslucentBackground);
}

ProgressDialog::ProgressDialog(const QString& title, std::optional<double> width, std::optional<double> height, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProgressDialog"));
    // The size is fixed up front, 140 by 140 unless given, so a long title wraps inside the box
    // instead of widening it.
    setFixedSize(qRound(width.value_or(140)), qRound(height.value_or(140)));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(0);
    // This stretch and its twin at the end centre the picture, together with the title when there
    // is one.
    col->addStretch(1);
    picture_ = new LoadingPicture(this);
    col->addWidget(picture_, 0, Qt::AlignHCenter);
    if (!title.isEmpty()) {
        col->addSpacing(12);
        title_ = new QLabel(title, this);
        title_->setAlignment(Qt::AlignCenter);
        title_->setWordWrap(true);
        QFont f = title_->font();
        f.setPixelSize(17);
        f.setWeight(QFont::Normal);
        title_->setFont(f);
        QPalette p = title_->palette();
        p.setColor(QPalette::WindowText, kProgressTitle);
        title_->setPalette(p);
        col->addWidget(title_);
    }
    col->addStretch(1);
    setAttribute(Qt::WA_StyledBackground, false);
}

// Paints the white box itself; the area outside the rounded corners is left unpainted, so the
// frame's transparency shows there.
void ProgressDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, Qt::white);
}

} // namespace kit
