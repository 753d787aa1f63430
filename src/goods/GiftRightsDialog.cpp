/*
 * Shows the coupons given as gifts as a two-column grid of cards, and lets the user look at one or
 * remove it. The rules class joins each gift to its card template and makes the texts; the dialog
 * builds the cards from them. A tap loads the template afresh and pops up its details, while a
 * long press switches the delete buttons on or off. Deleting asks first, then drops the gift,
 * rebuilds the grid and reports the index. Cards carry the gift's index, so the grid must be
 * rebuilt whenever the gift list changes.
 */
#include "goods/GiftRightsDialog.h"

#include "core/Alive.h"
#include "core/Decimal.h"
#include "core/NumberText.h"
#include "kit/dialogs/ZeltoPopWindow.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "member/VipModel.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace goods {

using kit::ScreenAdapter;
using member::CardCouponCardTemplate;

// ---- rules

GiftRights::GiftRights(std::vector<model::CouponGift> gifts, const std::vector<CardCouponCardTemplate>& templates)
    : gifts_(std::move(gifts))
{
    // Templates without an id cannot be matched to a gift and are left out. Of several with the
    // same id the first one counts.
    for (const auto& t : templates) {
        if (!t.id)
            continue;
        const bool known = std::any_of(templates_.begin(), templates_.end(), [&](const auto& e) { return e.first == *t.id; });
        if (!known)
            templates_.emplace_back(*t.id, t);
    }
}

// Matches the gift's pid against the template ids. With no match it returns a default template
// rather than failing, so the card is still built, only with less to tell.
CardCouponCardTemplate GiftRights::templateOf(const model::CouponGift& gift) const
{
    for (const auto& [id, t] : templates_)
        if (id == gift.pid)
            return t;
    return {};
}

// A missing type is read as 0 and ends, like an unknown one, in the empty label. kindColor() knows
// the same three types; a type added here needs a colour there, or buildCard() leaves its label
// unstyled.
QString GiftRights::kindLabel(std::optional<long long> cardType)
{
    switch (cardType.value_or(0)) {
    case 2: return QStringLiteral("代金券");
    case 3: return QStringLiteral("折扣券");
    case 4: return QStringLiteral("礼品券");
    default: return QString();
    }
}

QString GiftRights::kindColor(std::optional<long long> cardType)
{
    switch (cardType.value_or(0)) {
    case 2: return QStringLiteral("#E96A6A");
    case 3: return QStringLiteral("#E1B278");
    case 4: return QStringLiteral("#54D5C1");
    default: return QString();
    }
}

QString GiftRights::expiryText(const CardCouponCardTemplate& t)
{
    const QString value = t.validValue.value_or(QString());
    // The same validValue is read in two ways: as a number of days counted from receipt, or as the
    // fixed expiry itself. A value of 30 in the first case gives "领券后【30】天".
    if (t.validForDaysAfterReceipt())
        return QStringLiteral("领券后【") + value + QStringLiteral("】天");
    return QStringLiteral("固定到期:") + value;
}

QString GiftRights::storesText(const CardCouponCardTemplate& t)
{
    if (t.forAllStores())
        return QStringLiteral("全部门店");
    return t.ofullNames.value_or(QString());
}

// Describes the first detail of the first right; further ones are not looked at. It returns an
// empty text when there is no right or the type is unknown.
QString GiftRights::limitText(const CardCouponCardTemplate& t)
{
    if (!t.memberEquityValues || t.memberEquityValues->empty())
        return QString();
    const auto& details = t.memberEquityValues->front().detailList;
    const bool hasDetail = details && !details->empty();
    // Missing amounts count as 0, so a detail without a condition still gives a sentence.
    const auto asDouble = [](const std::optional<core::Decimal>& v) { return v ? v->toDouble() : 0.0; };
    const double condition = hasDetail ? asDouble(details->front().valueCondition) : 0.0;
    const double detail = hasDetail ? asDouble(details->front().valueDetail) : 0.0;
    const auto printed = [](double d) { return core::NumberText::qOfDouble(d); };
    switch (t.cardType.value_or(0)) {
    case 2:
        // Without a detail there is no threshold or reduction to name, so the text stays empty.
        // Type 4 below differs: it still gives its sentence, with a count of zero.
        if (!hasDetail)
            return QString();
        return QStringLiteral("满") + printed(condition) + QStringLiteral("元减") + printed(detail) + QStringLiteral("元");
    case 3: {
        if (!hasDetail)
            return QString();
        // The rate is stored as a fraction but spoken of in tenths: 0.85 becomes 8.5 and reads
        // "打8.5折". The multiplication is done in Decimal, which avoids the stray digits a binary
        // product can bring.
        const core::Decimal tenfold = core::Decimal::parseOr0(core::NumberText::ofDouble(detail)) * core::Decimal(10);
        return QStringLiteral("满") + printed(condition) + QStringLiteral("元打") + tenfold.toQString() + QStringLiteral("折");
    }
    case 4:
        return QStringLiteral("可提货") + printed(detail) + QStringLiteral("件");
    default:
        return QString();
    }
}

