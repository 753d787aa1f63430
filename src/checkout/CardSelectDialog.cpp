/*
 * Lets the cashier pick a member's coupons for a bill, with the choosing rules held in a plain
 * class and the dialog drawing what those rules say. open() starts the request and shows the
 * dialog side by side; when the cards arrive, load() gives them to the rules and redraws the grid.
 * A search or a tap changes the rules first, prepare() derives the shown list again, and
 * rebuildGrid() replaces the card widgets. Widgets refer to shown entries by index, so the grid
 * must be redrawn whenever that list changes.
 */
#include "checkout/CardSelectDialog.h"

#include "core/Alive.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "member/VipModel.h"
#include "settings/SpTool.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "kit/widgets/TapArea.h"

namespace checkout {

using kit::ScreenAdapter;
using model::card::SsCardDto;

// ---- rules

// Until the cards arrive the chosen ones are those handed in, so a "确定"
// while loading keeps the bill's coupons.
CardSelect::CardSelect(Cards chosen) : handedIn_(std::move(chosen)), chosen_(handedIn_) {}

// The choice goes back to the handed-in cards, while the search text is kept, so a number typed
// during loading filters the new cards.
void CardSelect::loaded(Cards cards)
{
    all_ = std::move(cards);
    chosen_ = handedIn_;
    loaded_ = true;
    prepare();
}

void CardSelect::setSearch(const QString& text)
{
    search_ = text;
    prepare();
}

// Derives `shown_` afresh and must run after a change to the cards, the search or the choice. If
// the search leaves the first and third of three cards, `shown_` holds card indexes 0 and 2.
void CardSelect::prepare()
{
    shown_.clear();
    for (size_t i = 0; i < all_.size(); ++i) {
        const SsCardDto& card = all_[i];
        // A match on part of the number is enough, and a card without a number drops out as soon
        // as something is searched.
        if (!search_.isEmpty() && (!card.cardNo || !card.cardNo->contains(search_)))
            continue;
        // The id must be present because two empty optionals compare equal, which would let one
        // card without an id mark another as chosen.
        const bool selected = card.id && std::any_of(chosen_.begin(), chosen_.end(),
                                                     [&](const SsCardDto& c) { return c.id == card.id; });
        shown_.push_back(Shown{i, selected});
    }
}

void CardSelect::toggle(size_t index)
{
    if (index >= shown_.size())
        return;
    // `index` counts shown cards, so it goes through `shown_` to reach the card. The reference
    // points into `all_`, which stays untouched while `chosen_` is edited.
    const SsCardDto& card = all_[shown_[index].card];
    if (shown_[index].selected) {
        std::erase_if(chosen_, [&](const SsCardDto& c) { return c.id == card.id; });
    } else {
        // One coupon of each kind: a second one of a chosen kind is not taken.
        if (std::any_of(chosen_.begin(), chosen_.end(), [&](const SsCardDto& c) { return c.cardType == card.cardType; }))
            return;
        chosen_.push_back(card);
    }
    prepare();
}

// ---- the dialog

namespace {

// The red corner of a chosen card: the top-right half of its box.
class CardChosenCorner : public QWidget {
public:
    CardChosenCorner() { setFixedSize(ScreenAdapter::wi(40), ScreenAdapter::wi(40)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.moveTo(0, 0);
        path.lineTo(width(), 0);
        path.lineTo(width(), height());
        path.closeSubpath();
        p.fillPath(path, QColor("#FF4141"));
        p.setPen(Qt::white);
        // The tick's square lies inside the triangle: at 40 by 40 it spans x 20 to 40 and y 0 to
        // 20, meeting the diagonal only at its lower left corner.
        p.drawText(QRect(width() / 2, 0, width() / 2, height() / 2), Qt::AlignCenter, QStringLiteral("✓"));
    }
};

} // namespace

QString cardKindLabel(const std::optional<long long>& cardType)
{
    switch (cardType.value_or(0)) {
    case 2: return QStringLiteral("代金券");
    case 3: return QStringLiteral("折扣券");
    case 4: return QStringLiteral("礼品券");
    default: return QString();
    }
}

// An empty `load` is replaced by the back-end request. That default captures nothing and takes the
// member id by value, because a coroutine can outlive the call that started it and keeps its
// parameters in its own frame.
CardSelectDialog::CardSelectDialog(Cards chosen, QString vipId, Load load, QWidget* parent)
    : kit::BaseCommonDialog(parent)
    , rules_(std::move(chosen))
    , vipId_(std::move(vipId))
    , load_(load ? std::move(load)
                 : [](QObject* context, QString vipId) -> QCoro::Task<backend::Result<std::optional<Cards>>> {
                       QString otypeId;
                       if (const auto store = settings::SpTool::getStoreInfo())
                           otypeId = store->otypeId.value_or(QString());
                       auto asking = member::VipModel::getCardByVipId(context, CardSelect::couponKinds,
                                                                      std::move(otypeId), std::move(vipId));
                       co_return co_await std::move(asking);
                   })
{
    setObjectName(QStringLiteral("CardSelectDialog"));
}

QCoro::Task<std::optional<CardSelectDialog::Answer>> CardSelectDialog::open(const QWidget* context, Cards chosen,
                                                                          QString vipId, Load load)
{
    auto* dialog = new CardSelectDialog(std::move(chosen), std::move(vipId), std::move(load));
    // The slot is shared so that it can still be read if the dialog is gone once show() ends; it
    // stays empty unless confirm() ran.
    const auto result = dialog->result_;
    // Not awaited: a QCoro task runs on by itself when its Task object is dropped, so the dialog
    // appears without waiting for the cards.
    dialog->load();
    co_await dialog->show(context);
    co_return *result;
}

double CardSelectDialog::dialogWidth() const { return ScreenAdapter::w(1094); }
double CardSelectDialog::dialogHeight() const { return ScreenAdapter::h(870); }

QCoro::Task<void> CardSelectDialog::load()
{
    const core::Alive alive(this);
    auto loading = load_(this, vipId_);
    auto answer = co_await std::move(loading);
    if (!alive)
        co_return;
    // A failed request was reported by the request layer: no cards.
    Cards cards;
    // Both layers are tested: the request may have failed, or succeeded without a list. Either way
    // the rules receive an empty list and count as loaded.
    if (answer && answer.value())
        cards = std::move(*answer.value());
    rules_.loaded(std::move(cards));
    rebuildGrid();
}

void CardSelectDialog::showEvent(QShowEvent* event)
{
    kit::BaseCommonDialog::showEvent(event);
    // A scanned coupon code goes straight into the search.
    QTimer::singleShot(0, this, [this] {
        if (search_)
            search_->setFocus(Qt::OtherFocusReason);
    });
}

QWidget* CardSelectDialog::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ScreenAdapter::wi(20), ScreenAdapter::hi(10), ScreenAdapter::wi(20), ScreenAdapter::hi(16));
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("cardSearch"));
    kit::declareCodes(search_, kit::ScannedCode::typed);
    search_->setPlaceholderText(QStringLiteral("扫描或输入优惠券码"));
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        rules_.setSearch(text);
        rebuildGrid();
    });
    column->addWidget(search_);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* box = new QWidget;
    grid_ = new QGridLayout(box);
    grid_->setAlignment(Qt::AlignTop);
    scroll->setWidget(box);
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("cardCancel"));
    cancel->setStyleSheet(QStringLiteral("QPushButton{background:white;color:#333333;border:1px solid #CCCCCC;border-radius:4px;padding:8px 40px;}"));
    connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(); });
    auto* ok = new QPushButton(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("cardConfirm"));
    ok->setStyleSheet(QStringLiteral("QPushButton{background:#2869FD;color:white;border:none;border-radius:4px;padding:8px 40px;}"));
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Cards that arrived before the grid existed were only stored in the rules, as rebuildGrid()
    // returns early without a grid; this draws them.
    rebuildGrid();
    return content;
}

