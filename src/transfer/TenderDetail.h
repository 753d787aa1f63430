#pragma once

#include "core/Json.h"
#include "model/bill/BillSaveResultDto.h"
#include "model/goodsbill/GoodsBillDto.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace transfer {

// A back-end date or date-time text as the local date "yyyy-MM-dd"; "" when
// absent or not a date. A text with a zone moves to the local zone first.
QString parseDate(const QString& text);

// "总数量:" and the exact sum of the quantities of the lines that count (a
// combo's own detail lines do not).
QString countText(const std::vector<model::GoodsDetailDto>& lines);

// The transfer bill shown beside the transfer list, without a window: it
// loads the chosen bill, says whether it may be received and printed, and
// posts a receipt.
class TenderDetail : public QObject {
    Q_OBJECT
public:
    explicit TenderDetail(QObject* parent = nullptr);

    const model::GoodsBillDto& bill() const { return bill_; }
    // outDetail, or inDetail when the bill has no out lines.
    const std::vector<model::GoodsDetailDto>& shownLines() const;
    bool isEmpty() const { return bill_.outDetail.empty() && bill_.inDetail.empty(); }

    // Goods coming into the own warehouse.
    bool isReceive() const;
    // ... still on their way, with the right to receive them.
    bool enableReceive() const;
    bool mayPrint() const { return printRight_; }

    // Loads the bill of a list row (none clears it). Only the answer to the
    // latest load is shown.
    QCoro::Task<void> load(std::optional<QString> vchcode);
    QCoro::Task<void> reload() { return load(shownVchcode_); }

    // Posts a receipt request (with its goods copies). Only an accepted
    // receipt prints (when automatic printing is on and allowed), raises the
    // local stock by the copies and, once the bill is complete, tells the
    // list; a refused one shows its reason. The bill is loaded again after
    // every answer.
    QCoro::Task<void> confirm(core::Json request);

    // What the detail uses of the till; tests replace them.
    std::function<void(const std::vector<model::GoodsDetailDto>& in)> raiseLocalStock;
    std::function<void(const model::GoodsBillDto&)> printBill;
    std::function<void(const QString&)> toastError;
    // Called after a receipt that completed the bill (the list reloads).
    std::function<void()> onChanged;

signals:
    void billChanged();

private:
    model::GoodsBillDto bill_;
    std::optional<QString> shownVchcode_;
    std::optional<QString> ownKtypeId_;
    bool receiveRight_ = false;
    bool printRight_ = false;
    bool autoPrintRight_ = false;
    int loads_ = 0;
};

} // namespace transfer
