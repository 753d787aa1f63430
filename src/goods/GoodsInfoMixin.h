#pragma once

#include <QString>

class QWidget;

namespace goods {

// The goods header of the batch and serial-number binding dialogs: the
// picture, name and barcode of the line being bound, above the dialog's body.
// Mixed into a kit::BaseGoodsDialog: the header takes the dialog's insets.
class GoodsInfoMixin {
public:
    virtual ~GoodsInfoMixin() = default;

    // One row 144 units high: a 102-unit square picture (the placeholder for
    // an empty address), then the name and the barcode, each one line cut
    // with an ellipsis.
    QWidget* buildGoodsInfoWidget();
    // The header above `body`, the body taking the remaining height.
    QWidget* buildGoodsInfoContent(QWidget* body);

protected:
    virtual QString goodsName() const = 0;
    virtual QString goodsPicUrl() const = 0;
    virtual QString goodsBarcode() const = 0;
};

} // namespace goods
