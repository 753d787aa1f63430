/*
 * Draws a text within a line limit and opens a dialog with the whole of it when a cut text is
 * tapped. Each change of text or options goes through rebuild(), which refreshes visibility, font
 * and geometry and queues a check for the next event-loop turn. That check sets absorbing_, which
 * decides whether the mouse handlers keep a tap. Two forms of the text are held: text_ serves the
 * width hint, the cut check and the dialog, while shown_ serves the height and the painting.
 */
#include "kit/dialogs/ZeltoLabel.h"

#include "kit/dialogs/ZeltoDialog.h"
#include "kit/theme/ZeltoScreenUtil.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>

#include <cmath>

namespace kit {

namespace {

// Line breaks in the text start new lines in the layout.
QString forLayout(QString text)
{
    // QTextLayout starts a new line at U+2028 but not at '\n'. One character replaces one, so
    // positions in the text stay the same.
    return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

QTextOption wrapOption(Qt::Alignment align)
{
    QTextOption o;
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    o.setTextDirection(Qt::LeftToRight);
    o.setAlignment(align);
    return o;
}

} // namespace

ZeltoLabel::ZeltoLabel(const QString& text, ZeltoLabelOptions options, QWidget* parent)
    : QWidget(parent), text_(text), shown_(breakWord(text)), options_(options)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    rebuild();
}

QString ZeltoLabel::breakWord(const QString& text)
{
    // Going by code points keeps a surrogate pair together; a space put between its halves would
    // destroy the character. "ab" becomes four QChars, and a pair takes three for its two, so
    // twice the size is always enough room.
    QString out;
    out.reserve(text.size() * 2);
    const auto codePoints = text.toUcs4();
    for (char32_t c : codePoints) {
        out += QString::fromUcs4(&c, 1);
        out += QChar(0x200B);
    }
    return out;
}

void ZeltoLabel::setText(const QString& text)
{
    text_ = text;
    shown_ = breakWord(text);
    rebuild();
}

void ZeltoLabel::setOptions(const ZeltoLabelOptions& options)
{
    options_ = options;
    rebuild();
}

void ZeltoLabel::rebuild()
{
    // Shown or hidden inside its parent. One made without a parent stays a
    // plain widget until it is placed: shown at once it would open as a
    // window of its own for a moment and take the focus from the screen.
    if (parentWidget() || !options_.visible)
        setVisible(options_.visible);
    // The zero fixed size keeps a hidden label from taking room. It sets both the minimum and the
    // maximum, so both must be lifted when the label is visible again.
    if (!options_.visible)
        setFixedSize(0, 0);
    else
        setMinimumSize(0, 0), setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFont(textFont());
    updateGeometry();
    update();
    scheduleReset();
}

QFont ZeltoLabel::textFont() const
{
    // The parent's font is the base because rebuild() stores the styled font in the label itself;
    // starting from that would carry an earlier style into the next one.
    QFont base = parentWidget() ? parentWidget()->font() : QWidget::font();
    if (options_.textStyle)
        return options_.textStyle->font(base);
    return base;
}

double ZeltoLabel::lineHeight() const
{
    QFontMetricsF fm(textFont());
    // The style's height is a factor of its font size: 1.5 at size 20 gives 30. The font's own
    // height is the lower bound, so a small factor doesn't make lines overlap.
    if (options_.textStyle && options_.textStyle->height && options_.textStyle->fontSize)
        return std::max(fm.height(), *options_.textStyle->height * *options_.textStyle->fontSize);
    return fm.height();
}

int ZeltoLabel::linesNeeded(const QString& text, double width) const
{
    if (text.isEmpty())
        return 0;
    QTextLayout layout(forLayout(text), textFont());
    layout.setTextOption(wrapOption(options_.textAlign));
    layout.beginLayout();
    int n = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The floor of 1 gives the layout a usable width while the label has none yet.
        line.setLineWidth(std::max(1.0, width));
        ++n;
    }
    layout.endLayout();
    return n;
}

bool ZeltoLabel::isExpansion() const
{
    // A maxLines of zero or less counts as one line, here as in heightForWidth() and paintEvent().
    return linesNeeded(text_, width()) > std::max(1, options_.maxLines);
}

