#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace goods {

// The type of the batch and serial-number dialogs: rows in the till's list
// text (22 font units, the size of the list titles above them) and buttons
// of the kit's dialog size, 196 by 66 units.
inline constexpr double kBindTextUnits = 22;

// A widget's font at the list text size, bold where the row's text is.
void useBindText(QWidget* widget, bool bold = false);
// A one-line cell text of a row, cut with an ellipsis when it does not fit.
QLabel* bindCellText(const QString& text, bool bold, QWidget* parent = nullptr);
// "确定" (primary: white on blue) or another button of the dialog's bar.
QPushButton* bindButton(const QString& text, bool primary, const QString& objectName);

} // namespace goods
