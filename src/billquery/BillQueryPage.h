#pragma once

#include "billquery/BillDetail.h"
#include "billquery/BillQueryRules.h"
#include "kit/pages/BaseStatefulPage.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "sale/HeldBill.h"

#include <QPointer>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

Q_DECLARE_METATYPE(model::GoodsBillDto)

namespace billquery {

// The bill query ("销售单据查询") and the held bills ("取单"): the list on the
// left, the selected bill on the right. In held-bill mode the page closes
// with the taken bill as its result.
class BillQueryPage : public kit::BaseStatefulPage {
    Q_OBJECT
public:
    BillQueryPage(OrderBillType mode, bool crossCashBill, QWidget* parent = nullptr);

    OrderBillType mode() const { return mode_; }
    const std::vector<model::OrderBillItem>& rows() const { return rows_; }
    int selectedRow() const { return selected_; }
    BillDetail& detail() { return *detail_; }

    // The actions behind the buttons, for the buttons and for tests.
    QCoro::Task<void> reload();
    QCoro::Task<void> selectRow(int index);
    QCoro::Task<void> deleteSelected();
    // The held bill of the selected row, when the detail holds it.
    bool takeBackSelected();
    QCoro::Task<void> uploadOffline();

    // The bill taken back, once the page closed with one.
    const std::optional<model::GoodsBillDto>& takenBill() const { return taken_; }

protected:
    QString getActionBarTitle() override;
    std::vector<QWidget*> appBarActions() override;
    QWidget* buildTopBody() override;
    QWidget* buildLeftBody() override;
    QWidget* buildRightBody() override;

private:
    void showRows();
    void showDetail();
    model::BillListScreenFilter filter() const;

    OrderBillType mode_;
    bool crossCashBill_;
    QPointer<BillDetail> detail_;
    std::vector<model::OrderBillItem> rows_;
    int selected_ = -1;
    std::optional<model::GoodsBillDto> taken_;
    QString startTime_, endTime_;

    QLineEdit* billNumber_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* payOutNo_ = nullptr;
    QListWidget* list_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* info_ = nullptr;
    QLabel* empty_ = nullptr;
    QPushButton* reprint_ = nullptr;
    QPushButton* takeBack_ = nullptr;
};

// The sale screen's "取单": the page in held-bill mode, answered with the
// bill taken.
class BillQueryHeldOpener : public sale::HeldBillOpener {
public:
    explicit BillQueryHeldOpener(QWidget* context)
        : context_(context)
    {
    }
    QCoro::Task<std::optional<model::GoodsBillDto>> openHeldBills(bool crossCashBill) override;

private:
    QPointer<QWidget> context_;
};

} // namespace billquery
