#include "shell/home/SaleBodies.h"


#include "billquery/BillQueryPage.h"
#include "sale/BillEditSaleFreshPage.h"
#include "sale/BillEditSaleNormalPage.h"
#include "sale/BillSubmitCheckout.h"
#include "sale/GoodsChoiceOpeners.h"
#include "sale/OpenPaymentsDialog.h"
#include "sale/SaleBusinessPage.h"
#include "shell/home/HomeFrame.h"
#include "shell/home/HomeMenu.h"
#include "shell/home/LocalFilesScreens.h"
#include "shell/sync/ManualSync.h"

#include <QPointer>

namespace shell {

namespace {

std::function<void(QWidget*)> menuEntry(const char* title)
{
    const QString t = QString::fromUtf8(title);
    return [t](QWidget* context) { HomeMenu::open(context, t).then([] {}); };
}

// The held-bill list ("取单") of one sale screen, kept as long as the screen.
class HeldBillList : public QObject {
public:
    explicit HeldBillList(QWidget* page) : QObject(page), opener(page) {}
    billquery::BillQueryHeldOpener opener;
};

// What every sale screen is given: the checkout and the held-bill list.
template <class Page>
void connectSaleScreen(Page* page)
{
    page->setCheckoutOpener(std::make_unique<sale::CheckoutDialogOpener>(page, &page->submitUi()));
    page->setHeldBillOpener(&(new HeldBillList(page))->opener);
}

// The checks of a new home frame, in order: the local files first (a
// damaged profile database is mended before anything reads it, a damaged
// goods file is told and downloaded again), then the payments the last run
// left in flight; a bill taken back goes onto its sale screen.
QCoro::Task<void> startHomeChecks(QPointer<HomeFrame> frame)
{
    co_await (new LocalFilesScreens(frame))->mend().atStart();
    if (!frame)
        co_return;
    sale::checkPaymentsInFlightAtStart(frame, [frame]() -> sale::SaleBusinessPage* {
        return frame ? qobject_cast<sale::SaleBusinessPage*>(frame->body()) : nullptr;
    });
}

} // namespace

void installSaleBodies()
{
    HomeFrame::setStartCheck([](HomeFrame& home) { startHomeChecks(&home).then([] {}); });
    // A manual sync starts the sale screen over: its bill passes the gate first.
    ManualSyncChoice::setReplaceGate([] { return HomeFrame::clearToReplaceBill(); });
    HomeFrame::setBodyFactory(HomeFrame::kNormalKind, [](QWidget* parent) {
        auto* page = new sale::BillEditSaleNormalPage(parent);
        sale::NormalSaleOpeners o;
        o.openCashBox = menuEntry("打开钱箱");
        o.shiftChange = menuEntry("交接班");
        o.stockQuery = menuEntry("库存查询");
        o.channelOrders = menuEntry("全渠道订单");
        o.saleBack = [](sale::BillEditSaleNormalPage& p) { HomeMenu::open(&p, QStringLiteral("退货单")).then([] {}); };
        o.selectGoods = &sale::GoodsChoiceOpeners::selectGoods;
        o.chooseGoods = &sale::GoodsChoiceOpeners::chooseGoods;
        page->setOpeners(std::move(o));
        connectSaleScreen(page);
        return page;
    });
    HomeFrame::setBodyFactory(HomeFrame::kWeighedKind, [](QWidget* parent) {
        auto* page = new sale::BillEditSaleFreshPage(parent);
        sale::FreshSaleOpeners o;
        o.openCashBox = menuEntry("打开钱箱");
        o.shiftChange = menuEntry("交接班");
        o.stockQuery = menuEntry("库存查询");
        o.channelOrders = menuEntry("全渠道订单");
        o.saleBack = [](sale::SaleBusinessPage& p) { HomeMenu::open(&p, QStringLiteral("退货单")).then([] {}); };
        page->setOpeners(std::move(o));
        connectSaleScreen(page);
        return page;
    });
}

} // namespace shell
