/*
 * Builds a scrolling strip of coupon tickets once, in the constructor, from the cards it is given.
 * A click on a ticket's button only calls back with the position the card had then; the strip
 * itself does not change, so the owner needs a new view after removing a coupon. limitTexts and
 * removeButtons find their widgets by object name, and so depend on the names the constructor
 * sets.
 */
#include "goods/SaleCouponView.h"

#include "kit/theme/ZeltoScreenUtil.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace goods {

using kit::ScreenAdapter;

SaleCouponView::SaleCouponView(const std::vector<model::card::SsCardDto>& cards, std::function<void(size_t)> onRemove,
                               QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("saleCouponView"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ScreenAdapter::wi(1));
    auto remove = std::make_shared<std::function<void(size_t)>>(std::move(onRemove));
    for (size_t i = 0; i < cards.size(); ++i) {
        auto* ticket = new QWidget;
        ticket->setObjectName(QStringLiteral("couponTicket"));
        ticket->setFixedHeight(ScreenAdapter::hi(60));
        ticket->setAttribute(Qt::WA_StyledBackground);
        ticket->setStyleSheet(QStringLiteral("background: #FFF1F1; border: 1px dashed #FF4141; border-radius: 4px;"));
        auto* inner = new QHBoxLayout(ticket);
        inner->setContentsMargins(ScreenAdapter::wi(10), 0, ScreenAdapter::wi(4), 0);
        auto* text = new QLabel(cards[i].cardLimit());
        text->setObjectName(QStringLiteral("couponLimit"));
        text->setTextFormat(Qt::PlainText);
        text->setToolTip(text->text());
        // The ticket's style has no selector and so applies to its children too; without "border:
        // none" the label would get the dashed frame.
        text->setStyleSheet(QStringLiteral("color: #FF4141; border: none;"));
        inner->addWidget(text, 1);
        auto* button = new QPushButton(QStringLiteral("✕"));
        button->setObjectName(QStringLiteral("couponRemove"));
        button->setFixedSize(ScreenAdapter::wi(24), ScreenAdapter::wi(24));
        button->setStyleSheet(QStringLiteral("QPushButton{background:white;color:#FF4141;border-radius:12px;border:none;}"));
        connect(button, &QPushButton::clicked, this, [remove, i] {
            // Calling an empty std::function would throw, so a view without a callback ignores the
            // click.
            if (*remove)
                (*remove)(i);
        });
        inner->addWidget(button, 0, Qt::AlignTop);
        row->addWidget(ticket);
    }
    // Takes up the spare width, so a few tickets stay at the left.
    row->addStretch(1);
    // The strip has its layout before it is handed over, as QScrollArea requires.
    scroll->setWidget(strip);
    outer->addWidget(scroll);
}

QStringList SaleCouponView::limitTexts() const
{
    QStringList out;
    for (auto* label : findChildren<QLabel*>(QStringLiteral("couponLimit")))
        out << label->text();
    return out;
}

QList<QWidget*> SaleCouponView::removeButtons() const
{
    // The index in this list equals the position passed to the callback.
    QList<QWidget*> out;
    for (auto* b : findChildren<QPushButton*>(QStringLiteral("couponRemove")))
        out << b;
    return out;
}

} // namespace goods
