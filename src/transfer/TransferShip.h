#pragma once

#include "core/Decimal.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/order/OrderBillDTO.h"
#include "model/page/SmallRequests.h"
#include "settings/PermissionDto.h"
#include "transfer/TenderBillSession.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

namespace transfer {

inline const QString kNoTransitRight = QStringLiteral("开启【调拨在途】功能后可正常使用");
inline const QString kBelowSerials = QStringLiteral("商品数量不能小于序列号数量");
inline const QString kNoGoods = QStringLiteral("商品不能为空");
inline const QString kTransferNotLoaded = QStringLiteral("获取调拨单失败，请重试");

// The quantity of a shipped line after a typed text: not below its serial
// numbers, else not above what was loaded (a line loaded with 0 ships 0).
struct ShipQty {
    core::Decimal qty;
    QString text;  // the text the field shows
    QString toast; // empty when none
};
ShipQty shipQtyChange(const QString& text, std::size_t serialCount, const core::Decimal& maxQty);

// Puts the source line's quantity, batch and serial numbers on the target.
void copyQtyBatchAndSn(const model::GoodsDetailDto& from, model::GoodsDetailDto& to);

// The bill to save from the edited transfer: lines at 0 leave both sides,
// each in line takes its out line's quantity, batch and serial numbers. An
// out line without an in line at its place gets one, a copy into the
// receiving warehouse. kNoGoods when no line is left.
std::variant<model::GoodsBillDto, QString> shipBill(const model::GoodsBillDto& edited);

// Sends a transfer goods bill and handles the answer: SUCCESS lowers the
// local stock by the out lines and gives true; ERROR shows the reasons;
// CONFIRM asks and, on "继续", sends the same bill again confirmed; any other
// answer shows its first reason.
QCoro::Task<bool> saveTransfer(QObject* context, model::GoodsBillDto bill, TenderBillUi& ui,
                               std::function<void(const Lines& out)> lowerLocalStock);

// The load of a requisition with its lines.
model::BillLoadRequest requisitionLoad(std::optional<QString> vchcode);

// The transfer bill a requisition is shipped as: checked, then generated,
// else the first bill already made from it. A refused check is shown and
// nothing is opened. None when there is nothing to ship.
QCoro::Task<std::optional<QString>> transferToShip(QObject* context, model::OrderBillDTO order,
                                                   settings::PermissionDto rights,
                                                   std::function<void(const QString&)> toastError);

} // namespace transfer
