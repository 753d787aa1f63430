#pragma once

#include "backend/RequestError.h"
#include "channel/BillChannelDetailDto.h"
#include "channel/ChannelFilter.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

namespace channel {

// The query of the order list. The written form always holds all fourteen
// keys; the ones the till never fills are null.
class BillChannelRequest {
public:
    std::optional<QString> beginTime; // "yyyy-MM-dd HH:mm:ss"
    std::optional<QString> endTime;
    QString billNumber; // null when empty
    std::optional<QString> ktypeId; // the store's warehouse
    QString stateEnum; // "WAITE" waiting to be sent, "DONE" sent
    bool sendFlag = true; // always written true
    QString selfDeliveryModeEnum; // a delivery mode's key; null when empty
    QStringList eshopType; // chosen platform types; null when none
    QStringList orgId;     // chosen shop ids; null when none

    core::Json toJson() const;
};

// The paged body of the order list.
class BillChannelRequestPage {
public:
    long long pageIndex = 1; // from 1
    long long pageSize = 15;
    BillChannelRequest queryParams;

    core::Json toJson() const; // pageIndex, pageSize, queryParams
};

// The body of a row update: every goods row of the order, flat.
class BillChannelDetailRequest {
public:
    QString taskId;
    std::vector<BillChannelTaskDetail> taskDetails;

    core::Json toJson() const; // taskId, taskDetails
};

// The rows to send with a row update: the flat rows when the order has them,
// else its shown rows.
std::vector<BillChannelTaskDetail> rowsToSend(const BillChannelDetailDto& order);

// Regroups the goods rows for display: a combo header (a comboId other than
// "0", or the combo flag) gathers its detail rows (comboRowParId equal to its
// comboRowId) as copies in comboChildList, plain rows (comboRowParId "0")
// stay, detail rows leave the top level; flatDeliverDetail takes the rows as
// they were.
void regroupDeliverDetail(BillChannelDetailDto& order);

// The till's calls of the verification service, each a POST under
// "shopsale/verificate/". Each completes with backend::Result: a failure of
// the request (already shown when `reported`; offline nothing is sent), a
// reply whose data does not read (kind Format, naming the key), or the value.
// A refusal inside a good reply ("data.success" not exactly true) shows
// "data.errMsg" and gives false. A call that would name no task is not sent:
// the cashier is told and the result is false (an empty order for a detail).
class BillChannelModel {
public:
    // The filter choices; without data, errMsg is shown and the choices are empty.
    static QCoro::Task<backend::Result<BillChannelFilterEntity>> getStatus(QObject* context);
    // One page of orders, in the reply's order; no "list" gives none.
    static QCoro::Task<backend::Result<std::vector<BillChannelDetailDto>>> getChannelInfoList(
        QObject* context, BillChannelRequestPage page);
    // One order with its rows regrouped; an empty order when the reply holds none.
    static QCoro::Task<backend::Result<BillChannelDetailDto>> getChannelInfoDetail(QObject* context,
                                                                                  QString warehouseTaskId,
                                                                                  long long pageSize = 15);
    // The first order of a pick-up code, rows as sent; when none matches,
    // "核销码不存在或核销码已核销" is shown and the order is empty (no vchcode).
    static QCoro::Task<backend::Result<BillChannelDetailDto>> getChannelInfoForCode(QObject* context,
                                                                                   QString verificateNumber);
    // The pick-up drawer's verification.
    static QCoro::Task<backend::Result<bool>> doVerificate(QObject* context, QString verificateNumber,
                                                          QString warehouseTaskId);
    // The detail panel's verification; its refusal is shown only while the
    // calling screen exists.
    static QCoro::Task<backend::Result<bool>> verifyWithOrder(QObject* context, QString verificateNumber,
                                                             QString warehouseTaskId);
    // Delivery by the store itself.
    static QCoro::Task<backend::Result<bool>> doCorviLocalSend(QObject* context, QString warehouseTaskId);
    // Stores edited batch and serial numbers of the rows.
    static QCoro::Task<backend::Result<bool>> updateTaskDetails(QObject* context, BillChannelDetailRequest request);
};

inline constexpr const char* kPickupCodeMissMessage = "核销码不存在或核销码已核销";
inline constexpr const char* kMissingTaskMessage = "订单缺少任务编号,请刷新后重试";

} // namespace channel
