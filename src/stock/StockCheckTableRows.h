#pragma once

#include "stock/StockCheckRules.h"
#include "stock/StockCountRules.h"
#include "stock/StockDialogRules.h"
#include "stock/StocktakingRecords.h"

#include <functional>
#include <vector>

namespace stock {

// The goods rows the stocktaking table holds and what the cashier does with
// them, without a window. Changes go to `onChange` (the rows, whether they
// are new to the stocktaking, whether the table must reload) and deletions
// to `onDelete` (a detail id, or the whole stocktaking); the bill screen
// sends them.
class StockCheckTableRows {
public:
    // `index`: the table row the change came from.
    using Change = std::function<void(std::vector<StockCheckInfoEntity> rows, bool insert, bool needLoad, int index)>;
    using Delete = std::function<void(QString detailId, bool whole)>;

    Change onChange;
    Delete onDelete;

    QString checkId;
    CheckTableType mode = CheckTableType::select;
    bool editable = true;
    // Serial numbers of a finished stocktaking are only shown unless the
    // user may change it.
    bool serialsWritable = true;
    bool scanFlag = false;
    int pageIndex = 1;
    bool hasMore = true;

    const std::vector<StockCheckInfoEntity>& rows() const { return rows_; }
    StockCheckInfoEntity& row(int index) { return rows_.at(std::size_t(index)); }

    StockCheckInfosRequestEntity request(const std::optional<QString>& ktypeId) const;
    // A page that arrived for `page`: page 1 replaces the rows. A row's
    // count text is its count while it is counted.
    void applyPage(int page, std::vector<StockCheckInfoEntity> got);

    // What the table shows after an action: a toast, and whether its rows
    // are drawn again.
    struct Effect {
        QString toast;
        bool error = false;
        bool redraw = false;
    };

    // The count field of a row reports `text` (submitted or left). One edit
    // is handled once; `edited` starts a new one.
    Effect enterCount(int index, const QString& text);
    void edited(int index);

    // The clear icon: what deleting the row would do. The caller confirms
    // with the user, then calls deleteRow.
    DeleteDecision deleteDecision(int index) const;
    void deleteRow(int index);

    // "新增批次" of the action sheet: empty when the dialog may open.
    QString batchRefusal(int index) const;
    // The batch dialog handed over a batch: a new row of the same goods.
    void addBatch(int index, const BatchForm::Batch& batch);

    // The serial numbers of a row, and whether its dialog may change them.
    QStringList serials(int index) const;
    bool serialsEditable() const { return serialsWritable; }
    // The serial-number dialog confirmed `serials` for the row.
    Effect confirmSerials(int index, const QStringList& serials);

    // The back end's id for a row that was added: stored unless the rows
    // were replaced meanwhile.
    void storeDetailId(int index, const StockCheckInfoEntity& sent, const QString& detailId);

    // The text of the difference cell: a computed difference keeps one
    // decimal place, one the back end sent keeps its form.
    static QString adjustText(const core::Json& adjustQty);

private:
    void applyCount(StockCheckInfoEntity& r);
    std::vector<StockCheckInfoEntity> rows_;
    std::vector<CountEdit> edits_;
};

} // namespace stock
