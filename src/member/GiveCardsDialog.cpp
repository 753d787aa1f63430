/*
 * Shows the give dialog and runs its loads and the give call as coroutines. Control goes one way:
 * a click or a reply changes state_, then rebuildRows or syncBoxes brings the widgets in line with
 * it. rowWidgets_, rowBoxes_ and the state's rows share one index, so a change to the list of rows
 * needs a rebuild. Each coroutine checks after its wait that the dialog still exists before it
 * touches a member again.
 */
#include "member/GiveCardsDialog.h"

#include "core/Alive.h"
#include "kit/dialogs/ZeltoToast.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace member {

namespace {

QLabel* giveCell(const QString& text)
{
    auto* label = new QLabel(text);
    // QLabel would otherwise guess the format and could render a template name that looks like
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setMinimumWidth(0);
    return label;
}

} // namespace

GiveCardsDialog::GiveCardsDialog(GiveCardsKind kind, QStringList vipIds, std::vector<CardDto> held,
                                 std::function<void()> onSuccess, QWidget* parent)
    : kit::BaseCommonDialog(parent)
    , state_(kind, std::move(held))
    , texts_(GiveCardsTexts::of(kind))
    , vipIds_(std::move(vipIds))
    , onSuccess_(std::move(onSuccess))
{
}

QCoro::Task<void> GiveCardsDialog::open(QWidget* from, GiveCardsKind kind, QStringList vipIds,
                                        std::vector<CardDto> held, std::function<void()> onSuccess)
{
    auto* dialog = new GiveCardsDialog(kind, std::move(vipIds), std::move(held), std::move(onSuccess));
    dialog->from_ = from;
    // from_ is null both when no opener was given and when the opener has been destroyed; this
    // flag keeps the two apart for the delayed callback in give.
    dialog->hadFrom_ = from != nullptr;
    co_await dialog->show(from);
}

QWidget* GiveCardsDialog::buildContent()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 10, 20, 20);

    auto* header = new QWidget;
    header->setStyleSheet(QStringLiteral("background:#F5F5F5;"));
    auto* headerRow = new QHBoxLayout(header);
    selectAll_ = new QCheckBox;
    headerRow->addWidget(selectAll_);
    for (int i = 0; i < texts_.columns.size(); ++i)
        headerRow->addWidget(giveCell(texts_.columns[i]), texts_.columnWidths[static_cast<std::size_t>(i)]);
    // clicked comes from the user's click and not from setChecked, so syncBoxes cannot set this
    // off again. The box has already flipped itself by then; syncBoxes makes it show what the
    // state says.
    connect(selectAll_, &QCheckBox::clicked, this, [this] {
        state_.toggleAll();
        syncBoxes();
    });
    column->addWidget(header);

    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    rowsBox_ = new QWidget;
    rowsLayout_ = new QVBoxLayout(rowsBox_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    // The stretch stays the last item and takes the spare height, so that a few rows sit at the
    // top.
    rowsLayout_->addStretch(1);
    scroll_->setWidget(rowsBox_);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // A list that fits has a maximum of 0, and value > 0 keeps that from counting as its end.
        // loadMore does not check hasMore or loading_ itself, so the test belongs here. Dropping
        // the returned task does not stop a QCoro coroutine.
        if (value == scroll_->verticalScrollBar()->maximum() && value > 0 && state_.hasMore() && !loading_)
            QCoro::Task<void> more = loadMore();
    });
    column->addWidget(scroll_, 1);

    auto* bar = new QHBoxLayout;
    cancel_ = new QPushButton(QStringLiteral("取消"));
    confirm_ = new QPushButton(QStringLiteral("确定"));
    for (QPushButton* b : {cancel_, confirm_})
        b->setMinimumSize(240, 72);
    bar->addStretch(1);
    bar->addWidget(cancel_);
    bar->addSpacing(20);
    bar->addWidget(confirm_);
    column->addLayout(bar);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(confirm_, &QPushButton::clicked, this, [this] { QCoro::Task<void> running = give(); });
    return box;
}

void GiveCardsDialog::showEvent(QShowEvent* event)
{
    kit::BaseCommonDialog::showEvent(event);
    // A widget can be shown more than once; the flag keeps a later show from loading the first
    // page again.
    if (!started_) {
        started_ = true;
        QCoro::Task<void> first = loadFirstPage();
    }
}

QCoro::Task<backend::Result<std::optional<std::vector<RightCartItemModel>>>> GiveCardsDialog::fetch()
{
    if (state_.kind() == GiveCardsKind::Coupons)
        co_return co_await GiveCardsModel::getCouponsList(this, state_.page());
    co_return co_await GiveCardsModel::getRightsCardList(this, state_.page());
}

QCoro::Task<void> GiveCardsDialog::loadFirstPage()
{
    const core::Alive alive(this);
    loading_ = true;
    auto rows = co_await fetch();
    if (!alive)
        co_return;
    loading_ = false;
    if (rows.ok()) {
        state_.openingPage(rows.value());
        rebuildRows();
    }
}

