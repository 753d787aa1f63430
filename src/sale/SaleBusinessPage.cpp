#include "sale/SaleBusinessPage.h"

#include "devices/display/SecondaryScreen.h"
#include "pricing/promotion/PromotionHandler.h"
#include "sale/BaseTableWidget.h"

namespace sale {

SaleScreenSettings SaleScreenSettings::of(SaleScreen screen)
{
    switch (screen) {
    case SaleScreen::normal:
        return {false, false, model::BillType::SaleBill, true};
    case SaleScreen::fresh:
        return {false, true, model::BillType::SaleBill, true};
    case SaleScreen::back:
        return {true, false, model::BillType::SaleBackBill, false};
    case SaleScreen::change:
        return {true, false, model::BillType::SaleChangeBill, true};
    }
    return {};
}

namespace {

kit::PageOptions screenPageOptions(SaleScreen screen)
{
    const SaleScreenSettings s = SaleScreenSettings::of(screen);
    kit::PageOptions o;
    o.rightFlexRatio = 0;
    o.showAppBar = s.showAppBar;
    o.showEndDrawer = s.showEndDrawer;
    return o;
}

} // namespace

SaleBusinessPage::SaleBusinessPage(SaleScreen screen, QWidget* parent)
    : kit::BaseStatefulPage(screenPageOptions(screen), parent)
    , screen_(screen)
    , settings_(SaleScreenSettings::of(screen))
    , scrollController_(new IndexScrollerController(this))
    , business_(new SaleBusiness(settings_.billType, this, MemberSource::backend(), this))
{
}

SaleBusinessPage::~SaleBusinessPage()
{
    // The bill under work goes first, and with it its sale event subscription:
    // no event reaches a screen that is ending.
    delete business_;
    business_ = nullptr;
}

void SaleBusinessPage::subscribeSaleEvents()
{
    if (subscribed_)
        return;
    subscribed_ = true;
    business_->addVipListener();
}

void SaleBusinessPage::scrollToIndex(size_t index) { scrollController_->scrollToIndex(int(index)); }

void SaleBusinessPage::requestSearchFocus()
{
    if (scanFocusNode)
        scanFocusNode->setFocus(Qt::OtherFocusReason);
}

void SaleBusinessPage::showCustomerDisplay(const std::vector<model::GoodsDetailDto>& lines, const QString& total,
                                           const QString& discount, const QString& scoreDiscount)
{
    using devices::display::SecondaryScreenPlugin;
    SecondaryScreenPlugin::showGoodsList(SecondaryScreenPlugin::goodsDetailListToGoodsItemList(lines), total, discount,
                                         scoreDiscount);
}

void SaleBusinessPage::showEvent(QShowEvent* event)
{
    kit::BaseStatefulPage::showEvent(event);
    initState();
    // A screen that shows takes the keyboard into its scan field, where a
    // keyboard-wedge scanner types (the exchange screen after the picker).
    requestSearchFocus();
}

void SaleBusinessPage::initState()
{
    if (started_)
        return;
    started_ = true;
    askPromotionAutomation().then([] {});
}

QCoro::Task<void> SaleBusinessPage::askPromotionAutomation()
{
    co_await pricing::PromotionHelper::refreshPromotionAutomation(this);
}

} // namespace sale
