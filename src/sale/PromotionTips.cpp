/*
 * Builds a column of promotion hints as plain Qt widgets. The public builder adds one fixed-height
 * row per hint, holding a tag, the hint text and, where the hint offers it, a link that opens the
 * gift dialog. Nothing is kept between calls and sizes are scaled at build time, so a changed list
 * or scale needs a new block.
 */
#include "sale/PromotionTips.h"

#include "goods/PromotionGiftDialogs.h"
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sale {

namespace {

const QColor kHintOrange(QStringLiteral("#FF6501"));

QFont hintFont(bool underline = false)
{
    // Qt takes only pixel sizes above 0, so a scale that truncates sp(20) to 0 is lifted to 1.
    QFont f;
    f.setPixelSize(qMax(1, int(kit::ScreenAdapter::sp(20))));
    f.setUnderline(underline);
    return f;
}

QWidget* hintRow(const model::PromotionHints& hint)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("promotionHint"));
    row->setFixedHeight(int(kit::ScreenAdapter::h(PromotionTipsMixin::rowHeight)));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, int(kit::ScreenAdapter::h(2)), 0, int(kit::ScreenAdapter::h(2)));
    layout->setSpacing(int(kit::ScreenAdapter::w(6)));

    auto* tag = new QLabel(hint.typeName);
    tag->setObjectName(QStringLiteral("promotionHintTag"));
    tag->setFont(hintFont());
    tag->setStyleSheet(QStringLiteral("color: white; background: %1; padding: 0 4px;").arg(kHintOrange.name()));
    layout->addWidget(tag);

    kit::ZeltoPosLabelOptions o;
    o.textStyle = kit::TextStyle{kHintOrange, kit::ScreenAdapter::sp(20), {}, {}, {}};
    auto* text = new kit::ZeltoPosLabel(hint.hints, o);
    text->setObjectName(QStringLiteral("promotionHintText"));
    layout->addWidget(text, 1);

    if (hint.showDetail) {
        // The id is copied because the tap can come after the caller's hint is gone. The row can
        // be captured as a plain pointer, since the layout makes it the link's parent and it
        // outlives the link.
        const QString id = hint.promotionId;
        auto* link = new kit::TapArea([row, id] { goods::PromotionGiftCheckDialog::open(row, id); });
        link->setObjectName(QStringLiteral("promotionHintDetail"));
        auto* linkLayout = new QHBoxLayout(link);
        linkLayout->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(PromotionTipsMixin::detailLink);
        label->setFont(hintFont(true));
        label->setStyleSheet(QStringLiteral("color: #666666;"));
        linkLayout->addWidget(label);
        layout->addWidget(link);
    }
    return row;
}

} // namespace

QWidget* PromotionTipsMixin::buildPromotionHints(const std::vector<model::PromotionHints>& hints, double leftInset,
                                                 QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("promotionHints"));
    auto* column = new QVBoxLayout(block);
    column->setSpacing(0);
    if (hints.empty()) {
        // Qt layouts start with margins taken from the style; clearing them and fixing the height
        // at 0 keeps an empty block from taking room.
        column->setContentsMargins(0, 0, 0, 0);
        block->setFixedHeight(0);
        return block;
    }
    const int inset = int(kit::ScreenAdapter::w(12));
    column->setContentsMargins(int(kit::ScreenAdapter::w(leftInset)), inset, inset, 0);
    for (const auto& hint : hints)
        column->addWidget(hintRow(hint));
    return block;
}

} // namespace sale
