/*
 * Shows or hides a column of widgets when the strip below it is tapped. The constructor puts the
 * children in a hidden body above the strip; a release on the strip calls the owner's toggle,
 * which flips the open state, shows or hides the body and repaints the strip. The state lives in
 * the owner alone, and the strip reads it while painting to choose the chevron's direction.
 */
#include "kit/widgets/ZeltoExpandedWidget.h"

#include "kit/icons/IconFont.h"
#include "kit/theme/ZeltoScreenUtil.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <cmath>

namespace kit {

namespace {

// The white toggle strip with its chevron, turned half a turn while open.
class ToggleStrip : public QWidget {
public:
    ToggleStrip(ZeltoExpandedWidget* owner) : QWidget(owner), owner_(owner)
    {
        const auto& su = ZeltoScreenUtil::instance(owner);
        setFixedHeight(int(std::lround(su.setWidth(86))));
        iconSize_ = su.setWidth(16);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The kit's "xianshigengduo" in its own colours, centred, turned about
        // its own centre while open.
        const ZeltoIconNames name = ZeltoIconNames::xianshigengduo;
        const icons::IconDrawing& drawing = icons::packageIcons()[std::size_t(name)];
        QSvgRenderer renderer(ZeltoIconFont::svgText(name).toUtf8());
        const QRect box = ZeltoExpandedWidget::chevronRect(size(), iconSize_);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(box.topLeft());
        if (owner_->expanded()) {
            // The origin moves to the icon's centre for the turn and back afterwards; a turn about
            // the corner would throw the icon outside its box.
            p.translate(box.width() / 2.0, box.height() / 2.0);
            p.rotate(180);
            p.translate(-box.width() / 2.0, -box.height() / 2.0);
        }
        renderer.render(&p, iconDrawRect(drawing, QRectF(0, 0, box.width(), box.height())));
    }
    // Accepting the press makes this widget receive the matching release; QWidget's default
    // ignores it and passes it to the parent.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A finger or mouse that slid off the strip before letting go does not toggle.
        if (rect().contains(e->position().toPoint()))
            owner_->toggle();
    }

private:
    ZeltoExpandedWidget* owner_;
    double iconSize_;
};

} // namespace

QRect ZeltoExpandedWidget::chevronRect(QSize strip, double iconSize)
{
    const int side = std::max(1, int(std::lround(iconSize)));
    // A strip of 375 x 43 with an icon of 8 gives x 183 and y 17, the halves cut to whole pixels.
    return QRect((strip.width() - side) / 2, (strip.height() - side) / 2, side, side);
}

ZeltoExpandedWidget::ZeltoExpandedWidget(std::vector<QWidget*> children, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Body and strip stay null here, which toggle checks for.
    if (children.empty())
        return;
    body_ = new QWidget(this);
    auto* inner = new QVBoxLayout(body_);
    inner->setContentsMargins(0, 0, 0, 0);
    for (QWidget* c : children)
        inner->addWidget(c);
    // Hidden explicitly, so showing the parent does not show the body with it.
    body_->hide();
    column->addWidget(body_);
    strip_ = new ToggleStrip(this);
    column->addWidget(strip_);
}

void ZeltoExpandedWidget::toggle()
{
    if (!body_)
        return;
    expanded_ = !expanded_;
    body_->setVisible(expanded_);
    strip_->update();
}

} // namespace kit
