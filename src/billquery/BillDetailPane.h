#pragma once

#include "billquery/BillDetail.h"
#include "devices/receipt/BillPrintJob.h"
#include "settings/ColumnConfig.h"

#include <QPointer>
#include <QWidget>
#include <set>
#include <vector>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace billquery {

// The right pane of the bill query: the shown bill's lines in the columns the
// cashier chose, its totals, payment and member, and in the sale-bill query
// the reprint. Draws what its BillDetail holds.
class BillDetailPane : public QWidget {
    Q_OBJECT
public:
    BillDetailPane(BillDetail* detail, QWidget* parent = nullptr);

    const std::vector<settings::ColumnConfig>& columns() const { return columns_; }
    // Reads the shown columns again (after the column settings changed).
    void reloadColumns();
    // Flips a top-level line's combo detail lines open or shut.
    void toggleExpanded(int line);
    bool isExpanded(int line) const { return expanded_.count(line) > 0; }
    // The column settings in a dialog (the header's gear).
    void openColumnSettings();
    // The reprint: asks "确认补打小票？", then prints one copy.
    QCoro::Task<void> reprint();
    // The printing the reprint goes through (the till's own by default).
    void setPrintServices(devices::BillPrintJob::Services services) { printServices_ = std::move(services); }

private:
    void redraw();
    QWidget* lineBlock(int index, const ShownLine& shown);
    QWidget* cellWidget(const QString& title, const model::GoodsDetailDto& line, bool comboDetail, bool comboWithDetails,
                        bool expanded);

    QPointer<BillDetail> detail_;
    std::vector<settings::ColumnConfig> columns_;
    std::set<int> expanded_;
    std::optional<devices::BillPrintJob::Services> printServices_;
    QStackedLayout* stack_ = nullptr;
    QWidget* empty_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* toggle_ = nullptr;
    QPushButton* inButton_ = nullptr;
    QPushButton* outButton_ = nullptr;
    QWidget* header_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QWidget* info_ = nullptr;
    QWidget* memberRow_ = nullptr;
    QLabel* memberName_ = nullptr;
    QLabel* memberPhone_ = nullptr;
    QLabel* memberArrow_ = nullptr;
    QPushButton* reprint_ = nullptr;
};

} // namespace billquery
