#pragma once

#include "backend/RequestError.h"
#include "member/RechargeRecords.h"
#include "member/RechargeStrategy.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

// The recharge calls. Each completes with backend::Result: the value, or the
// failure, already shown by the back-end call when `reported`.
namespace member::recharge {

// What the back end said to a recharge or a void: done only on code 200.
struct RechargeAnswer {
    bool done = false;
    QString message;                 // the refusal's message ("" when none)
    std::optional<QString> dataText; // the reply's data when it is a text
};

class VipRechargeModel {
public:
    // The strategies that apply to the member in the store, in reply order;
    // none without data (also offline, where nothing is sent).
    static QCoro::Task<backend::Result<std::vector<RechargeStrategy>>> getRechargeListByVip(QObject* context,
                                                                                           QString otypeId,
                                                                                           QString vipId,
                                                                                           QString vipLevelId);
    // Posts a recharge body (RechargeSettlement::body). Offline nothing is
    // sent and the answer is not done. A lost answer is not shown: the
    // member payment looks for the recharge and tells it.
    static QCoro::Task<backend::Result<RechargeAnswer>> recharge(QObject* context, core::Json body);

    // One page of records; none without data.
    static QCoro::Task<backend::Result<std::optional<std::vector<RechargeRecordDTO>>>> getRechargeRecordList(
        QObject* context, GetRechargeRecordRequestDto request);
    // One recharge in detail; the record id is the whole body, as bare text.
    static QCoro::Task<backend::Result<std::optional<RechargeRecordDetailDTO>>> getRechargeRecordDetail(
        QObject* context, QString recordId);
    // The void of a recharge: done only on code 200 (offline nothing is sent
    // and it is not done), so a void is never shown done that was not.
    static QCoro::Task<backend::Result<RechargeAnswer>> invalidateRechargeRecord(QObject* context,
                                                                                 InvalidateRechargeRequest request);
};

} // namespace member::recharge
