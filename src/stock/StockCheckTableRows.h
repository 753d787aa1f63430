#pragma once

#include "stock/StockCheckRules.h"
#include "stock/StockCountRules.h"
#include "stock/StockDialogRules.h"
#include "stock/StockUnsentCounts.h"
#include "stock/StocktakingRecords.h"

#include <functional>
#include <memory>
#include <vector>

namespace stock {

// A row action whose row a reload took away while its dialog was open.
inline const QString kRowReloaded = QStringLiteral("商品列表已刷新，请重新操作");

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
    // The row changes the back end has not taken yet (none: nothing is held).
    std::shared_ptr<UnsentCounts> unsent;

    const std::vector<StockCheckInfoEntity>& rows() const { return rows_; }
    StockCheckInfoEntity& row(int index) { return rows_.at(std::size_t(index)); }

    StockCheckInfosRequestEntity request(const std::optional<QString>& ktypeId) const;
    // A page that arrived for `page`: page 1 replaces the rows. A row's
    // count text is its count while it is counted; a row with a change the
    // back end has not taken shows that change.
    void applyPage(int page, std::vector<StockCheckInfoEntity> got);
    // The row has a change that failed to reach the back end.
    bool isUnsent(int index) const;

    // What the table shows after an action: a toast, and whether its rows
    // are drawn again.
    struct Effect {
        QString toast;
        bool error = false;
        bool redraw = false;
    };

    // The count field of a row reports `text`, submitted (Enter) or left
    // (Tab, a click elsewhere). One edit is handled once; `edited` starts a
    // new one. A count that failed to reach the back end goes out again when
    // submitted. A refused count stays typed on its row (see `typedText`).
    Effect enterCount(int index, const QString& text, bool submitted = false);
    // The field now holds `text`, typed by the cashier.
    void edited(int index, const QString& text);
    void edited(int index);

    // What the cashier typed into a row's count that the row does not hold:
    // still being typed, or refused. It stays with its row, through reloads
    // of the table, until a count is taken for the row.
    struct Typed {
        StockCheckInfoEntity row; // names the row
        QString text;
        QString refusal; // why it was last refused; empty for never
        bool checked = false; // not edited since it was refused
    };
    // The text the row's count field shows.
    QString shownText(int index) const;
    // Why the count typed on the row was refused; empty for none.
    QString refusalOf(int index) const;
    // Checks now every count typed and not yet checked, as leaving its
    // field would (the save's button does not always take the focus).
    void checkTyped();
    // Another stocktaking or mode: nothing typed applies any more.
    void forgetTyped() { typed_.clear(); }
    // The save's answer while a refused count is typed: the first such row,
    // by its number and name, and why; empty when there is none.
    QString refusedSaveMessage() const;

    // A row named before a dialog opens, found again when it closes: the
    // rows may have been reloaded meanwhile.
    struct RowRef {
        int index = -1;
        StockCheckInfoEntity row;
    };
    RowRef rowRef(int index) const;
    // Where the row is now; -1 when the loaded rows no longer hold it.
    int indexOf(const RowRef& ref) const;

    // The clear icon: what deleting the row would do. The caller confirms
    // with the user, then calls deleteRow.
    DeleteDecision deleteDecision(int index) const;
    Effect deleteRow(const RowRef& ref);
    void deleteRow(int index) { deleteRow(rowRef(index)); }

    // "新增批次" of the action sheet: empty when the dialog may open.
    QString batchRefusal(int index) const;
    // The batch dialog handed over a batch: a new row of the same goods.
    Effect addBatch(const RowRef& ref, const BatchForm::Batch& batch);
    void addBatch(int index, const BatchForm::Batch& batch) { addBatch(rowRef(index), batch); }

    // The serial numbers of a row, and whether its dialog may change them.
    QStringList serials(int index) const;
    bool serialsEditable() const { return serialsWritable; }
    // The serial-number dialog confirmed `serials` for the row.
    Effect confirmSerials(const RowRef& ref, const QStringList& serials);
    Effect confirmSerials(int index, const QStringList& serials) { return confirmSerials(rowRef(index), serials); }

    // The back end's id for a row that was added, stored on that row (found
    // again when the rows were reloaded meanwhile).
    void storeDetailId(int index, const StockCheckInfoEntity& sent, const QString& detailId);

    // The text of the difference cell: a computed difference keeps one
    // decimal place, one the back end sent keeps its form.
    static QString adjustText(const core::Json& adjustQty);

private:
    void applyCount(StockCheckInfoEntity& r);
    Typed* typedOf(const StockCheckInfoEntity& row);
    const Typed* typedOf(const StockCheckInfoEntity& row) const;
    void dropTyped(const StockCheckInfoEntity& row);
    bool valid(int index) const { return index >= 0 && std::size_t(index) < rows_.size(); }
    std::vector<StockCheckInfoEntity> rows_;
    std::vector<CountEdit> edits_;
    std::vector<Typed> typed_;
};

// The save refused while a count typed on a row is refused.
QString refusedRowMessage(int rowNumber, const QString& goodsName, const QString& refusal);

} // namespace stock
