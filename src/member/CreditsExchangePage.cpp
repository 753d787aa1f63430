/*
 * Shows the points promotion as a grid of cards and carries a tap through to an exchange. The
 * option buttons and the "加载更多" button change state_ and then run initData, which redraws only
 * when state_ accepts the answer. A tap selects a card and opens the confirm dialog, whose confirm
 * button starts confirmExchange; that turns the outcome of runCreditsExchange into a toast, a fail
 * dialog or a rebuilt grid. The page can close during a wait, so initData and confirmExchange
 * check that it still exists before they touch it again.
 */
#include "member/CreditsExchangePage.h"

#include "core/Alive.h"
#include "devices/display/SecondaryScreen.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/images/ZeltoImage.h"
#include "kit/nav/Navigator.h"
#include "member/CreditsModel.h"
#include "member/VipDetailPage.h"
#include "member/VipSearchDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace member {

namespace {

// A card of the grid: tapping it anywhere selects it.
class CreditsCard : public QWidget {
public:
    explicit CreditsCard(std::function<void()> onTap)
        : onTap_(std::move(onTap))
    {
        // A QWidget subclass paints a style sheet background only with this attribute, and
        // rebuildGrid gives the card its background and frame that way.
        setAttribute(Qt::WA_StyledBackground);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The tap counts on release and only inside the card, so a press that is dragged off the
        // card does nothing.
        if (rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

// The item's picture covering a square box: goods and combos from their
// address, the other kinds a picture of the till's own.
kit::ZeltoImage* creditsPictureBox(const PromotionCreditsDTO& item, int size)
{
    auto* picture = new kit::ZeltoImage(item.picture(), size, size, kit::BoxFit::cover);
    picture->setObjectName(QStringLiteral("creditsPicture"));
    return picture;
}

QLabel* creditsPointsLabel(const PromotionCreditsDTO& item, bool bold)
{
    auto* points = new QLabel(item.preferential.value_or(QString()) + QStringLiteral("积分"));
    points->setStyleSheet(QStringLiteral("color:#FF4141;") + (bold ? QStringLiteral("font-weight:bold;") : QString()));
    return points;
}

} // namespace

// The dialog holds its own copy of the item, so what it shows does not change when the page's list
// is reloaded behind it.
CreditsCommitDialog::CreditsCommitDialog(PromotionCreditsDTO item, std::function<void()> onConfirm, QWidget* parent)
    : kit::BaseCommonDialog(parent)
    , item_(std::move(item))
    , onConfirm_(std::move(onConfirm))
{
}

QWidget* CreditsCommitDialog::buildContent()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(30, 20, 30, 30);
    column->addWidget(creditsPictureBox(item_, 240), 0, Qt::AlignHCenter);
    column->addWidget(creditsPointsLabel(item_, true), 0, Qt::AlignHCenter);
    auto* name = new QLabel(item_.titleLine());
    // Plain text keeps Qt from reading markup in an item's name.
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    // Room for two lines and a small margin: a line spacing of 20 gives 44 pixels. Longer names
    // are cut off there.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    cancel_ = new QPushButton(QStringLiteral("取消"));
    confirm_ = new QPushButton(QStringLiteral("确认兑换"));
    for (QPushButton* b : {cancel_, confirm_})
        b->setMinimumSize(240, 72);
    buttons->addWidget(cancel_);
    buttons->addSpacing(20);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);
    // Closing without a value is what tapCard reads as a cancel; confirmExchange closes with true
    // instead.
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    // The click does not close the dialog. A second click while an exchange runs does no harm,
    // because runCreditsExchange answers it with Busy.
    connect(confirm_, &QPushButton::clicked, this, [this] {
        if (onConfirm_)
            onConfirm_();
    });
    return box;
}

CreditsFailDialog::CreditsFailDialog(QString message, QWidget* parent)
    : kit::BaseCommonDialog(parent)
    , message_(std::move(message))
{
}

QWidget* CreditsFailDialog::buildContent()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(30, 20, 30, 30);
    auto* icon = new QLabel(QStringLiteral("✕"));
    icon->setStyleSheet(QStringLiteral("color:#FF4141;font-size:48px;"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("兑换失败"));
    title->setStyleSheet(QStringLiteral("font-weight:bold;"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto* message = new QLabel;
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setText(message_);
    // The same two-line limit as for the name in the confirm dialog.
    message->setMaximumHeight(message->fontMetrics().lineSpacing() * 2 + 4);
    message->setObjectName(QStringLiteral("failMessage"));
    column->addWidget(message, 0, Qt::AlignHCenter);
    column->addStretch(1);
    close_ = new QPushButton(QStringLiteral("关闭"));
    close_->setMinimumSize(240, 72);
    connect(close_, &QPushButton::clicked, this, [this] { closeDialog(); });
    column->addWidget(close_, 0, Qt::AlignHCenter);
    return box;
}

CreditsExchangePage::CreditsExchangePage(VipWithLevelAssertsRightsCardDTO vip, QWidget* parent)
    : kit::BaseStatefulPage(kit::PageOptions{}, parent)
    , state_(std::move(vip))
{
}

CreditsExchangePage::~CreditsExchangePage() { devices::display::SecondaryWindows::hideScoreExchangeForWin(); }

// Clears the customer display before the load starts, so no earlier list stays there during the
// wait; initData sends the rows once an answer is accepted.
std::optional<QCoro::Task<void>> CreditsExchangePage::onInitState()
{
    devices::display::SecondaryWindows::showScoreExchangeForWin({});
    return initData();
}

QCoro::Task<void> CreditsExchangePage::open(QWidget* from, VipWithLevelAssertsRightsCardDTO vip)
{
    auto* page = new CreditsExchangePage(std::move(vip));
    const QWidget* context = from;
    co_await kit::NavigateUtil::navigateTo(context, page);
}

QCoro::Task<void> CreditsExchangePage::openFromMenu(QWidget* from)
{
    VipSearchOptions options;
    options.jumpToAdd = true;
    const VipLookups lookups = VipLookups::backend();
    // The options, the lookups and the task are locals of this coroutine, so they live on through
    // the wait even if the search only refers to them.
    auto searching = searchVip(from, options, lookups);
    const auto found = co_await searching;
    // Ends without a message when the search gives nothing, when the result has no member record,
    // or when that record is marked expired. A missing expired mark counts as not expired.
    if (!found || !found->vip || found->vip->expired.value_or(false))
        co_return;
    const VipWithLevelAssertsRightsCardDTO record = *found;
    // The usual customer display is hidden while the page is open and shown again after open()
    // completes, which is when the page closes. Either hook may be unset.
    const VipDetailOpeners openers = vipDetailOpeners();
    if (openers.hideCustomerDisplay)
        openers.hideCustomerDisplay();
    co_await open(from, record);
    if (openers.showCustomerDisplay)
        openers.showCustomerDisplay();
}

std::vector<QWidget*> CreditsExchangePage::appBarActions()
{
    memberLabel_ = new QLabel;
    // Rich text is needed for the coloured span that updateMember puts around the score.
    memberLabel_->setTextFormat(Qt::RichText);
    updateMember();
    return {memberLabel_};
}

void CreditsExchangePage::updateMember()
{
    // rebuildGrid also calls this, possibly before the app bar has made its label.
    if (!memberLabel_)
        return;
    // The name is escaped because the label reads HTML; a "<" in it would otherwise be taken for
    // the start of a tag.
    memberLabel_->setText(QStringLiteral("%1(可用积分：<span style=\"color:#FF4141\">%2</span>分)")
                              .arg(state_.memberName().toHtmlEscaped())
                              .arg(state_.availableScore()));
}

QWidget* CreditsExchangePage::buildTopBody()
{
    auto* box = new QWidget;
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("background:white;border-radius:8px;"));
    auto* column = new QVBoxLayout(box);
    // Builds one row of options. A button's place in its vector is the index given to chooseSort
    // or chooseRange and compared in markOptions, so the texts must keep the order of the state's
    // own lists.
    auto optionRow = [this](const QStringList& texts, std::vector<QPushButton*>& buttons, bool sort) {
        auto* row = new QHBoxLayout;
        for (int i = 0; i < texts.size(); ++i) {
            auto* b = new QPushButton(texts[i]);
            b->setFlat(true);
            connect(b, &QPushButton::clicked, this, [this, i, sort] {
                if (sort)
                    state_.chooseSort(i);
                else
                    state_.chooseRange(i);
                // Marks the new choice at once, without waiting for the load.
                markOptions();
                // The task is not awaited. The coroutine runs on after this handle goes out of
                // scope, and initData itself checks whether the page is still there.
                QCoro::Task<void> load = initData();
            });
            row->addWidget(b);
            buttons.push_back(b);
        }
        row->addStretch(1);
        return row;
    };
    column->addLayout(optionRow(creditsSortTexts(), sortButtons_, true));
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:#EEEEEE;"));
    column->addWidget(line);
    QStringList ranges;
    for (const CreditsRange& r : creditsRanges())
        ranges << r.text;
    column->addLayout(optionRow(ranges, rangeButtons_, false));
    markOptions();
    return box;
}

// Recolours both rows from the state: the button whose place equals the chosen index turns blue,
// the others black.
void CreditsExchangePage::markOptions()
{
    for (std::size_t i = 0; i < sortButtons_.size(); ++i)
        sortButtons_[i]->setStyleSheet(static_cast<int>(i) == state_.sortIndex() ? QStringLiteral("color:#4679FC;")
                                                                                  : QStringLiteral("color:black;"));
    for (std::size_t i = 0; i < rangeButtons_.size(); ++i)
        rangeButtons_[i]->setStyleSheet(static_cast<int>(i) == state_.rangeIndex() ? QStringLiteral("color:#4679FC;")
                                                                                    : QStringLiteral("color:black;"));
}

QWidget* CreditsExchangePage::buildLeftBody()
{
    auto* area = new QWidget;
    stack_ = new QStackedLayout(area);
    empty_ = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(new kit::ZeltoImage(QStringLiteral("assets/images/nodata.png")), 0, Qt::AlignHCenter);
    auto* noDataText = new QLabel(QStringLiteral("暂无数据"));
    noDataText->setStyleSheet(QStringLiteral("color:#999999;"));
    emptyColumn->addWidget(noDataText, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    // The empty view has to go in first, because rebuildGrid switches the stack by position: 0 for
    // no data, 1 for the grid.
    stack_->addWidget(empty_);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    gridBox_ = new QWidget;
    auto* gridColumn = new QVBoxLayout(gridBox_);
    grid_ = new QGridLayout;
    grid_->setSpacing(16);
    gridColumn->addLayout(grid_);
    more_ = new QPushButton(QStringLiteral("加载更多"));
    more_->setFlat(true);
    connect(more_, &QPushButton::clicked, this, [this] { QCoro::Task<void> more = loadMore(); });
    gridColumn->addWidget(more_, 0, Qt::AlignHCenter);
    gridColumn->addStretch(1);
    scroll->setWidget(gridBox_);
    stack_->addWidget(scroll);
    // Comes last because it needs the stack and the grid. It also draws items that arrived before
    // grid_ existed, when rebuildGrid returned early.
    rebuildGrid();
    return area;
}

QCoro::Task<void> CreditsExchangePage::initData()
{
    const core::Alive alive(this);
    // Notes which search and page are being asked for before the wait. The user may choose another
    // sort or range meanwhile, and state_ compares this note with its current values when the
    // answer comes.
    const CreditsExchangeState::PageRequest asked = state_.request();
    auto received = co_await CreditsModel::getPromotionCreditsList(this, asked.page, state_.sortIndex(),
                                                                   state_.lowest(), state_.highest());
    if (!alive)
        co_return;
    // The answer of an earlier choice that comes late is dropped: the newest
    // choice's own load shows on the screen and on the customer display.
    if (!received.ok()) {
        // Shows no message; the state steps back to the last loaded page and the list on screen
        // stays as it was.
        state_.loadFailed(asked);
    } else if (received.value() && state_.receive(asked, *received.value())) {
        rebuildGrid();
        devices::display::SecondaryWindows::showScoreExchangeForWin(state_.displayRows());
    }
    // Sent after failed and dropped answers too, so it means that a load has ended, not that the
    // grid has changed.
    emit loaded();
}

QCoro::Task<void> CreditsExchangePage::loadMore()
{
    // While the current page is still being fetched nothing is asked and loaded() is not sent for
    // this call, so a double click fetches one page.
    if (!state_.loadMore())
        co_return;
    co_await initData();
}

void CreditsExchangePage::rebuildGrid()
{
    if (!grid_)
        return;
    // Deletion must be deferred: a tap comes here from the card's own mouseReleaseEvent through
    // tapCard, and deleting at once would destroy the card and its callback while they are still
    // running.
    for (QWidget* c : cards_)
        c->deleteLater();
    cards_.clear();
    titles_.clear();
    const auto& items = state_.items();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const PromotionCreditsDTO& item = items[static_cast<std::size_t>(i)];
        // The card remembers only its index; tapCard checks that against the list as it is at the
        // time of the tap.
        auto* card = new CreditsCard([this, i] { tapCard(i); });
        const bool selected = state_.selected() == i;
        // The frame is the card's own, not one around each of its texts.
        card->setObjectName(QStringLiteral("creditsCard"));
        // A Qt style sheet is either bare declarations or full rules, so once the frame needs a
        // rule with a selector, the background has to become a rule as well.
        card->setStyleSheet(selected ? QStringLiteral("*{background:white;border-radius:8px;}"
                                                      "#creditsCard{border:2px solid #4679FC;}")
                                     : QStringLiteral("background:white;border-radius:8px;"));
        auto* column = new QVBoxLayout(card);
        column->addWidget(creditsPictureBox(item, 160), 0, Qt::AlignHCenter);
        auto* title = new QLabel(item.titleLine());
        title->setTextFormat(Qt::PlainText);
        column->addWidget(title);
        column->addWidget(creditsPointsLabel(item, false));
        auto* count = new QLabel(QStringLiteral("已兑换%1次").arg(item.changeCount));
        count->setStyleSheet(QStringLiteral("color:#999999;border:none;"));
        column->addWidget(count);
        // Five cards a row, filled from the left: index 7 goes to row 1, column 2, both counted
        // from 0.
        grid_->addWidget(card, i / 5, i % 5);
        cards_.push_back(card);
        titles_.push_back(title);
    }
    if (stack_)
        stack_->setCurrentIndex(items.empty() ? 0 : 1);
    // The score in the app bar changes with an exchange just as the counts on the cards do, so
    // both are refreshed together.
    updateMember();
}

// Gives null for an index outside the grid. The pointer is good only until the next rebuildGrid,
// which replaces every card.
QWidget* CreditsExchangePage::card(int index) const
{
    return index >= 0 && index < static_cast<int>(cards_.size()) ? cards_[static_cast<std::size_t>(index)] : nullptr;
}

QLabel* CreditsExchangePage::cardTitle(int index) const
{
    return index >= 0 && index < static_cast<int>(titles_.size()) ? titles_[static_cast<std::size_t>(index)]
                                                                    : nullptr;
}

// Null outside the row, as with card(), but an option button is not replaced by rebuildGrid.
QPushButton* CreditsExchangePage::sortButton(int index) const
{
    return index >= 0 && index < static_cast<int>(sortButtons_.size()) ? sortButtons_[static_cast<std::size_t>(index)]
                                                                        : nullptr;
}

QPushButton* CreditsExchangePage::rangeButton(int index) const
{
    return index >= 0 && index < static_cast<int>(rangeButtons_.size())
             ? rangeButtons_[static_cast<std::size_t>(index)]
             : nullptr;
}

void CreditsExchangePage::tapCard(int index)
{
    if (index < 0 || index >= static_cast<int>(state_.items().size()))
        return;
    state_.select(index);
    // Redraws before the dialog opens so that the chosen card already has its frame.
    rebuildGrid();
    // The dialog's callback may run after the page is gone, so it holds a guarded pointer and not
    // a bare this.
    QPointer<CreditsExchangePage> self(this);
    auto* dialog = new CreditsCommitDialog(state_.items()[static_cast<std::size_t>(index)], [self, index] {
        if (self)
            QCoro::Task<void> running = self->confirmExchange(index);
    });
    // commit_ is a guarded pointer too and turns null when the dialog is deleted, which
    // confirmExchange tests before closing it.
    commit_ = dialog;
    // The lambda captures nothing on purpose. It is a coroutine, and captures would live in the
    // temporary lambda object that is gone after this statement, while parameters are copied into
    // the coroutine's own frame.
    QCoro::Task<QVariant> shown = [](QPointer<CreditsExchangePage> page, CreditsCommitDialog* d) -> QCoro::Task<QVariant> {
        const QVariant result = co_await d->show(page);
        // "取消" clears the selection; an exchange leaves it.
        if (page && !result.isValid() && !page->state_.exchanging()) {
            page->state_.select(std::nullopt);
            page->rebuildGrid();
        }
        co_return result;
    }(self, dialog);
}

QCoro::Task<void> CreditsExchangePage::confirmExchange(int index)
{
    const core::Alive alive(this);
    const auto outcome = co_await runCreditsExchange(this, state_, index);
    if (!alive)
        co_return;
    using Kind = CreditsExchangeOutcome::Kind;
    switch (outcome.kind) {
    // Neither case shows anything: with Busy, the exchange already running reports its own result,
    // and with Abandoned, no bill was made or the page has gone.
    case Kind::Busy:
    case Kind::Abandoned:
        break;
    // Refused and Error leave the confirm dialog open, so the user can try again or cancel.
    case Kind::Refused:
        kit::ZeltoToast::showError(this, outcome.message);
        break;
    case Kind::Error:
        // An error already marked as reported is not shown a second time.
        if (!outcome.reported && !outcome.message.isEmpty())
            kit::ZeltoToast::showError(this, outcome.message);
        break;
    case Kind::Failed: {
        // Closing with true gives tapCard a valid result, so the card stays selected while the
        // fail dialog is shown.
        if (commit_)
            commit_->closeDialog(true);
        auto* fail = new CreditsFailDialog(outcome.message);
        QCoro::Task<QVariant> shown = fail->show(this);
        break;
    }
    case Kind::Done:
        if (commit_)
            commit_->closeDialog(true);
        kit::ZeltoToast::showSuccess(this, outcome.message);
        // Shows the count and score that applyExchanged has just written; the list is not fetched
        // again.
        rebuildGrid();
        break;
    }
    // Sent for every outcome, Busy included, as long as the page still exists.
    emit exchangeEnded();
}

} // namespace member
