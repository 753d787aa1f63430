#include "kit/widgets/ZeltoExpandedWidget.h"

#include "kit/theme/ZeltoScreenUtil.h"

#include <QMouseEvent>
#include <QPainter>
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
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        if (owner_->expanded())
            p.rotate(180);
        const double s = std::max(6.0, iconSize_);
        p.setPen(QPen(QColor("#999999"), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(-s / 2, -s / 4), QPointF(0, s / 4), QPointF(s / 2, -s / 4)}));
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (rect().contains(e->position().toPoint()))
            owner_->toggle();
    }

private:
    ZeltoExpandedWidget* owner_;
    double iconSize_;
};

} // namespace

ZeltoExpandedWidget::ZeltoExpandedWidget(std::vector<QWidget*> children, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (children.empty())
        return;
    body_ = new QWidget(this);
    auto* inner = new QVBoxLayout(body_);
    inner->setContentsMargins(0, 0, 0, 0);
    for (QWidget* c : children)
        inner->addWidget(c);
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
