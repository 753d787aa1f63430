/*
 * Shows a pad of keys that edits a line edit belonging to someone else. Each key hands its record
 * to press(), which removes text, calls the owner's callback or passes digits and the point to
 * insertKey(). That function works out the complete new text first, then corrects or refuses it,
 * and touches the field only once the text is accepted. The pad and its keys take no focus, so the
 * field keeps its cursor and selection, which decide where the next key goes.
 */
#include "kit/fields/PriceKeyBoard.h"

#include "core/Decimal.h"
#include "kit/fields/TextInputUtil.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "settings/SpTool.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace kit {

namespace {

// Longest run of digits before the point; a key that would make a thirteenth is refused.
constexpr int kMaxWholeDigits = 12;
const QColor kKeyFill = QColor::fromRgba(0xFFF5F5F5u);
const QColor kKeyInk = QColor::fromRgba(0xFF333333u);

// The company's total places, read anew at each press. A configuration that
// cannot be read (no login yet, a damaged store) must not take the pad down
// with it: the record's default serves then.
int totalPlaces()
{
    try {
        return settings::SpTool::getSystemConfig().sysDigitalTotal;
    } catch (const std::exception&) {
        return settings::SystemConfigDto::fromMap(nullptr).sysDigitalTotal;
    }
}

// "12." reads as 12; what is no number reads as 0.
core::Decimal padValue(QString text)
{
    if (text.endsWith(u'.'))
        text.chop(1);
    return core::Decimal::parseOr0(text);
}

// Writes text and cursor as one change. With signals blocked, listeners do not see the new text
// while the cursor is still in the wrong place; textChanged is then sent once by hand. The earlier
// blocking state is restored first, so a field its owner had silenced stays silent.
void setFieldValue(QLineEdit* field, const QString& text, int cursor)
{
    const bool blocked = field->blockSignals(true);
    field->setText(text);
    field->setCursorPosition(cursor);
    field->blockSignals(blocked);
    emit field->textChanged(text);
}

// One key of the pad: a rounded box that draws its text or the backspace
// sign and reports a click.
class PadKey : public QWidget {
public:
    PadKey(Key key, std::function<void(const Key&)> onTap, QWidget* parent)
        : QWidget(parent), key_(std::move(key)), onTap_(std::move(onTap))
    {
        // A click must not take the focus from the field being edited.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The backspace key has no text of its own, so it needs a name here.
        setAccessibleName(key_.type == KeyType::back ? QStringLiteral("back") : key_.text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double radius = ScreenAdapter::w(4, this);
        p.setPen(Qt::NoPen);
        p.setBrush(key_.backgroundColor.value_or(kKeyFill));
        p.drawRoundedRect(QRectF(rect()), radius, radius);
        const QColor ink = key_.textColor.value_or(kKeyInk);
        if (key_.type == KeyType::back) {
            drawBackspace(p, ScreenAdapter::w(40, this));
            return;
        }
        QFont f = font();
        // QFont needs a pixel size above zero, hence the lower bound for very small scales.
        f.setPixelSize(std::max(1, qRound(ScreenAdapter::sp(30, this))));
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(rect(), Qt::AlignCenter, key_.text);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
            onTap_(key_);
    }

private:
    // The outlined backspace sign: a tag pointing left with a cross inside.
    void drawBackspace(QPainter& p, double size)
    {
        const QRectF box(QPointF(width() / 2.0 - size / 2, height() / 2.0 - size / 2), QSizeF(size, size));
        // The sign is laid out on a grid of 24 by 24 units. At size 48 one unit is 2 pixels, so
        // at(7, 5) lies 14 right of and 10 below the box's corner, and the pen is 4 wide.
        const double u = size / 24.0;
        auto at = [&](double x, double y) { return box.topLeft() + QPointF(x * u, y * u); };
        QPainterPath tag;
        tag.moveTo(at(7, 5));
        tag.lineTo(at(21, 5));
        tag.quadTo(at(22, 5), at(22, 6));
        tag.lineTo(at(22, 18));
        tag.quadTo(at(22, 19), at(21, 19));
        tag.lineTo(at(7, 19));
        tag.lineTo(at(1.5, 12));
        // Closing the path draws the last slanted edge, from the tip on the left back to the
        // start.
        tag.closeSubpath();
        QPen pen(kKeyInk, std::max(1.0, 2 * u));
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(tag);
        p.drawLine(at(10.5, 8.5), at(17.5, 15.5));
        p.drawLine(at(17.5, 8.5), at(10.5, 15.5));
    }

    Key key_;
    std::function<void(const Key&)> onTap_;
};

std::vector<Key> digitRow(int first)
{
    return {{QString::number(first), KeyType::number},
            {QString::number(first + 1), KeyType::number},
            {QString::number(first + 2), KeyType::number}};
}

} // namespace

KeyRows PriceKeyBoardOptions::defaultKeyList()
{
    return {digitRow(1), digitRow(4), digitRow(7),
            {{QString(), KeyType::back}, {QStringLiteral("."), KeyType::dot}, {QStringLiteral("0"), KeyType::number}}};
}

// Without a point key this pad enters whole numbers only; the same holds for the confirm pad.
KeyRows PriceKeyBoardOptions::clearKeyList()
{
    return {digitRow(1), digitRow(4), digitRow(7),
            {{QString(), KeyType::back}, {QStringLiteral("0"), KeyType::number}, {QStringLiteral("清空"), KeyType::clear}}};
}

KeyRows PriceKeyBoardOptions::confirmKeyList()
{
    return {digitRow(1), digitRow(4), digitRow(7),
            {{QString(), KeyType::back},
             {QStringLiteral("0"), KeyType::number},
             {QStringLiteral("确定"), KeyType::custom, QColor(Qt::white), QColor::fromRgba(0xFF4679FCu)}}};
}

PriceKeyBoard::PriceKeyBoard(QLineEdit* controller, PriceKeyBoardOptions options, QWidget* parent)
    : QWidget(parent), field_(controller), options_(std::move(options))
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ScreenAdapter::hi(10));
    for (const auto& keys : options_.keyList) {
        auto* row = new QHBoxLayout;
        row->setSpacing(ScreenAdapter::wi(10));
        std::vector<QWidget*> made;
        for (const Key& key : keys) {
            // The keys are children of the pad and go with it, so the captured pointer stays valid
            // for them. Their height and the spacing are fixed here, while font size and corner
            // radius are worked out at each paint.
            auto* w = new PadKey(key, [this](const Key& k) { press(k); }, this);
            w->setFixedHeight(ScreenAdapter::hi(74));
            row->addWidget(w, 1);
            made.push_back(w);
        }
        column->addLayout(row);
        keys_.push_back(std::move(made));
    }
}

