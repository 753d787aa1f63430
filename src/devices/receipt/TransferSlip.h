#pragma once

#include "devices/PrintConfigDto.h"
#include "devices/receipt/ReceiptLayout.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/order/OrderBillDTO.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

namespace devices {

// The slip of goods moved between stores, signed by the sending and the
// receiving store: a transfer bill ("<store>-调拨单") or a requisition
// ("<store>-调拨订单"), one copy each time, every print counted on the back
// end. A transfer bill prints whether it names itself "GoodsTrans" or
// "GoodsTransInternalBill".
class TransferSlip {
public:
    // What a print uses of the till; tests replace single members.
    struct Services {
        std::function<QCoro::Task<std::optional<PrintConfigDto>>(QObject* context)> prepare;
        std::function<QCoro::Task<bool>(QObject* context, PrintItems items, PrintConfigDto config)> send;
        // Not awaited by the print: the back end's answer changes nothing here.
        std::function<void(QObject* context, QString vchcode, QString vchtype, long long count)> writePrintCount;
        std::function<ReceiptSources()> sources;

        static Services fromTill();
    };

    // Each gives the bill's raised print count, or none when nothing was
    // printed (no printer ready, or the screen went away): the count is then
    // not raised. The caller keeps the count on its bill.
    static QCoro::Task<std::optional<long long>> printTenderBill(QObject* context, model::GoodsBillDto bill,
                                                                 Services services = Services::fromTill());
    static QCoro::Task<std::optional<long long>> printTransferOrderBill(QObject* context, model::OrderBillDTO bill,
                                                                       Services services = Services::fromTill());
};

} // namespace devices
