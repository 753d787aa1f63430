#include "shell/home/SaleBodies.h"

#include <QAbstractButton> // before the sale screen's header, which needs it whole

#include "sale/BillEditSaleNormalPage.h"
#include "shell/home/HomeFrame.h"
#include "shell/home/HomeMenu.h"

namespace shell {

namespace {

std::function<void(QWidget*)> menuEntry(const char* title)
{
    const QString t = QString::fromUtf8(title);
    return [t](QWidget* context) { HomeMenu::open(context, t).then([] {}); };
}

} // namespace

void installSaleBodies()
{
    HomeFrame::setBodyFactory(HomeFrame::kNormalKind, [](QWidget* parent) {
        auto* page = new sale::BillEditSaleNormalPage(parent);
        sale::NormalSaleOpeners o;
        o.openCashBox = menuEntry("打开钱箱");
        o.shiftChange = menuEntry("交接班");
        o.stockQuery = menuEntry("库存查询");
        o.channelOrders = menuEntry("全渠道订单");
        o.saleBack = [](sale::BillEditSaleNormalPage& p) { HomeMenu::open(&p, QStringLiteral("退货单")).then([] {}); };
        page->setOpeners(std::move(o));
        return page;
    });
}

} // namespace shell
