/*
 * Shows the gift goods of promotions in two dialogs, one to pick and one only to look, and lets
 * the sale core wait for a pick. chooseGifts() turns the question into one tab and awaits
 * PromotionGiftSelectDialog::open(); confirm() collects the counts from the pages into the shared
 * result_ and closes, after which open() returns them. Closing in another way leaves result_
 * empty. The read-only dialog finds its promotion in the kept list and returns nothing.
 */
#include "goods/PromotionGiftDialogs.h"

#include "goods/GiftPageWidget.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "model/promotion/BillPromotionInfoDto.h"
#include "pricing/promotion/PromotionList.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace goods {

using kit::ScreenAdapter;

namespace {

QPushButton* giftConfirmButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setFixedSize(ScreenAdapter::wi(180), ScreenAdapter::hi(66));
    button->setStyleSheet(QStringLiteral("QPushButton{background:#2869FD;color:white;border:none;border-radius:6px;font-size:%1px;}")
                              .arg(ScreenAdapter::sp(18)));
    return button;
}

} // namespace

// ---- the choice

PromotionGiftSelectDialog::PromotionGiftSelectDialog(std::vector<PromotionGiftTab> tabs, QWidget* parent)
    : kit::BaseGoodsDialog(parent), tabs_(std::move(tabs))
{
    setObjectName(QStringLiteral("PromotionGiftSelectDialog"));
}

// The shared result is copied before the dialog is shown, so it can be read after the wait even if
// the dialog object is gone by then.
QCoro::Task<std::optional<PromotionGiftSelectDialog::Picks>> PromotionGiftSelectDialog::open(
    const QWidget* context, std::vector<PromotionGiftTab> tabs)
{
    auto* dialog = new PromotionGiftSelectDialog(std::move(tabs));
    const auto result = dialog->result_;
    co_await dialog->show(context);
    co_return *result;
}

double PromotionGiftSelectDialog::dialogWidth() const { return ScreenAdapter::w(1000); }
double PromotionGiftSelectDialog::dialogHeight() const { return ScreenAdapter::h(860); }

// Null for an index out of range, before the content is built, and once the page widget has been
// destroyed.
GiftPageWidget* PromotionGiftSelectDialog::pageWidget(size_t tab) const
{
    return tab < pages_.size() ? pages_[tab].data() : nullptr;
}

// Adds one page per tab in the order of tabs_. confirm() relies on equal indexes in both lists, so
// a tab must not be skipped here.
QWidget* PromotionGiftSelectDialog::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, ScreenAdapter::hi(16));
    if (!tabs_.empty()) {
        tabWidget_ = new QTabWidget;
        tabWidget_->setObjectName(QStringLiteral("giftTabs"));
        tabWidget_->setUsesScrollButtons(true);
        for (const PromotionGiftTab& tab : tabs_) {
            auto* page = new GiftPageWidget(tab.page);
            pages_.push_back(page);
            tabWidget_->addTab(page, tab.label);
        }
        column->addWidget(tabWidget_, 1);
    } else {
        // Without tabs the stretch fills the space, which keeps the line and the button at the
        // bottom.
        column->addStretch(1);
    }
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: #EEEEEE;"));
    column->addWidget(line);
    auto* ok = giftConfirmButton(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("giftConfirm"));
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    column->addWidget(ok, 0, Qt::AlignRight);
    return content;
}

// Needs buildContent() to have run, since it reads pages_ at every index of tabs_. The counts come
// from the page inside the widget. A destroyed page adds an empty list instead of being left out,
// so with three tabs the result still has three entries and the third stays at index 2.
void PromotionGiftSelectDialog::confirm()
{
    Picks picks;
    for (size_t i = 0; i < tabs_.size(); ++i)
        picks.push_back(pages_[i] ? tabs_[i].picks(pages_[i]->page()) : std::vector<pricing::GiftPick>{});
    *result_ = std::move(picks);
    // Closed only after the result is stored, because the end of show() is what lets open() read
    // it.
    closeDialog(true);
}

// ---- the read-only view

PromotionGiftCheckDialog::PromotionGiftCheckDialog(QString promotionId, std::vector<pricing::PromotionRef> promotions,
                                                   QWidget* parent)
    : kit::BaseGoodsDialog(parent)
{
    setObjectName(QStringLiteral("PromotionGiftCheckDialog"));
    // Takes the first promotion with the id and skips null entries. Without a match promotion_
    // stays null, which buildContent() answers with an empty widget.
    for (auto& p : promotions)
        if (p && p->id == promotionId) {
            promotion_ = std::move(p);
            break;
        }
}

void PromotionGiftCheckDialog::open(QWidget* from, const QString& promotionId)
{
    std::vector<pricing::PromotionRef> promotions;
    try {
        promotions = pricing::PromotionListCache::getPromotionList();
    } catch (const std::exception&) {
        // No login or an unreadable kept list: the view shows nothing.
    }
    auto* dialog = new PromotionGiftCheckDialog(promotionId, std::move(promotions));
    // Nothing waits for this dialog: the empty continuation drops its result, and open() does not
    // stay until it closes.
    dialog->show(from).then([](const QVariant&) {});
}

double PromotionGiftCheckDialog::dialogWidth() const { return ScreenAdapter::w(900); }
double PromotionGiftCheckDialog::dialogHeight() const { return ScreenAdapter::h(900); }

QWidget* PromotionGiftCheckDialog::buildContent()
{
    if (!promotion_)
        return new QWidget;
    // No sale stands behind the view, so a question with fixed values is made up to reuse the tab
    // builder of the choice dialog.
    const pricing::GiftChoiceAsk ask{promotion_, 1, core::Decimal(0)};
    auto tab = PromotionGiftTab::of(ask, false);
    page_ = new GiftPageWidget(std::move(tab.page));
    return page_;
}

// ---- the sale core's gift choice

QCoro::Task<std::optional<std::vector<pricing::GiftPick>>> PromotionGiftDialogChoice::chooseGifts(
    const pricing::GiftChoiceAsk& ask)
{
    // context_ turns null when its widget is destroyed; without a window or a promotion there is
    // nothing to ask, and the answer is no choice.
    if (!context_ || !ask.promotion)
        co_return std::nullopt;
    std::vector<PromotionGiftTab> tabs;
    tabs.push_back(PromotionGiftTab::of(ask));
    auto opening = PromotionGiftSelectDialog::open(context_.data(), std::move(tabs));
    auto picks = co_await std::move(opening);
    // No value means that the dialog was closed without confirming. Confirming with all counts at
    // zero is different: picks then holds one empty list, and that empty list is returned as the
    // choice.
    if (!picks || picks->empty())
        co_return std::nullopt;
    co_return std::move(picks->front());
}

} // namespace goods
