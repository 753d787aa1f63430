/*
 * Builds the goods header of a dialog and, if wanted, stacks it above a body given by the caller.
 * The name, picture address and barcode are fetched from the virtual getters while the row is
 * built, so later changes show only in a newly built header. No widget is remembered here: both
 * methods return a parentless widget that the caller has to place.
 */
#include "goods/GoodsInfoMixin.h"

#include "kit/dialogs/ZeltoLabel.h"
#include "kit/images/ZeltoImage.h"
#include "kit/pages/BaseGoodsDialog.h"
#include "kit/theme/ZeltoScreenUtil.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace goods {

QWidget* GoodsInfoMixin::buildGoodsInfoWidget()
{
    const auto& su = kit::ZeltoScreenUtil::instance();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("goodsInfo"));
    row->setFixedHeight(int(144 * su.scaleHeight()));
    auto* layout = new QHBoxLayout(row);
    QMargins insets(20, 0, 28, 0);
    // A cast across to the other base class of the same object; it yields null when the mixin is
    // used outside a BaseGoodsDialog, and the insets above then stay. Only left and right are
    // used, since the row centres its content vertically.
    if (const auto* dialog = dynamic_cast<const kit::BaseGoodsDialog*>(this))
        insets = dialog->dialogPadding();
    layout->setContentsMargins(insets.left(), 0, insets.right(), 0);
    layout->setSpacing(int(su.setWidth(16)));
    // Both sides come from the width scale, so the picture stays square when the screen scales
    // width and height differently.
    const double side = su.setWidth(102);
    auto* picture = new kit::ZeltoImage(QVariant(goodsPicUrl()), side, side, kit::BoxFit::cover, row);
    picture->setObjectName(QStringLiteral("goodsPicture"));
    picture->setFixedSize(int(side), int(side));
    layout->addWidget(picture, 0, Qt::AlignVCenter);

    auto* texts = new QWidget(row);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(28 * su.scaleHeight()));
    kit::ZeltoLabelOptions nameOptions;
    nameOptions.showFullText = false;
    nameOptions.textStyle = kit::TextStyle{QColor("#333333"), su.setSp(24), 700, {}, {}};
    auto* name = new kit::ZeltoLabel(goodsName(), nameOptions, texts);
    name->setObjectName(QStringLiteral("goodsName"));
    // Copied from the name's options so that the barcode is cut to one line too; only the style is
    // replaced.
    kit::ZeltoLabelOptions barcodeOptions = nameOptions;
    barcodeOptions.textStyle = kit::TextStyle{QColor("#999999"), su.setSp(28), 700, {}, {}};
    auto* barcode = new kit::ZeltoLabel(goodsBarcode(), barcodeOptions, texts);
    barcode->setObjectName(QStringLiteral("goodsBarcode"));
    // Equal stretches above and below keep the two texts centred as a pair.
    column->addStretch(1);
    column->addWidget(name);
    column->addWidget(barcode);
    column->addStretch(1);
    // The texts give way to the picture: they shrink and cut, never push it out.
    texts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(texts, 1);
    return row;
}

QWidget* GoodsInfoMixin::buildGoodsInfoContent(QWidget* body)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildGoodsInfoWidget());
    // Adding the body to the layout makes it a child of the column, which from then on deletes it.
    layout->addWidget(body, 1);
    return column;
}

} // namespace goods
