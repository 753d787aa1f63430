#pragma once

#include "checkout/ShiftHandover.h"
#include "checkout/ShiftSaleReport.h"
#include "kit/pages/BaseStatefulPage.h"

#include <QPointer>
#include <optional>

class QCheckBox;
class QLabel;
class QTableWidget;

namespace kit {
class ZeltoButton;
}

namespace checkout {

class ShiftPieChart;

// The shift handover screen ("交接班"): who and where, the bill counts, the
// takings by account and the drawer as three rings, and the handover. It
// loads when first shown; "交接班" is enabled once both loads arrived, and a
// failed load shows "重新加载", which asks again.
class ShiftChangesPage : public kit::BaseStatefulPage {
    Q_OBJECT
public:
    explicit ShiftChangesPage(QWidget* parent = nullptr);
    // With other services (tests) and clock.
    ShiftChangesPage(ShiftHandoverServices services, std::function<QDateTime()> now, QWidget* parent = nullptr);

    // The entry of the home menu and the shift hotkey: pushes the screen.
    static void open(QWidget* from);

    ShiftHandover& handover() { return *handover_; }
    kit::ZeltoButton* handOverButton() const { return handOver_; }
    kit::ZeltoButton* reportButton() const { return report_; }
    kit::ZeltoButton* retryButton() const { return retry_; }
    QCheckBox* printSwitch() const { return print_; }
    QLabel* detailLink() const { return detail_; }
    ShiftPieChart* countChart() const { return countChart_; }
    ShiftPieChart* salesChart() const { return salesChart_; }
    ShiftPieChart* drawerChart() const { return drawerChart_; }
    // The header's three figures: bills, takings, drawer.
    QStringList headerFigures() const;

    // The actions behind the controls.
    QCoro::Task<void> showDetail();
    QCoro::Task<void> openReport();

    // The after-handover dialog of the till.
    static QCoro::Task<void> showDoneDialog(QObject* context, std::function<void()> reprint, bool canReprint);

protected:
    QString getActionBarTitle() override { return QStringLiteral("交接班"); }
    std::optional<QCoro::Task<void>> onInitState() override;
    QWidget* buildLeftBody() override;

private:
    void refresh();

    ShiftHandover* handover_ = nullptr;
    std::optional<QCoro::Task<bool>> loading_;
    std::optional<QCoro::Task<bool>> running_;
    QLabel* billCount_ = nullptr;
    QLabel* saleAmount_ = nullptr;
    QLabel* drawer_ = nullptr;
    QLabel* saleOut_ = nullptr;
    QLabel* detail_ = nullptr;
    QCheckBox* print_ = nullptr;
    kit::ZeltoButton* handOver_ = nullptr;
    kit::ZeltoButton* report_ = nullptr;
    kit::ZeltoButton* retry_ = nullptr;
    ShiftPieChart* countChart_ = nullptr;
    ShiftPieChart* salesChart_ = nullptr;
    ShiftPieChart* drawerChart_ = nullptr;
};

// The goods sales report of the shift ("商品销售报表"): one row per goods
// item and SKU, sortable by its number columns, and the totals under it.
class ShiftSalesRecordPage : public kit::BaseStatefulPage {
    Q_OBJECT
public:
    // `window`: the shift's start and end (an hour after now).
    explicit ShiftSalesRecordPage(ShiftWindow window, QWidget* parent = nullptr);

    const ShiftSaleReport& report() const { return report_; }
    const ShiftChangeRecordSum& sum() const { return sum_; }
    QTableWidget* table() const { return table_; }
    QTableWidget* totals() const { return totals_; }

    // Loads (or, once loaded, sorts again): a header tap.
    QCoro::Task<void> tapHeader(int column);
    QCoro::Task<void> load();

protected:
    QString getActionBarTitle() override { return QStringLiteral("商品销售报表"); }
    std::optional<QCoro::Task<void>> onInitState() override;
    QWidget* buildLeftBody() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showRows();
    void showTotals();
    void applyWidths();

    ShiftWindow window_;
    ShiftSaleReport report_;
    ShiftChangeRecordSum sum_;
    bool loading_ = false;
    QTableWidget* table_ = nullptr;
    QTableWidget* totals_ = nullptr;
};

} // namespace checkout
