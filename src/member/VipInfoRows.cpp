/*
 * Builds the widgets of an information row: a title in a fixed column, its content, divider lines
 * and tag chips. buildStringRow makes the content label and passes it to buildRow, which makes the
 * title itself and lays both out. The title's markup and the chip's colour and text come from
 * VipInfoRowRules, and sizes are scaled by ScreenAdapter as a widget is made. Widgets come back
 * without a parent, so the caller has to place them in a layout or give them one.
 */
#include "member/VipInfoRows.h"

#include "kit/dialogs/ZeltoLabel.h"
#include "kit/icons/IconFont.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace member {

namespace {

QWidget* oneLineLabel(const QString& text, const kit::TextStyle& style, Qt::Alignment align)
{
    kit::ZeltoPosLabelOptions o;
    o.maxLines = 1;
    o.textAlign = align;
    o.textStyle = style;
    return new kit::ZeltoPosLabel(text, o);
}

} // namespace

// The colour is worked out from tag_, not from the moved-from parameter, which relies on tag_
// being declared before colour_ in the class.
VipTagChip::VipTagChip(VipTag tag, std::function<void(const VipTag&)> onDelete, QWidget* parent)
    : QWidget(parent)
    , tag_(std::move(tag))
    , colour_(VipInfoRowRules::tagColour(tag_))
{
    setObjectName(QStringLiteral("vipTagChip"));
    setFixedHeight(kit::ScreenAdapter::hi(VipInfoRowRules::chipHeight));
    setMaximumWidth(kit::ScreenAdapter::wi(VipInfoRowRules::chipMaxWidth));
    auto* row = new QHBoxLayout(this);
    // With a delete area the right margin is 0, since that area brings its own padding around the
    // cross.
    row->setContentsMargins(kit::ScreenAdapter::wi(12), 0, onDelete ? 0 : kit::ScreenAdapter::wi(12), 0);
    row->setSpacing(0);

    kit::TextStyle style;
    style.color = QColor(Qt::white);
    style.fontSize = kit::ScreenAdapter::sp(28);
    kit::ZeltoPosLabelOptions o;
    o.maxLines = 1;
    o.showFullText = false;
    o.textStyle = style;
    text_ = new kit::ZeltoPosLabel(VipInfoRowRules::tagText(tag_), o, this);
    text_->setObjectName(QStringLiteral("tagText"));
    // An ignored width hint and a minimum of 0 let the layout squeeze the name below its natural
    // width; otherwise a long name would claim the space the cross needs.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text_->setMinimumWidth(0);
    row->addWidget(text_, 1, Qt::AlignVCenter);

    if (onDelete) {
        const double icon = kit::ScreenAdapter::sp(25);
        const int reach = kit::ScreenAdapter::wi(14);
        // The callback is copied into the tap handler and so outlives this constructor; it is
        // handed the chip's own tag.
        delete_ = new kit::TapArea([this, onDelete] { onDelete(tag_); }, this);
        delete_->setObjectName(QStringLiteral("tagDelete"));
        auto* pad = new QHBoxLayout(delete_);
        pad->setContentsMargins(reach, reach, reach, reach);
        auto* cross = new kit::IconFont(kit::IconNames::close, icon,
                                        QColor::fromRgba(VipInfoRowRules::tagCrossColour).name(), delete_);
        // The cross lets mouse events through, so a tap on the icon reaches the tap area beneath
        // it.
        cross->setAttribute(Qt::WA_TransparentForMouseEvents);
        pad->addWidget(cross);
        row->addWidget(delete_, 0, Qt::AlignVCenter);
    }
    // The name gives way first, so the cross stays visible.
    const int textWidth = text_->sizeHint().width() + row->contentsMargins().left() + row->contentsMargins().right() +
                          (delete_ ? delete_->sizeHint().width() : 0);
    // The width is summed by hand because a layout counts an ignored width as 0. If the sum is 300
    // pixels and the maximum 250, the chip gets 250 and the name loses 50.
    resize(std::min(textWidth, maximumWidth()), height());
}

// Only the rounded path is filled, so what lies behind the chip shows at its corners.
void VipTagChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const double r = kit::ScreenAdapter::w(6, this);
    path.addRoundedRect(QRectF(rect()), r, r);
    p.fillPath(path, colour_);
}

// Font sizes are scaled once, here. The builders read these styles at each call, so a host that
// changes them affects only rows built later.
VipInfoRowMixin::VipInfoRowMixin()
{
    labelStyle.color = QColor(0x66, 0x66, 0x66);
    labelStyle.fontSize = kit::ScreenAdapter::sp(30);
    contentStyle.color = QColor(0x33, 0x33, 0x33);
    contentStyle.fontSize = kit::ScreenAdapter::sp(30);
}

// The palette colours the title, while the star stays red because its span names its own colour.
QWidget* VipInfoRowMixin::buildTitle(const QString& title, bool required) const
{
    auto* label = new QLabel(VipInfoRowRules::titleRichText(title, required));
    label->setObjectName(QStringLiteral("rowTitle"));
    label->setTextFormat(Qt::RichText);
    label->setFont(labelStyle.font(label->font()));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, labelStyle.color.value_or(QColor(0x66, 0x66, 0x66)));
    label->setPalette(p);
    return label;
}

// The layout makes the row the parent of the title and the content, so both are deleted with it.
// The fixed title width lines up the contents of rows stacked under each other.
QWidget* VipInfoRowMixin::buildRow(QWidget* content, const QString& title, bool required) const
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("vipInfoRow"));
    row->setFixedHeight(kit::ScreenAdapter::hi(VipInfoRowRules::rowHeight));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* t = buildTitle(title, required);
    t->setFixedWidth(kit::ScreenAdapter::wi(VipInfoRowRules::titleWidth));
    layout->addWidget(t, 0, Qt::AlignVCenter);
    layout->addWidget(content, 1, Qt::AlignVCenter);
    return row;
}

QWidget* VipInfoRowMixin::buildStringContent(const QString& text, Qt::Alignment textAlign) const
{
    QWidget* label = oneLineLabel(text, contentStyle, textAlign);
    label->setObjectName(QStringLiteral("rowContent"));
    return label;
}

QWidget* VipInfoRowMixin::buildStringRow(const QString& title, const QString& text, Qt::Alignment textAlign) const
{
    return buildRow(buildStringContent(text, textAlign), title);
}

QWidget* VipInfoRowMixin::buildDivider(bool horizontal)
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("vipInfoDivider"));
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background:#EEEEEE;"));
    // At a small screen scale the thickness could come out as 0 and the line would vanish, so it
    // is at least one pixel.
    if (horizontal)
        line->setFixedHeight(std::max(1, kit::ScreenAdapter::hi(2)));
    else
        line->setFixedWidth(std::max(1, kit::ScreenAdapter::wi(1)));
    return line;
}

QWidget* VipInfoRowMixin::buildTagItem(const VipTag& tag, std::function<void(const VipTag&)> onDelete)
{
    return new VipTagChip(tag, std::move(onDelete));
}

} // namespace member