QSize ZeltoLabel::sizeHint() const
{
    if (!options_.visible)
        return QSize(0, 0);
    QFontMetricsF fm(textFont());
    double widest = 0;
    // The hint is as wide as the longest piece between line breaks but only one line high;
    // heightForWidth() gives the height for wrapped text.
    for (const QString& line : text_.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    const double w = std::ceil(widest) + 1;
    return QSize(int(w), int(std::ceil(lineHeight())));
}

QSize ZeltoLabel::minimumSizeHint() const
{
    if (!options_.visible)
        return QSize(0, 0);
    return QSize(0, int(std::ceil(lineHeight())));
}

int ZeltoLabel::heightForWidth(int width) const
{
    if (!options_.visible)
        return 0;
    // Five lines needed with maxLines 3 and a line height of 20 give 60. An empty text needs 0
    // lines but is raised to 1, so it keeps its row.
    const int lines = std::clamp(linesNeeded(shown_, width), 1, std::max(1, options_.maxLines));
    return int(std::ceil(lines * lineHeight()));
}

void ZeltoLabel::paintEvent(QPaintEvent*)
{
    if (shown_.isEmpty())
        return;
    QPainter p(this);
    const QFont f = textFont();
    p.setFont(f);
    QColor color = palette().color(QPalette::WindowText);
    if (options_.textStyle && options_.textStyle->color)
        color = *options_.textStyle->color;
    p.setPen(color);

    const QString laidOut = forLayout(shown_);
    QTextLayout layout(laidOut, f);
    layout.setTextOption(wrapOption(options_.textAlign));
    const int maxLines = std::max(1, options_.maxLines);
    const double lh = lineHeight();
    QFontMetricsF fm(f);
    layout.beginLayout();
    std::vector<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width());
        lines.push_back(line);
    }
    layout.endLayout();
    const bool cut = int(lines.size()) > maxLines;
    const int shownLines = std::min<int>(int(lines.size()), maxLines);
    // Lines sit at the top, centred vertically as a block when the label is taller.
    const double block = shownLines * lh;
    // Two lines of 20 in a label 60 high start at 10; a block taller than the label starts at 0.
    double y = std::max(0.0, (height() - block) / 2);
    for (int i = 0; i < shownLines; ++i) {
        const QTextLine& line = lines[std::size_t(i)];
        // Centres the font's height in the line: with a line of 30, a font height of 24 and an
        // ascent of 18, the baseline is 21 below y.
        const double baseline = y + (lh - fm.height()) / 2 + fm.ascent();
        if (cut && i == shownLines - 1) {
            // Elision gets everything from the start of this line, since the line's own characters
            // already fit and would get no ellipsis. Separators become spaces because the rest is
            // drawn as one line.
            const QString rest = laidOut.mid(line.textStart()).replace(QChar::LineSeparator, QLatin1Char(' '));
            const QString elided = fm.elidedText(rest, Qt::ElideRight, width());
            // drawText() at a point knows nothing of the layout's alignment, so x is worked out
            // here: 180 wide in 200 gives 10 when centred and 20 at the right.
            double x = 0;
            const double w = fm.horizontalAdvance(elided);
            if (options_.textAlign & Qt::AlignHCenter)
                x = (width() - w) / 2;
            else if (options_.textAlign & Qt::AlignRight)
                x = width() - w;
            p.drawText(QPointF(x, baseline), elided);
        } else {
            // draw() adds the line's own y and ascent to the point, so both are taken off to land
            // on the baseline.
            line.draw(&p, QPointF(0, baseline - line.ascent() - line.y()));
        }
        y += lh;
    }
}

void ZeltoLabel::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press is what brings the release to this label. An ignored press goes on to
    // the parent, so a label with nothing to open doesn't block taps on what holds it.
    if (options_.showFullText && !absorbing_)
        event->accept();
    else
        event->ignore();
}

void ZeltoLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the label opens nothing, so a press can be abandoned by sliding off.
    if (!options_.showFullText || absorbing_ || !rect().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    event->accept();
    ZeltoDialog dialog(this);
    dialog.title = text_;
    dialog.marginHorizontal = options_.dialogMarginHorizontal;
    dialog.actionHeight = options_.dialogActionHeight;
    dialog.actionModels = std::vector<CustomButtonModel>{CustomButtonModel{QStringLiteral("确定"), 400}};
    dialog.showDetached();
    emit fullTextOpened();
}

void ZeltoLabel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // resetAbsorbing() does nothing while the label is invisible, so showing it has to queue the
    // check again.
    scheduleReset();
}

void ZeltoLabel::scheduleReset()
{
    // Several changes in one turn share a single check. The flag is cleared before the check runs,
    // so a later change can queue another.
    if (resetPending_)
        return;
    resetPending_ = true;
    // After the frame that shows this build: by then the label has its width.
    QTimer::singleShot(0, this, [this] {
        resetPending_ = false;
        resetAbsorbing();
    });
}

void ZeltoLabel::resetAbsorbing()
{
    if (!isVisible())
        return;
    absorbing_ = !isExpansion();
    setCursor(absorbing_ || !options_.showFullText ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

ZeltoPosLabel::ZeltoPosLabel(const QString& text, ZeltoPosLabelOptions options, QWidget* parent)
    : ZeltoLabel(text, labelOptions(options, parent), parent)
{
}

// Static because it runs before the base class is constructed. The two dialog sizes are converted
// once, here; a later setOptions() replaces them along with the rest.
ZeltoLabelOptions ZeltoPosLabel::labelOptions(const ZeltoPosLabelOptions& o, const QWidget* parent)
{
    ZeltoLabelOptions l;
    l.maxLines = o.maxLines;
    l.showFullText = o.showFullText;
    l.textAlign = o.textAlign;
    l.textStyle = o.textStyle;
    l.visible = o.visible;
    l.dialogMarginHorizontal = ScreenAdapter::w(600, parent);
    l.dialogActionHeight = ScreenAdapter::w(100, parent);
    return l;
}

} // namespace kit