GiftRights::CardTexts GiftRights::textsOf(size_t index) const
{
    // at() throws std::out_of_range for a bad index, unlike remove(), which just returns false.
    // Callers therefore check the index first or take it from a loop over the gifts.
    const model::CouponGift& gift = gifts_.at(index);
    const CardCouponCardTemplate t = templateOf(gift);
    return CardTexts{kindLabel(t.cardType),
                     kindColor(t.cardType),
                     QStringLiteral("优惠券名字:") + t.fullname.value_or(QString()),
                     QStringLiteral("到期日期:") + expiryText(t),
                     QStringLiteral("可用门店:") + storesText(t),
                     QStringLiteral("x") + gift.unitQty.toQString()};
}

bool GiftRights::remove(size_t index)
{
    // The bound is checked because the index comes from a card and the list may have become
    // shorter while the question was open. Later gifts move down by one, which makes the indexes
    // held by existing cards stale.
    if (index >= gifts_.size())
        return false;
    gifts_.erase(gifts_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

// ---- the dialog

namespace {

// A card that tells a tap from a long press (half a second).
class GiftRightsCardArea : public QWidget {
public:
    GiftRightsCardArea(std::function<void()> onTap, std::function<void()> onLongPress)
        : onTap_(std::move(onTap)), onLongPress_(std::move(onLongPress))
    {
        // One shot per press: the timer starts on press and is stopped on release. A release after
        // 300 ms finds it running and counts as a tap; after 700 ms it has already fired and the
        // release does nothing more.
        timer_.setSingleShot(true);
        timer_.setInterval(500);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            // Set before the callback runs, so the release that follows is known to end a long
            // press.
            longFired_ = true;
            if (onLongPress_)
                onLongPress_();
        });
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // QWidget ignores mouse presses by default and passes them to the parent. Accepting it
        // keeps the press here, and the release then comes to this card as well.
        e->accept();
        longFired_ = false;
        timer_.start();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A stopped timer also counts as long, so a release that did not follow a running press is
        // never taken for a tap. This must be read before stop(), which would make the timer
        // inactive in every case.
        const bool wasLong = longFired_ || !timer_.isActive();
        timer_.stop();
        // Sliding off the card before letting go cancels the tap, and so does any button but the
        // left one.
        if (!wasLong && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
    std::function<void()> onLongPress_;
    QTimer timer_;
    bool longFired_ = false;
};

// Dashes along the vertical axis, the first at the top, the last at the bottom.
class GiftRightsDashes : public QWidget {
public:
    GiftRightsDashes(int count) : count_(count) { setFixedSize(ScreenAdapter::wi(20), ScreenAdapter::hi(60)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int dash = std::max(1, ScreenAdapter::hi(1));
        // Spreads the dashes so that the last one ends at the bottom edge. For 10 dashes of 1
        // pixel in a height of 60 the step is 59 / 9, about 6.56, and the last starts at 59. A
        // single dash gets step 0, which avoids dividing by zero.
        const double step = count_ > 1 ? double(height() - dash) / (count_ - 1) : 0;
        for (int i = 0; i < count_; ++i)
            p.fillRect(QRectF(width() / 2.0, i * step, std::max(1, ScreenAdapter::wi(1)), dash), Qt::black);
    }

private:
    int count_;
};

} // namespace

GiftRightsDialog::GiftRightsDialog(std::vector<model::CouponGift> gifts,
                                   const std::vector<CardCouponCardTemplate>& templates,
                                   std::function<void(size_t)> onRemove, TemplateLoad load, QWidget* parent)
    : kit::BaseCommonDialog(parent)
    , rules_(std::move(gifts), templates)
    , onRemove_(std::move(onRemove))
    , load_(load ? std::move(load)
                 : [](QObject* context, QString id) -> QCoro::Task<backend::Result<std::optional<CardCouponCardTemplate>>> {
                       // The loader used when none is passed in, as open() does; a loader given to
                       // the constructor takes its place in cardTapped().
                       auto asking = member::CardTemplateModel::getCardTemplateById(context, std::move(id));
                       co_return co_await std::move(asking);
                   })
{
    setObjectName(QStringLiteral("GiftRightsDialog"));
}

QCoro::Task<void> GiftRightsDialog::open(QWidget* context, std::vector<model::CouponGift> gifts,
                                         std::vector<CardCouponCardTemplate> templates,
                                         std::function<void(size_t)> onRemove)
{
    auto* dialog = new GiftRightsDialog(std::move(gifts), templates, std::move(onRemove));
    co_await dialog->show(context);
}

double GiftRightsDialog::dialogWidth() const { return ScreenAdapter::w(980); }
double GiftRightsDialog::dialogHeight() const { return ScreenAdapter::h(850); }

QWidget* GiftRightsDialog::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ScreenAdapter::wi(20), ScreenAdapter::hi(10), ScreenAdapter::wi(20), ScreenAdapter::hi(10));
    auto* heading = new QLabel(QStringLiteral("优惠券"));
    heading->setObjectName(QStringLiteral("giftRightsHeading"));
    column->addWidget(heading);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    gridBox_ = new QWidget;
    grid_ = new QGridLayout(gridBox_);
    // Keeps a few cards together at the top left; without it the grid would spread its cells over
    // the whole scroll area.
    grid_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(gridBox_);
    column->addWidget(scroll, 1);
    rebuildGrid();
    return content;
}

// The cards in the order they were added, which is the order of the gifts, so entry i belongs to
// gift i. Cards taken out by rebuildGrid() no longer appear, even while they wait to be deleted.
QList<QWidget*> GiftRightsDialog::cards() const
{
    QList<QWidget*> out;
    if (!grid_)
        return out;
    for (int i = 0; i < grid_->count(); ++i)
        if (QWidget* w = grid_->itemAt(i)->widget())
            out << w;
    return out;
}

void GiftRightsDialog::rebuildGrid()
{
    if (!grid_)
        return;
    // The rebuild can follow a click on a card's own button, so old cards are released with
    // deleteLater() and not deleted on the spot.
    while (QLayoutItem* item = grid_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Two cards to a row: gift 5 goes to row 2, column 1, both counted from 0.
    for (size_t i = 0; i < rules_.gifts().size(); ++i)
        grid_->addWidget(buildCard(i), int(i / 2), int(i % 2));
}

// The callbacks capture `index` by value, so a card is only good for the gift list it was built
// from.
QWidget* GiftRightsDialog::buildCard(size_t index)
{
    const auto texts = rules_.textsOf(index);
    auto* card = new GiftRightsCardArea([this, index] { cardTapped(index); }, [this] { longPressed(); });
    card->setObjectName(QStringLiteral("giftRightsCard"));
    card->setFixedSize(ScreenAdapter::wi(350), ScreenAdapter::hi(175));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("background: #F7F7F7; border-radius: 6px;"));
    auto* row = new QHBoxLayout(card);
    auto* left = new QVBoxLayout;
    auto* kind = new QLabel(texts.kind);
    kind->setObjectName(QStringLiteral("giftRightsKind"));
    // Without a known type there is no colour, and the empty label gets no padding or background
    // that would show as a blank badge.
    if (!texts.kindColor.isEmpty())
        kind->setStyleSheet(QStringLiteral("color: white; background: %1; padding: 2px 6px;").arg(texts.kindColor));
    left->addWidget(kind, 0, Qt::AlignLeft);
    for (const QString& text : {texts.name, texts.expiry, texts.stores}) {
        auto* label = new QLabel(text);
        label->setTextFormat(Qt::PlainText);
        label->setObjectName(QStringLiteral("giftRightsText"));
        left->addWidget(label);
    }
    row->addLayout(left, 1);
    row->addWidget(new GiftRightsDashes(10));
    auto* qty = new QLabel(texts.quantity);
    qty->setObjectName(QStringLiteral("giftRightsQty"));
    row->addWidget(qty);
    // A child of the card but not in its layout, so it can lie over the top right corner. The
    // position is worked out once, which is enough because both sizes are fixed: at widths of 350
    // and 32 it sits at x = 318.
    auto* remove = new QPushButton(QStringLiteral("✕"), card);
    remove->setObjectName(QStringLiteral("giftRightsDelete"));
    remove->setFixedSize(ScreenAdapter::wi(32), ScreenAdapter::wi(32));
    remove->move(card->width() - remove->width(), 0);
    // Taken from the rules, so that after a deletion the new cards stay in delete mode and the
    // next one can be removed without another long press.
    remove->setVisible(rules_.deleteMode());
    connect(remove, &QPushButton::clicked, this, [this, index] { deleteTapped(index); });
    return card;
}

void GiftRightsDialog::longPressed()
{
    rules_.toggleDeleteMode();
    // Changes the existing buttons instead of rebuilding the grid, since this runs while the user
    // still holds a card down and its release is yet to come.
    for (QWidget* card : cards())
        if (auto* remove = card->findChild<QPushButton*>(QStringLiteral("giftRightsDelete")))
            remove->setVisible(rules_.deleteMode());
}

QCoro::Task<void> GiftRightsDialog::deleteTapped(size_t index)
{
    // Shared with the callback so that the flag outlives either side. It stays false unless the
    // dialog is submitted, so any other ending counts as a refusal.
    auto accepted = std::make_shared<bool>(false);
    kit::PosAlertOptions o;
    o.dismissOnBackKeyPress = false;
    o.dismissOnTouchOutside = false;
    o.onSubmitCallBack = [accepted] { *accepted = true; };
    const core::Alive alive(this);
    auto asking = kit::ZeltoPosAlertDialog::showAlertDialog(this, GiftRights::deleteQuestion, o);
    co_await std::move(asking);
    // The order matters: the dialog may be gone after the wait, so it is checked before rules_ is
    // touched, and remove() runs only once the user has agreed.
    if (!alive || !*accepted || !rules_.remove(index))
        co_return;
    rebuildGrid();
    // Passes the position the gift had before it was removed. A caller with a matching list of its
    // own should erase that same index, once.
    if (onRemove_)
        onRemove_(index);
}

QCoro::Task<void> GiftRightsDialog::cardTapped(size_t index)
{
    if (index >= rules_.gifts().size())
        co_return;
    // Copied before the wait, since a gift may be removed while the template loads and the index
    // would then mean another one or none.
    const QString pid = rules_.gifts()[index].pid;
    const QString expiry = rules_.textsOf(index).expiry;
    const core::Alive alive(this);
    auto loading = load_(this, pid);
    auto answer = co_await std::move(loading);
    // Nothing is shown if the dialog is gone, the request failed or it found no template.
    if (!alive || !answer || !answer.value())
        co_return;
    // The cards are fetched after the wait because an earlier pointer could belong to a grid that
    // has since been rebuilt. The pop-up is attached to the card now at this index, if there is
    // one.
    const auto list = cards();
    if (int(index) >= list.size())
        co_return;
    kit::ZeltoPopWindow::show(list[int(index)], new GiftRightsDetailDialog(*answer.value(), expiry));
}

// Name and limit come from the freshly loaded template, while the expiry line is handed over
// ready-made and so reads the same as on the card.
GiftRightsDetailDialog::GiftRightsDetailDialog(const CardCouponCardTemplate& t, const QString& expiryLine,
                                               QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("GiftRightsDetailDialog"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background: white; color: #999999;"));
    auto* column = new QVBoxLayout(this);
    auto* name = new QLabel(t.fullname.value_or(QString()));
    name->setTextFormat(Qt::PlainText);
    column->addWidget(name);
    auto* detail = new QLabel(QStringLiteral("权益详情:") + GiftRights::limitText(t));
    detail->setObjectName(QStringLiteral("giftRightsLimit"));
    // Long limit texts wrap within the maximum size set below instead of widening the pop-up.
    detail->setWordWrap(true);
    detail->setMaximumSize(ScreenAdapter::wi(462), ScreenAdapter::hi(188));
    column->addWidget(detail);
    auto* expiry = new QLabel(expiryLine);
    column->addWidget(expiry);
}

} // namespace goods
