#pragma once

#include "backend/RequestError.h"
#include "core/Alive.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/goods/PtypeSerialNoDto.h"
#include "transfer/TransferColumns.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kit {
class BaseCommonDialog;
class FilterTimeRange;
} // namespace kit

// The parts both management screens ("要货管理", "调货管理") and their table
// dialogs ("确认发货", "确认入库") are built of; each screen keeps only what
// is its own (its filters, its call, its buttons).
namespace transfer {

// A scroll area over `inner`, which it owns.
QScrollArea* scrolled(QWidget* inner);
// A scroll area over a column of rows; `rows` is set to the column.
QScrollArea* scrolledRows(QVBoxLayout*& rows);

// ---- the management screens

// The top bar: "时间范围", the screen's own filters, "单据编号" and "查询";
// Enter in the number field searches too.
class ManageFilterBar : public QWidget {
    Q_OBJECT
public:
    ManageFilterBar(std::function<QDateTime()> latestEnd, std::function<void()> search, QWidget* parent = nullptr);
    kit::FilterTimeRange* range() const { return range_; }
    QLineEdit* numberField() const { return number_; }
    // A widget of the screen's filters, after those added before it.
    void addFilter(QWidget* filter);

private:
    QHBoxLayout* row_ = nullptr;
    kit::FilterTimeRange* range_ = nullptr;
    QLineEdit* number_ = nullptr;
    int filters_ = 0;
};

// One bill of a management list as its row shows it.
struct ListedBill {
    QString number, date, state;
    bool chosen = false;
    std::function<void()> onTap;
};

// The bill list on the left: a row a bill (number, then date and state),
// the chosen one marked, "暂无数据" when there is none, and "加载更多" while
// the last page came full.
class BillListColumn : public QWidget {
    Q_OBJECT
public:
    explicit BillListColumn(std::function<void()> loadMore, QWidget* parent = nullptr);
    void setRows(const std::vector<ListedBill>& rows, bool more);
    // The column below the list, for a screen's own button.
    QVBoxLayout* column() const { return column_; }

private:
    QVBoxLayout* column_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QPushButton* more_ = nullptr;
};

// The pages of a management list: 20 bills a page, and only the answer to
// the latest load counts.
template <class Row>
class BillPages {
public:
    static constexpr std::size_t kPageSize = 20;

    const std::vector<Row>& rows() const { return rows_; }
    long long nextPage() const { return next_; }
    bool hasMore() const { return more_; }

    // Takes page `pageIndex` from `reply`: page 1 replaces the rows, a later
    // page adds to them. False, with nothing changed, for a failed reply, an
    // answer a newer load has overtaken, or a context that has gone.
    QCoro::Task<bool> load(QObject* context, long long pageIndex, QCoro::Task<backend::Result<std::vector<Row>>> reply)
    {
        const core::Alive alive(context);
        const int mine = ++loads_;
        auto got = co_await std::move(reply);
        if (!alive || mine != loads_ || !got)
            co_return false;
        if (pageIndex == 1)
            rows_.clear();
        more_ = got.value().size() >= kPageSize;
        for (auto& r : got.value())
            rows_.push_back(std::move(r));
        next_ = pageIndex + 1;
        co_return true;
    }

private:
    std::vector<Row> rows_;
    long long next_ = 1;
    bool more_ = false;
    int loads_ = 0;
};

// The goods of the bill shown beside a management list: "商品信息" with the
// total count, a row a line (picture, name, barcode, unit, quantity), the
// warehouses and the handler, the bill date, and the screen's buttons below;
// "暂无数据" while no bill is shown.
class BillGoodsPane : public QWidget {
    Q_OBJECT
public:
    explicit BillGoodsPane(QWidget* parent = nullptr);
    QLabel* countLabel() const { return count_; }
    QLabel* dateLabel() const { return date_; }
    // The row of the screen's buttons.
    QHBoxLayout* buttonRow() const { return buttons_; }

    void showNothing();
    template <class Bill>
    void showBill(const Bill& bill, const std::vector<model::GoodsDetailDto>& lines)
    {
        showBill(lines, bill.kfullname.value_or(QString()), bill.kfullname2.value_or(QString()),
                 bill.efullname.value_or(QString()), bill.date.value_or(QString()));
    }

private:
    void showBill(const std::vector<model::GoodsDetailDto>& lines, const QString& outWarehouse,
                  const QString& inWarehouse, const QString& handler, const QString& date);

    QWidget* empty_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* lines_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* info_ = nullptr;
    QLabel* date_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
};

// ---- the table dialogs

// "设置": closes the dialog, then opens the column drawer.
QPushButton* columnSettingsButton(kit::BaseCommonDialog* dialog, std::function<void()> openColumnConfig);
// "确认" and "取消" at the right end; "取消" closes the dialog.
QHBoxLayout* confirmCancelRow(kit::BaseCommonDialog* dialog, std::function<void()> confirm);

// Goods name and SKU as one text.
QString lineName(const model::GoodsDetailDto& line);
// Serial numbers joined by ",".
QString serialsText(const std::vector<model::PtypeSerialNoDto>& serials);
// What a line shows in a column: its own fields (the serial numbers it
// carries in "序列号"); empty for the receipt's quantity columns, which the
// receipt fills itself.
QString lineColumnText(const model::GoodsDetailDto& line, ColumnType column);

// A quantity field: centred, digits with at most two places.
QLineEdit* makeQuantityField(const QString& text);
// Shows a quantity the rules settled on after an edit (the cursor at its
// end) and says their correction, if any, over `host`.
void showSettledQty(QWidget* host, QLineEdit* field, const QString& text, const QString& toast);

} // namespace transfer
