#include "shell/home/MenuScreens.h"

#include "billquery/BillQueryRules.h"
#include "channel/BillChannelOrdersQuery.h"
#include "checkout/AmountDialog.h"
#include "checkout/CashBoxDialog.h"
#include "checkout/MemberDetailOpeners.h"
#include "checkout/MemberPaymentPage.h"
#include "checkout/ShiftChangesPage.h"
#include "goods/AddGoodsPage.h"
#include "goods/PtypeDetailPage.h"
#include "member/RechargeRecordPage.h"
#include "member/RechargeSettlement.h"
#include "member/CreditsExchangePage.h"
#include "member/VipAddPage.h"
#include "member/VipDetailPage.h"
#include "member/VipRechargePage.h"
#include "goods/PtypeModel.h"
#include "sale/CreditsExchangeBillTools.h"
#include "sale/SaleEventBus.h"
#include "shell/home/HomeMenu.h"
#include "transfer/RequisitionScreens.h"
#include "transfer/TenderBillPage.h"
#include "transfer/TransferScreens.h"

#include <memory>

namespace shell {

namespace {

// A menu entry whose screen opens and runs by itself.
MenuOpener startsItself(void (*open)(QWidget*))
{
    return [open](QWidget* from) -> QCoro::Task<void> {
        open(from);
        co_return;
    };
}

QCoro::Task<void> openCashBox(QWidget* from)
{
    auto opening = checkout::CashBoxDialog::open(from);
    co_await std::move(opening);
}

QCoro::Task<void> openTenderBill(QWidget* from, transfer::TenderBillType mode)
{
    auto opening = transfer::TenderBillPage::open(from, mode);
    co_await std::move(opening);
}

QCoro::Task<void> openVipRegistration(QWidget* from)
{
    auto opening = member::VipAddPage::open(from, std::nullopt, QString());
    co_await std::move(opening);
}

// The line detail's retail price: the amount board titled "修改零售价".
// The board closes with the text before its submit callback runs, so the
// answer is its result, not what the callback kept.
QCoro::Task<std::optional<QString>> askRetailPrice(QWidget* from, QString start, int places)
{
    checkout::InputBoardPage::Options o;
    o.title = QStringLiteral("修改零售价");
    o.initialText = std::move(start);
    o.max = core::Decimal(1000000);
    o.decimalPlaces = places;
    auto* board = new checkout::InputBoardPage(std::move(o));
    const QVariant typed = co_await board->show(from);
    if (!typed.isValid())
        co_return std::nullopt;
    co_return typed.toString();
}

} // namespace

void installMenuScreens()
{
    HomeMenu::setOpener(QStringLiteral("打开钱箱"), &openCashBox);
    HomeMenu::setOpener(QStringLiteral("全渠道订单"), startsItself(&channel::BillChannelOrdersQuery::open));
    HomeMenu::setOpener(QStringLiteral("要货申请"), [](QWidget* from) {
        return openTenderBill(from, transfer::TenderBillType::TenderBillApply);
    });
    HomeMenu::setOpener(QStringLiteral("库存调拨"), [](QWidget* from) {
        return openTenderBill(from, transfer::TenderBillType::StockBillApply);
    });
    HomeMenu::setOpener(QStringLiteral("调货管理"), startsItself(&transfer::TenderManagePages::open));
    HomeMenu::setOpener(QStringLiteral("要货管理"), startsItself(&transfer::TransferRequestManagePage::open));
    HomeMenu::setOpener(QStringLiteral("新增商品"), startsItself(&goods::AddGoodsPage::open));
    HomeMenu::setOpener(QStringLiteral("交接班"), startsItself(&checkout::ShiftChangesPage::open));
    HomeMenu::setOpener(QStringLiteral("新增会员"), &openVipRegistration);
    HomeMenu::setOpener(QStringLiteral("会员储值"), &member::recharge::VipRechargePage::openFromHome);
    HomeMenu::setOpener(QStringLiteral("会员储值记录"), &member::recharge::RechargeRecordPage::open);
    HomeMenu::setOpener(QStringLiteral("积分兑换"), &member::CreditsExchangePage::openFromMenu);

    // Registration, renewal and the paid membership's payment, for the
    // member choice and the member panel.
    checkout::installMemberOpeners();
    checkout::installMemberDetailOpeners();
    sale::installCreditsExchangeBill();
    member::vipDetailOpeners().recharge = &member::recharge::VipRechargePage::open;
    // The bill query's member row opens the member's detail.
    billquery::setMemberDetailOpener([](QWidget* from, const QString& vipId) {
        member::VipDetailPage::open(from, vipId).then([] {});
    });
    // A recharge tells the sale screens of the member's new balance and
    // gives its gift goods out of the local stock.
    auto& recharge = member::recharge::rechargeHooks();
    recharge.fireEvent = [](const QString& event) { sale::SaleEventBus::fire(event); };
    recharge.takeStock = [](const std::vector<model::GoodsDetailDto>& outLines) {
        goods::PtypeModel::changePtypeStockQtyByGoodsBill({}, outLines);
    };
    goods::PtypeDetailPage::setRetailPriceInput(&askRetailPrice);
}

} // namespace shell
