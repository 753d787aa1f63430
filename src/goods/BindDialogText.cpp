/*
 * Gives the batch and serial-number dialogs a common text size, cell label and bar button, all
 * scaled through ScreenAdapter.
 */
#include "goods/BindDialogText.h"

#include "kit/theme/ZeltoScreenUtil.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace goods {

void useBindText(QWidget* widget, bool bold)
{
    QFont f = widget->font();
    // Qt refuses a pixel size of 0 or less, which a very small scale could round to.
    f.setPixelSize(std::max(1, qRound(kit::ScreenAdapter::sp(kBindTextUnits))));
    f.setBold(bold);
    widget->setFont(f);
}

QLabel* bindCellText(const QString& text, bool bold, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Keeps a name that contains markup characters from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    useBindText(label, bold);
    label->setText(text);
    label->setToolTip(text);
    // Replaces the minimum taken from the text, so the layout may make the label narrower than its
    // content; the tooltip still holds the full text.
    label->setMinimumWidth(1);
    return label;
}

QPushButton* bindButton(const QString& text, bool primary, const QString& objectName)
{
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    useBindText(button);
    button->setFixedSize(kit::ScreenAdapter::wi(196), kit::ScreenAdapter::hi(66));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(primary ? QStringLiteral("QPushButton { background: #2F6BFF; color: white; border: none; "
                                                   "border-radius: 6px; }")
                                  : QStringLiteral("QPushButton { background: white; color: #333333; "
                                                   "border: 1px solid #CDCDCD; border-radius: 6px; }"));
    return button;
}

} // namespace goods