QWidget* PriceKeyBoard::keyWidget(int row, int column) const
{
    // Rows may differ in length, so the column is checked against its own row, and only after the
    // row is known to exist.
    if (row < 0 || row >= int(keys_.size()) || column < 0 || column >= int(keys_[std::size_t(row)].size()))
        return nullptr;
    return keys_[std::size_t(row)][std::size_t(column)];
}

void PriceKeyBoard::press(const Key& key)
{
    if (!field_)
        return;
    switch (key.type) {
    case KeyType::clear:
        TextInputUtil::setValue(field_);
        afterRemoval();
        return;
    case KeyType::back:
        TextInputUtil::deleteText(field_);
        afterRemoval();
        return;
    // A custom key leaves the text alone and hands it over as it stands; this is how the confirm
    // key reports the entry.
    case KeyType::custom:
        if (options_.customCallback)
            options_.customCallback(key, field_->text());
        return;
    case KeyType::number:
    case KeyType::dot:
        insertKey(key);
        return;
    }
}

// Runs after both clearing and backspace. A field that may not be empty gets "0" back before the
// callback, which therefore never sees an empty text in that mode. The next digit typed after that
// zero replaces it, as insertKey() strips leading zeros.
void PriceKeyBoard::afterRemoval()
{
    if (!options_.allowEmpty && field_->text().isEmpty())
        TextInputUtil::insert(field_, QStringLiteral("0"));
    if (options_.numberChangeCallback)
        options_.numberChangeCallback(field_->text());
}

void PriceKeyBoard::insertKey(const Key& key)
{
    const QString old = field_->text();
    if (key.type == KeyType::dot && old.contains(u'.'))
        return;
    int start = field_->cursorPosition();
    int end = start;
    // The new key replaces a selection. The cursor can stand at either end of it, so the start is
    // asked for separately.
    if (field_->hasSelectedText()) {
        start = field_->selectionStart();
        end = start + int(field_->selectedText().size());
    }
    start = std::clamp(start, 0, int(old.size()));
    end = std::clamp(end, start, int(old.size()));
    QString text = old.left(start) + key.text + old.mid(end);
    int cursor = start + int(key.text.size());

    // Leading zeros go, except the one before a point: "0" and 5 give "05", then "5", and the
    // cursor moves from 2 to 1, while "0.5" and a lone "0" stay. Phone numbers keep theirs. Doing
    // this before the length check keeps such zeros from counting as digits.
    if (!options_.isPhone) {
        while (text.size() >= 2 && text[0] == u'0' && text[1] != u'.') {
            text.remove(0, 1);
            cursor = std::max(0, cursor - 1);
        }
    }
    const core::Decimal limit = core::Decimal::parseOr0(options_.max.text());
    // A value above the maximum is replaced and not refused: with a maximum of 100, typing 5 after
    // "20" makes 205 and the field shows 100. A negative maximum means no limit. The checks below
    // then apply to the replaced text.
    if (!limit.isNegative() && padValue(text) > limit) {
        text = options_.max.text();
        cursor = int(text.size());
    }
    const int point = int(text.indexOf(u'.'));
    const QString whole = point < 0 ? text : text.left(point);
    if (whole.size() > kMaxWholeDigits)
        return;
    if (point >= 0) {
        const int next = int(text.indexOf(u'.', point + 1));
        // Counts the places up to a second point, if the text has one, or to the end. This also
        // catches a point put into the middle: with two places allowed, a point after the 1 of
        // "1234" would leave three and is refused.
        const QString fraction = text.mid(point + 1, next < 0 ? -1 : next - point - 1);
        if (fraction.size() > totalPlaces())
            return;
    }
    // A refused key has returned before this, so neither the field's listeners nor the callback
    // hear of it. The callback comes last and finds the field already up to date.
    setFieldValue(field_, text, cursor);
    if (options_.numberChangeCallback)
        options_.numberChangeCallback(text);
}

} // namespace kit
