/*
 * Sets up the frame of a login dialog, with its width, padding and heading row, and paints the
 * white rounded background behind it, scaling the design units to the screen.
 */
#include "login/DialogCard.h"

#include "kit/theme/ZeltoScreenUtil.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace login {

using kit::ScreenAdapter;

QVBoxLayout* buildDialogCard(QWidget* card, int width, int spacing, const QString& heading)
{
    card->setFixedWidth(ScreenAdapter::wi(width));
    auto* col = new QVBoxLayout(card);
    const int pad = ScreenAdapter::wi(40);
    col->setContentsMargins(pad, pad, pad, pad);
    col->setSpacing(ScreenAdapter::wi(spacing));

    auto* title = new QLabel(heading, card);
    QFont tf = title->font();
    tf.setPixelSize(ScreenAdapter::wi(36));
    tf.setWeight(QFont::Medium);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    return col;
}

void paintDialogCard(QWidget* card)
{
    QPainter p(card);
    p.setRenderHint(QPainter::Antialiasing);
    // Without a pen the shape has no outline, and the corners outside the curve stay unpainted.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(card->rect(), ScreenAdapter::w(16), ScreenAdapter::w(16));
}

} // namespace login
