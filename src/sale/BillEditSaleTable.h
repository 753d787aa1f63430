#pragma once

#include "model/enums/BillEnums.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "sale/BaseTableWidget.h"
#include "sale/BillEditSaleTableBase.h"
#include "sale/BillEditSaleTableRules.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace sale {

class SaleBusiness;

// The goods table of the sale screens: one row per line of the bill under
// work in the columns the cashier chose, with the quantity stepper, the
// delete icon, the serial numbers, the combo switch, the promotion hints and
// a tap that opens the line's detail. The table edits the bill's lines in
// place and reports each change through `onChanged`; the screen reprices and
// calls `refresh` (the table also redraws itself after its own changes).
class BillEditSaleTable : public BillEditSaleTableBase {
    Q_OBJECT
public:
    BillEditSaleTable(model::BillType billType, model::GoodsBillDto& bill, IndexScrollerController* controller,
                      QWidget* parent = nullptr);
    // Over a screen's bill under work: its kind and bill, and changes go to
    // its line-change pipeline unless another callback is set.
    BillEditSaleTable(SaleBusiness& business, IndexScrollerController* controller, QWidget* parent = nullptr);
    ~BillEditSaleTable() override;

    // Another bill object to show (the screen replaced its bill).
    void setBill(model::GoodsBillDto& bill);

    // Reads the columns and the lines again and redraws. While a quantity is
    // being typed the redraw waits until the field is left.
    void refresh();

    BillEditSaleTableRules& rules() { return *rules_; }
    BaseTableWidget* table() const { return table_; }
    model::BillType billType() const { return rules_->billType(); }

    // The column choice in a dialog; every change redraws the table.
    void openColumnConfig();
    // The serial-number binding of the line `key`.
    QCoro::Task<void> showSnDetail(LineKey key);

    static constexpr double detailWidth = 604;
    static constexpr double detailHeight = 830;

signals:
    // After every change of the lines (besides `onChanged`).
    void linesChanged(bool requestSearchFocus);

protected:
    BillEditSaleTable(std::unique_ptr<BillEditSaleTableRules> rules, IndexScrollerController* controller,
                      QWidget* parent);

    virtual std::vector<QWidget*> buildTitleWidget();
    virtual BaseTableContent buildContentWidget(std::size_t index);

    // Cell builders the selectable table shares.
    QWidget* buildCount(std::size_t index);
    QWidget* buildName(std::size_t index, const BaseTableContentConfig& config);
    QWidget* buildLabel(const QString& text, settings::ColumnType type, std::optional<QColor> color = std::nullopt);
    QWidget* buildTitleCell(std::size_t column, QWidget* leading = nullptr);
    // The cell with the column's alignment and insets.
    QWidget* inset(QWidget* cell, settings::ColumnType type, int left = 30, int right = 20);
    QWidget* deleteIcon(std::size_t index);

    void rebuildNow();
    void scheduleRebuild();
    void reported(bool requestSearchFocus) override;
    // The redraw follows once the control's event is over.
    void act(const std::function<void()>& action) override;
    void pressEnded() override;

    BaseTableWidget* table_ = nullptr;
    bool rebuildPending_ = false;
    bool rebuildQueued_ = false;
    int handling_ = 0;

private:
    void init();
};

} // namespace sale
