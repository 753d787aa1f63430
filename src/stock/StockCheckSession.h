#pragma once

#include "settings/StoreInfo.h"
#include "stock/StockCheckRules.h"
#include "stock/StockRecordRules.h"
#include "stock/StockUnsentCounts.h"
#include "stock/StocktakingRecords.h"

#include <QDateTime>
#include <QObject>
#include <QCoro/QCoroTask>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace stock {

// How a send of goods or counts ended: taken by the back end or not, and
// whether the cashier has been told why not.
struct SendResult {
    bool sent = false;
    bool reported = false;
};

// One stocktaking under work on the bill screen, without a window: its head,
// its mode, and every change of its goods sent to the back end as it
// happens. The screen and the goods table listen to its signals.
class StockCheckSession : public QObject {
    Q_OBJECT
public:
    // `record` is the stocktaking to open, none for a new one.
    StockCheckSession(std::optional<StockCheckRecordEntity> record, RecordRights rights, settings::StoreInfo store,
                      QDateTime startTime = QDateTime::currentDateTime(), QObject* parent = nullptr);

    QString checkId() const { return checkId_; }
    QString number() const { return number_; }
    QString dateText() const { return dateText_; }
    // The checker shown is the checker sent.
    QString checker() const { return checker_; }
    CheckTableType mode() const { return mode_; }
    bool editable() const { return editable_; }
    // A finished stocktaking's serial numbers change only with the modify right.
    bool serialsWritable() const { return editable_ || rights_.modify; }
    const settings::StoreInfo& store() const { return store_; }

    // A new stocktaking asks for its number; an opened one for its head.
    QCoro::Task<void> start();
    QCoro::Task<void> pickChecker(QString etypeId);
    // Goods or counts for the back end: the first create the stocktaking.
    // A single row added gets its detail id through `onDetailId`, so that its
    // next count changes it rather than adding it again.
    QCoro::Task<SendResult> send(std::vector<StockCheckInfoEntity> rows, bool insert, bool needLoad,
                                 bool isScanPtype = false, bool isSnno = false, QString scan = {},
                                 std::function<void(QString)> onDetailId = {});
    // A change of one row of the goods table (its count, its serial numbers,
    // or a new batch row when needLoad): held in `unsent()` until the back
    // end takes it. A failure the request entry has not shown is said here
    // (kCountNotSent); the result is then `reported`.
    QCoro::Task<SendResult> sendRow(StockCheckInfoEntity row, bool insert, bool needLoad,
                                    std::function<void(QString)> onDetailId = {});
    // The row changes the back end has not taken yet; the goods table shows
    // them on their rows.
    const std::shared_ptr<UnsentCounts>& unsent() const { return unsent_; }
    QCoro::Task<void> chooseGoods(std::vector<StockCheckInfoEntity> rows);
    // A scanned code. Codes are handled one after the other, in the order
    // they came: one that comes while another is being looked up or sent
    // waits its turn (the task then ends at once), so fast scans are all
    // counted and never race to create the stocktaking twice. The task of
    // the code that found the queue empty ends when the queue is empty again.
    QCoro::Task<void> scan(QString text);
    // Whether a code is being handled; codes waiting behind it.
    bool scanning() const { return scanning_; }
    int scansWaiting() const { return int(scans_.size()); }
    // "全仓盘点": the whole warehouse, counted into a new stocktaking.
    void wholeWarehouse();
    QCoro::Task<void> deleteDetail(QString detailId, bool whole);
    // "保存盘点记录" or "完成盘点"; true when the screen may close. Row
    // changes that failed are sent again first; while any is still not
    // taken, nothing is saved.
    QCoro::Task<bool> save(bool finish);

signals:
    void headChanged();
    // The table drops its rows and loads page 1 for the id.
    void reloadTable(QString checkId, bool isScanPtype);
    // The table draws its rows again without asking.
    void redrawTable();
    void message(QString text);
    // A row change was held, taken, or failed.
    void unsentChanged();

private:
    void reloadTab(bool isScanPtype, bool needLoad);
    QCoro::Task<void> scanOne(QString text);
    QCoro::Task<SendResult> sendUnsent();
    void letGo();

    std::optional<StockCheckRecordEntity> record_;
    RecordRights rights_;
    settings::StoreInfo store_;
    QDateTime startTime_;
    QString checkId_;
    QString number_;
    QString dateText_;
    QString checker_;
    CheckTableType mode_ = CheckTableType::select;
    bool editable_ = true;
    bool creating_ = false;
    bool scanning_ = false;
    std::deque<QString> scans_;
    std::shared_ptr<UnsentCounts> unsent_ = std::make_shared<UnsentCounts>();
};

} // namespace stock
