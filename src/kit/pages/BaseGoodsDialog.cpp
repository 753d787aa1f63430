/*
 * Gives the shared dialog box its own title row and outline by overriding buildTitle and
 * paintEvent, while the base still decides when they run. buildTitle reads titleDivider once, when
 * the base builds the box, so a subclass must set it before the first show.
 */
#include "kit/pages/BaseGoodsDialog.h"

#include "kit/theme/ZeltoScreenUtil.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <functional>


namespace kit {

BaseGoodsDialog::BaseGoodsDialog(QWidget* parent) : BaseCommonDialog(parent)
{
    // Lists and fields inside show on the box's white.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

QMargins BaseGoodsDialog::dialogPadding() const { return QMargins(ScreenAdapter::wi(20), 0, ScreenAdapter::wi(28), 0); }

QWidget* BaseGoodsDialog::buildTitle()
{
    auto* area = new QWidget;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QWidget(area);
    row->setFixedHeight(ScreenAdapter::hi(72));
    auto* rl = new QHBoxLayout(row);
    // The left inset stays 20 pixels on every screen, unlike the scaled row height and text.
    rl->setContentsMargins(20, 0, 0, 0);
    auto* text = new QLabel(title(), row);
    text->setObjectName(QStringLiteral("dialogTitle"));
    QFont f = text->font();
    f.setPixelSize(std::max(1, qRound(ScreenAdapter::sp(26))));
    f.setWeight(QFont::Bold);
    text->setFont(f);
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(0xFF333333u));
    text->setPalette(pal);
    rl->addWidget(text);
    rl->addStretch(1);
    rl->addWidget(buildCloseBox(80, ScreenAdapter::w(25)));
    column->addWidget(row);
    // The layout makes the title area the divider's parent, so the area deletes it with itself.
    if (titleDivider)
        column->addWidget(titleDivider);
    return area;
}

void BaseGoodsDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The radius is a fixed 6 pixels, where the base dialog scales its 10 with the screen.
    path.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(path, Qt::white);
}

} // namespace kit
