#pragma once

#include "backend/RequestError.h"
#include "stock/StocktakingRecords.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <vector>

// The stocktaking calls of the back end (paths under
// "shopsale/analysiscloud/"). Each completes with backend::Result: the value,
// or the failure. A refused request has been shown by the request entry
// already (its error is `reported`); offline nothing is sent and the call
// fails with the offline refusal. A reply without the data a call reads, or
// with data of another shape, fails with kind Format: a caller never takes a
// refused, offline or empty answer for success.
namespace stock {

class StockCheckModel {
public:
    using Rows = std::vector<StockCheckInfoEntity>;

    // Creates a stocktaking with its first goods rows; the answer carries the
    // new id.
    static QCoro::Task<backend::Result<StockCheckCreateEntity>> createCheck(
        QObject* context, StockCreateEntity request);
    // Adds goods rows to a stocktaking (request.checkId).
    static QCoro::Task<backend::Result<StockCheckResultEntity>> insertCheckDetail(
        QObject* context, StockCreateEntity request);
    // Sends one row with all its keys; see rowForUpdate.
    static QCoro::Task<backend::Result<bool>> updateCheckDetail(QObject* context, StockCheckInfoEntity row);
    // The row as an update sends it: the stocktaking's id set, and the goods'
    // serial-number switch taken from the one the table reads.
    static StockCheckInfoEntity rowForUpdate(StockCheckInfoEntity row, const QString& checkId);

    // Deletes one row by its detail id, or every row of a stocktaking; the id
    // is the bare body.
    static QCoro::Task<backend::Result<bool>> deleteDetail(QObject* context, QString detailId);
    static QCoro::Task<backend::Result<bool>> deleteDetailByCheckId(QObject* context, QString checkId);

    // Saves the stocktaking as a record (saveCheck) or finishes it, posting
    // the stock adjustment (saveInout). The value is the back end's message,
    // shown as a toast; an answer without data is a failure, shown as
    // "保存盘点记录失败，请重试" or "完成盘点失败，请重试" (never the envelope's
    // message, which then still reads "成功").
    static QCoro::Task<backend::Result<QString>> saveCheck(QObject* context, StockCheckSaveEntity request);
    static QCoro::Task<backend::Result<QString>> saveInout(QObject* context, StockCheckSaveEntity request);
    // The body of a save: memo "新增盘点，保存盘点" when saving the record, empty
    // when finishing.
    static StockCheckSaveEntity saveRequest(const QString& checkId, const QString& checkerId, bool finish);

    // The goods hits of a scanned text in the store's warehouse. An empty
    // text sends nothing and finds nothing.
    static QCoro::Task<backend::Result<Rows>> searchPtypeByScan(QObject* context, QString scanned);
    // The full goods rows of a goods query.
    static QCoro::Task<backend::Result<Rows>> getPtypes(QObject* context, StockCheckBillQueryEntity query);

    // The number proposed for a new stocktaking (no body).
    static QCoro::Task<backend::Result<QString>> getBillNumber(QObject* context);
    // The head of an existing stocktaking (the id is the bare body).
    static QCoro::Task<backend::Result<StockCreateEntity>> getCheckBillInfo(QObject* context, QString checkId);
    // Changes the checker; "盘点人修改成功" on success.
    static QCoro::Task<backend::Result<bool>> updateCheckModel(QObject* context, QString checkId, QString checkerId);

    // One page of a stocktaking's goods rows (data.list); each row's counted
    // text is its counted quantity when it is counted, else empty.
    static QCoro::Task<backend::Result<Rows>> getListStockCheckInfos(
        QObject* context, StockCheckInfosRequestEntity request);
    // One page of stocktakings (data.list). Without the right to view the
    // records nothing is sent: "没有盘点记录查看权限" is shown and the call
    // fails (reported).
    static QCoro::Task<backend::Result<std::vector<StockCheckRecordEntity>>> getListStockCheckRecord(
        QObject* context, StockCheckRecordRequestEntity request);
    // Deletes a stocktaking, posting its record back whole: 1 when the back
    // end accepted it, 0 otherwise (offline too).
    static QCoro::Task<int> deleteCheck(QObject* context, StockCheckRecordEntity record);
};

} // namespace stock
