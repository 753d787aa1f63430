#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

namespace login {

// The white card the login dialogs share: the card gets a fixed width and a
// padded column whose first row is the centred heading. Width and spacing are
// design units (scaled here). Returns the column for the card's own rows.
QVBoxLayout* buildDialogCard(QWidget* card, int width, int spacing, const QString& heading);

// Paints the card's white rounded background; for the card's paintEvent.
void paintDialogCard(QWidget* card);

} // namespace login
