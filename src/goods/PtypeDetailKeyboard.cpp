/*
 * Lays out twelve keys, three to a row, and sends each tap as a text through PtypeEventBusUtils,
 * where an empty text stands for delete. A press on delete starts the single-shot longPress_; when
 * it runs out, a second timer sends a delete at each tick. An event filter on that key stops both
 * timers when the press ends. repeatedSinceTap_ carries the long press over to the click that may
 * follow it.
 */
#include "goods/PtypeDetailKeyboard.h"

#include "goods/PtypeEventBusUtils.h"
#include "kit/icons/IconFont.h"
#include "kit/theme/ZeltoScreenUtil.h"

#include <QEvent>
#include <QGridLayout>
#include <QPushButton>

namespace goods {

namespace {

QString keyStyle()
{
    return QStringLiteral("QPushButton{background:#F5F5F5;color:black;border:none;font-weight:bold;font-size:%1px;}")
        .arg(kit::ZeltoScreenUtil::instance().setSp(26));
}

} // namespace

PtypeDetailKeyboard::PtypeDetailKeyboard(PtypeDetailKeyboardOptions options, QWidget* parent)
    : QWidget(parent), options_(options)
{
    const auto& su = kit::ZeltoScreenUtil::instance();
    setFixedSize(int(su.setWidth(options_.width)), int(options_.height * su.scaleHeight()));
    setFocusPolicy(Qt::NoFocus);
    auto* grid = new QGridLayout(this);
    const int inset = int(su.setWidth(options_.horizontalInset));
    grid->setContentsMargins(inset, 0, inset, 0);
    grid->setSpacing(int(su.setWidth(5)));
    // The empty entry is the delete key. It must stay at index 9, because row 3, column 0 is where
    // deleteKey() looks and where the event filter expects it.
    const QStringList texts = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                               QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                               QStringLiteral("9"), QString(),           QStringLiteral("."), QStringLiteral("0")};
    const int keyHeight = int(67 * su.scaleHeight());
    for (int i = 0; i < texts.size(); ++i) {
        auto* button = new QPushButton(this);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedHeight(keyHeight);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setStyleSheet(keyStyle());
        const QString text = texts[i];
        if (text.isEmpty()) {
            const double iconSize = su.setWidth(40);
            button->setIcon(QIcon(kit::IconFont::pixmap(kit::IconNames::tuige, iconSize, QStringLiteral("#000000"))));
            button->setIconSize(QSize(int(iconSize), int(iconSize)));
            button->setAutoRepeat(false);
            // Each new press clears the flag, so a short tap after a long hold deletes again.
            connect(button, &QPushButton::pressed, this, [this] {
                repeatedSinceTap_ = false;
                longPress_.start();
            });
            // Any end of the press stops the repeat, also one let go off the key
            // (the button reports no release then).
            button->installEventFilter(this);
        } else {
            button->setText(text);
        }
        connect(button, &QPushButton::clicked, this, [this, text] {
            // A long press already sent its deletes; its release is no tap.
            if (text.isEmpty() && repeatedSinceTap_)
                return;
            textInput(text);
        });
        grid->addWidget(button, i / 3, i % 3);
        keys_.push_back(button);
    }
    longPress_.setSingleShot(true);
    longPress_.setInterval(longPressMs);
    connect(&longPress_, &QTimer::timeout, this, &PtypeDetailKeyboard::onLongPress);
}

// Runs before the button sees the event and passes it on, so the button still makes its own click.
// Hide covers a pad that vanishes while the key is held.
bool PtypeDetailKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == deleteKey()
        && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Hide
            || event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel))
        endLongPress();
    return QWidget::eventFilter(watched, event);
}

// Row 3, column 1 gives index 10, the "." key.
QAbstractButton* PtypeDetailKeyboard::key(int row, int column) const
{
    const int index = row * 3 + column;
    return index >= 0 && index < keys_.size() ? keys_[index] : nullptr;
}

// Repeated deletes come through here too, so setEnable(false) also silences a hold in progress.
void PtypeDetailKeyboard::textInput(const QString& text)
{
    if (options_.enable)
        PtypeEventBusUtils::fire(TextKeyboardValue{text});
}

void PtypeDetailKeyboard::onLongPress()
{
    if (timer_)
        timer_->stop();
    else
        timer_ = new QTimer(this);
    repeatedSinceTap_ = true;
    timer_->setInterval(repeatMs);
    // The timer is reused, so the connection of the last hold has to go first; otherwise a second
    // hold would send two deletes per tick.
    timer_->disconnect();
    connect(timer_, &QTimer::timeout, this, [this] { textInput(QString()); });
    timer_->start();
}

// Leaves repeatedSinceTap_ alone, since the click after the release still reads it.
void PtypeDetailKeyboard::endLongPress()
{
    longPress_.stop();
    if (timer_)
        timer_->stop();
}

} // namespace goods
