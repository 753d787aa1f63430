#pragma once

#include "kit/pages/BaseCommonDialog.h"

#include <QMargins>

namespace kit {

// The base of the centred goods dialogs: a white box with a 72-unit title row
// (bold title at the left, close area 80 pixels wide at the right), the
// divider the subclass sets in its constructor, and the content below.
class BaseGoodsDialog : public BaseCommonDialog {
    Q_OBJECT
public:
    explicit BaseGoodsDialog(QWidget* parent = nullptr);

    // Inner margins of 20 units left and 28 right, scaled with the screen width.
    QMargins dialogPadding() const;

protected:
    QWidget* buildTitle() override;
    void paintEvent(QPaintEvent* event) override;
    // Subclasses set it in their constructor; none draws no line.
    QWidget* titleDivider = nullptr;
};

} // namespace kit
