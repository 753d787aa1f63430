#include "kit/widgets/ZeltoEmptyContainer.h"

#include "kit/theme/ZeltoScreenUtil.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kit {

QString toString(EmptyGravity) { return QStringLiteral("EmptyGravity.CENTER"); }

ZeltoEmptyContainer::ZeltoEmptyContainer(QWidget* picture, const QString& text, std::optional<TextStyle> textStyle,
                                         std::optional<QMargins> centerGravityPadding, QWidget* parent)
    : QWidget(parent), dark_(WidgetUtil::isDarkMode())
{
    const KitDefaults& d = ZeltoScreenUtil::defaults(parent);
    auto* column = new QVBoxLayout(this);
    const int pad = qRound(d.emptyPadding);
    column->setContentsMargins(centerGravityPadding.value_or(QMargins(pad, pad, pad, pad)));
    column->setSpacing(0);
    column->addStretch(1);
    if (picture) {
        picture->setParent(this);
        column->addWidget(picture, 0, Qt::AlignHCenter);
    }
    if (!text.isEmpty()) {
        column->addSpacing(qRound(d.emptySpacing));
        label_ = new QLabel(text, this);
        label_->setAlignment(Qt::AlignCenter);
        label_->setWordWrap(true);
        if (textStyle) {
            label_->setFont(textStyle->font(label_->font()));
            if (textStyle->color) {
                QPalette p = label_->palette();
                p.setColor(QPalette::WindowText, *textStyle->color);
                label_->setPalette(p);
            }
        }
        // The whole width, its lines centred: a wrapped text given only the
        // width it would like gets the height of fewer lines than a narrow
        // box breaks it into, and its last line is cut off.
        column->addWidget(label_);
    }
    column->addStretch(1);
}

void ZeltoEmptyContainer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), dark_ ? QColor::fromRgba(0xFF9E9E9Eu) : QColor(Qt::white));
}

} // namespace kit