QCoro::Task<void> GiveCardsDialog::refresh()
{
    const core::Alive alive(this);
    // Must come before fetch, which reads the page from the state when it is called.
    state_.beginRefresh();
    loading_ = true;
    auto rows = co_await fetch();
    if (!alive)
        co_return;
    loading_ = false;
    if (rows.ok() && state_.refreshed(rows.value()))
        rebuildRows();
    // Runs even when nothing came, because beginRefresh has already cleared the select-all flag
    // and the header box must follow.
    syncBoxes();
}

QCoro::Task<void> GiveCardsDialog::loadMore()
{
    const core::Alive alive(this);
    state_.beginLoadMore();
    loading_ = true;
    auto rows = co_await fetch();
    if (!alive)
        co_return;
    loading_ = false;
    if (rows.ok() && state_.loadedMore(rows.value()))
        rebuildRows();
}

QCoro::Task<void> GiveCardsDialog::give()
{
    const QStringList ids = state_.chosenIds();
    if (ids.isEmpty()) {
        kit::ZeltoToast::show(this, texts_.nothingTicked);
        co_return;
    }
    // One give at a time: a second tap while it runs sends nothing.
    if (giving_)
        co_return;
    // Nothing suspends between the test and this line, so a second tap cannot slip in. The flag
    // falls again before the result is looked at, which lets a failed give be repeated.
    giving_ = true;
    const core::Alive alive(this);
    const QStringList vipIds = vipIds_;
    const QString comment = texts_.comment;
    const bool given = co_await GiveCardsModel::giveRightsCardData(this, vipIds, ids, comment);
    if (!alive)
        co_return;
    giving_ = false;
    // A failed give keeps the dialog open with its ticks, so the cashier can
    // try again; nothing was given, so nobody is told of a success.
    if (!given)
        co_return;
    kit::ZeltoToast::showSuccess(this, texts_.success);
    if (state_.kind() == GiveCardsKind::Coupons) {
        if (onSuccess_)
            onSuccess_();
        closeDialog();
        co_return;
    }
    // The timer's lambda holds copies of the callback and the opener instead of the dialog, which
    // may be gone when it fires. A dialog opened without an opener still gets its callback.
    auto onSuccess = onSuccess_;
    QPointer<QWidget> opener = from_;
    closeDialog();
    // The opener reloads a second later, if it is still there.
    QTimer::singleShot(1000, [onSuccess, opener, hadOpener = hadFrom_] {
        if (onSuccess && (!hadOpener || opener))
            onSuccess();
    });
}

void GiveCardsDialog::rebuildRows()
{
    // deleteLater leaves the old rows alive until control is back in the event loop. Their boxes
    // are children of the rows and go with them, so clearing rowBoxes_ is enough.
    for (QWidget* w : rowWidgets_)
        w->deleteLater();
    rowWidgets_.clear();
    rowBoxes_.clear();
    for (int i = 0; i < static_cast<int>(state_.rows().size()); ++i) {
        auto* row = new QWidget;
        row->setAttribute(Qt::WA_StyledBackground);
        row->setStyleSheet(state_.isHeld(i) ? QStringLiteral("background:#F4F7FF;")
                                            : QStringLiteral("background:white;"));
        auto* line = new QHBoxLayout(row);
        auto* tick = new QCheckBox;
        line->addWidget(tick);
        const QStringList cells = state_.cellsOf(i);
        for (int c = 0; c < cells.size(); ++c)
            line->addWidget(giveCell(cells[c]), texts_.columnWidths[static_cast<std::size_t>(c)]);
        // Capturing the index is enough, because each change to the list of rows is followed by a
        // rebuild that connects new boxes.
        connect(tick, &QCheckBox::clicked, this, [this, i] {
            state_.toggleRow(i);
            syncBoxes();
        });
        // Goes in just before the stretch: with the stretch alone count() is 1 and the first row
        // lands at 0, the next at 1.
        rowsLayout_->insertWidget(rowsLayout_->count() - 1, row);
        rowWidgets_.push_back(row);
        rowBoxes_.push_back(tick);
    }
    syncBoxes();
}

void GiveCardsDialog::syncBoxes()
{
    if (selectAll_) {
        const QSignalBlocker block(selectAll_);
        selectAll_->setChecked(state_.selectAll());
    }
    // Bounded by both sizes, so it holds even if boxes and rows differ in number.
    for (std::size_t i = 0; i < rowBoxes_.size() && i < state_.rows().size(); ++i) {
        const QSignalBlocker block(rowBoxes_[i]);
        rowBoxes_[i]->setChecked(state_.rows()[i].selected);
    }
}

QCheckBox* GiveCardsDialog::rowBox(int index) const
{
    // The pointer is good only until the next rebuildRows, which replaces the boxes.
    return index >= 0 && index < static_cast<int>(rowBoxes_.size()) ? rowBoxes_[static_cast<std::size_t>(index)]
                                                                      : nullptr;
}

QWidget* GiveCardsDialog::rowWidget(int index) const
{
    return index >= 0 && index < static_cast<int>(rowWidgets_.size()) ? rowWidgets_[static_cast<std::size_t>(index)]
                                                                        : nullptr;
}

} // namespace member
