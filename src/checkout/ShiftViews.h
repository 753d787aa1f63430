#pragma once

#include "checkout/ShiftRecords.h"
#include "checkout/ShiftRules.h"
#include "kit/pages/BaseCommonDialog.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPieSeries;
class QVBoxLayout;

namespace kit {
class ZeltoButton;
}

namespace checkout {

// The takings chart: a ring with the total in its middle on the left, one
// legend row per slice on the right. Rebuilt by setSlices; it keeps no state
// of its own.
class ShiftPieChart : public QWidget {
    Q_OBJECT
public:
    explicit ShiftPieChart(QWidget* parent = nullptr);

    // `total`: the text in the middle; none shows the sum of the slices.
    void setSlices(std::vector<PieSlice> slices, std::optional<core::Decimal> total = {});

    QPieSeries* series() const { return series_; }
    QString centreText() const;
    // The legend rows: name and value of each.
    QStringList legendTexts() const;

private:
    QPieSeries* series_ = nullptr;
    QLabel* centre_ = nullptr;
    QVBoxLayout* legend_ = nullptr;
    QStringList legendTexts_;
};

// The receipts of the shift by account ("收款明细"): account, amount in red,
// bill number, one row per line.
class ProceedsAccountDetial : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    explicit ProceedsAccountDetial(std::vector<AccountBalanceItem> lines, QWidget* parent = nullptr);

    // The texts of each row: account, amount, bill number.
    const std::vector<QStringList>& rowTexts() const { return rows_; }

protected:
    double dialogWidth() const override { return 1100; }
    double dialogHeight() const override { return 830; }
    QString title() const override { return QStringLiteral("收款明细"); }
    QWidget* buildContent() override;

private:
    std::vector<AccountBalanceItem> lines_;
    std::vector<QStringList> rows_;
};

// After a handover: "交接班已完成", a reprint of the slip (with the right)
// and "退出系统". Every way out closes it with true: the login ends.
class LoginOutDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    LoginOutDialog(std::function<void()> reprint, bool canReprint, QWidget* parent = nullptr);

    kit::ZeltoButton* reprintButton() const { return reprint_; }
    kit::ZeltoButton* exitButton() const { return exit_; }

protected:
    double dialogWidth() const override { return 550; }
    double dialogHeight() const override { return 300; }
    QString title() const override { return QStringLiteral("交接班"); }
    QWidget* buildContent() override;
    void onCloseButtonClick() override { closeDialog(true); }

private:
    std::function<void()> onReprint_;
    bool canReprint_;
    kit::ZeltoButton* reprint_ = nullptr;
    kit::ZeltoButton* exit_ = nullptr;
};

} // namespace checkout
