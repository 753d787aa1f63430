#pragma once

#include "billquery/BillQueryRules.h"
#include "model/goodsbill/GoodsBillDto.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace billquery {

// A top-level line of the detail table with the detail lines of its combo.
struct ShownLine {
    model::GoodsDetailDto line;
    std::vector<model::GoodsDetailDto> comboDetails;
};

// Top-level lines of a loaded line list, in source order: a combo line
// carries the lines whose comboRowParId is its comboRowId; any other line
// stays only when it belongs to no combo.
std::vector<ShownLine> topLevelLines(const std::vector<model::GoodsDetailDto>& source);

// The detail pane's bill: loads the selected row's bill and says what the
// pane shows. A selection made while an older load still runs wins: the
// older reply is dropped when it comes.
class BillDetail : public QObject {
    Q_OBJECT
public:
    // Loads a bill by code and kind text; none when it cannot be had.
    using Loader = std::function<QCoro::Task<std::optional<model::GoodsBillDto>>(QString vchcode, QString vchtype)>;

    explicit BillDetail(OrderBillType mode, Loader loader = {}, QObject* parent = nullptr);

    // Shows the selected row's bill (none: the empty state), with the row's
    // total text. True when this selection's bill is now shown; false when a
    // newer selection came first.
    QCoro::Task<bool> select(std::optional<QString> vchcode, std::optional<QString> vchtype, QString total);

    const model::GoodsBillDto& bill() const { return bill_; }
    // The code of the row whose bill is shown; empty before a load.
    const QString& shownVchcode() const { return shownVchcode_; }
    // The pane shows its empty state ("暂无权限查看或数据不存在").
    bool isEmpty() const { return bill_.outDetail.empty() && bill_.inDetail.empty(); }
    // The toggle "换入商品|换出商品" of an exchange bill.
    bool showsExchangeToggle() const;
    // The lines of the table: in-lines when there are any (for an exchange,
    // only while "换入商品" is chosen), else out-lines.
    std::vector<ShownLine> shownLines(bool inChosen) const;
    std::vector<ShownLine> shownLines() const { return shownLines(inChosen_); }
    // The exchange toggle: "换入商品" (true) or "换出商品"; it keeps its choice
    // from one bill to the next.
    bool inChosen() const { return inChosen_; }
    void chooseIn(bool in);
    // "补打小票": in the sale-bill query, with the reprint right, not for
    // exchange bills.
    bool mayReprint() const;
    // The shown bill was printed and now counts `printCount` copies; kept
    // while that bill is still the one shown.
    void printed(const QString& vchcode, long long printCount);
    // The shown bill as a held bill handed back to the sale: none unless it
    // is the bill of the row asked for (a load of another row still running).
    std::optional<model::GoodsBillDto> takeBack(const QString& rowVchcode) const;

    static inline const QString kEmptyText = QStringLiteral("暂无权限查看或数据不存在");
    static inline const QString kReprintQuestion = QStringLiteral("确认补打小票？");

    OrderBillType mode() const { return mode_; }
    // A selection is still loading (its bill is not shown yet).
    bool isLoading() const { return shownSelection_ != selection_; }
    // Waits until the latest selection's bill is shown.
    QCoro::Task<void> settled();

Q_SIGNALS:
    // A selection's bill (or the empty state) is now shown.
    void loaded();
    // The exchange toggle changed sides.
    void toggled();

private:
    OrderBillType mode_;
    Loader loader_;
    model::GoodsBillDto bill_;
    QString shownVchcode_;
    QString shownVchtype_;
    quint64 selection_ = 0;
    quint64 shownSelection_ = 0;
    bool inChosen_ = true;
};

} // namespace billquery