QList<QWidget*> CardSelectDialog::cardWidgets() const
{
    QList<QWidget*> out;
    if (!grid_)
        return out;
    for (int i = 0; i < grid_->count(); ++i)
        if (QWidget* w = grid_->itemAt(i)->widget(); w && !w->isHidden())
            out << w;
    return out;
}

void CardSelectDialog::rebuildGrid()
{
    if (!grid_)
        return;
    // takeAt() hands over the layout item but leaves its widget alive, so each is freed on its
    // own. Hiding comes first because deleteLater() would leave the old card on screen until the
    // event loop runs.
    while (QLayoutItem* item = grid_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Two a row: shown index 3 lands in row 1, column 1.
    for (size_t i = 0; i < rules_.shown().size(); ++i)
        grid_->addWidget(buildCard(i), int(i / 2), int(i % 2));
}

QWidget* CardSelectDialog::buildCard(size_t shownIndex)
{
    const auto& shown = rules_.shown()[shownIndex];
    const SsCardDto& card = rules_.allCards()[shown.card];
    auto* item = new kit::TapArea([this, shownIndex] { cardTapped(shownIndex); });
    item->setObjectName(QStringLiteral("couponCard"));
    item->setProperty("selected", shown.selected);
    item->setFixedHeight(ScreenAdapter::hi(160));
    item->setAttribute(Qt::WA_StyledBackground);
    item->setStyleSheet(shown.selected ? QStringLiteral("background: #FFF6F6; border: 1px solid #FF4141;")
                                       : QStringLiteral("background: #F7F7F7; border: 1px solid #EEEEEE;"));
    auto* column = new QVBoxLayout(item);
    const QStringList texts{cardKindLabel(card.cardType), card.fullname.value_or(QString()), card.cardLimit(),
                            QStringLiteral("券号:") + card.cardNo.value_or(QString()),
                            QStringLiteral("有效期至:") + card.expiryDay.value_or(QString())};
    for (const QString& text : texts) {
        auto* label = new QLabel(text);
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
        column->addWidget(label);
    }
    if (shown.selected) {
        auto* corner = new CardChosenCorner;
        corner->setParent(item);
        corner->setObjectName(QStringLiteral("couponChosenCorner"));
        // The card has no laid-out width yet, so the corner is placed on a later event loop pass:
        // 40 wide on a 500 wide card, it goes to x 460.
        QTimer::singleShot(0, corner, [corner, item] { corner->move(item->width() - corner->width(), 0); });
    }
    return item;
}

void CardSelectDialog::cardTapped(size_t shownIndex)
{
    // A toggle changes marks, not the order or length of the shown list, so the indexes held by
    // the cards still on screen stay right until the redraw.
    rules_.toggle(shownIndex);
    // After the tap that changed it: the tapped card goes.
    QTimer::singleShot(0, this, [this] { rebuildGrid(); });
}

// The answer has to be in place before closeDialog(), since open() reads it once show() ends.
// `listed` counts all loaded cards, whatever the search hides.
void CardSelectDialog::confirm()
{
    *result_ = Answer{rules_.chosen(), static_cast<long long>(rules_.allCards().size())};
    closeDialog(true);
}

} // namespace checkout
