#pragma once

#include "billquery/BillDetail.h"
#include "billquery/BillQueryRules.h"
#include "kit/pages/BaseStatefulPage.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "sale/HeldBill.h"

#include <QDateTime>
#include <QPointer>
#include <optional>
#include <vector>

class QLineEdit;

namespace kit {
class FilterTimeRange;
}

Q_DECLARE_METATYPE(model::GoodsBillDto)

namespace billquery {

class BillList;
class BillDetailPane;

// The bill query ("销售单据查询") and the held bills ("取单"): the list on the
// left, the selected bill on the right. In held-bill mode the page closes
// with the taken bill as its result.
class BillQueryPage : public kit::BaseStatefulPage {
    Q_OBJECT
public:
    BillQueryPage(OrderBillType mode, bool crossCashBill, QWidget* parent = nullptr);

    OrderBillType mode() const { return mode_; }
    const std::vector<model::OrderBillItem>& rows() const;
    // The selected row's index; -1 without a selected row.
    int selectedRow() const { return selectedRow_ ? selected_ : -1; }
    BillDetail& detail() { return *detail_; }
    BillList* list() const { return list_; }
    BillDetailPane* pane() const { return pane_; }
    kit::FilterTimeRange* timeRange() const { return range_; }

    // The actions behind the buttons, for the buttons and for tests.
    // "查询": the filter bar's texts to the list, from page 1; done when the
    // first row's bill is shown.
    QCoro::Task<void> reload();
    // A tap on a row; done when its bill is shown.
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
    void onSelected(int index, const std::optional<model::OrderBillItem>& row);
    bool takeBack(const QString& vchcode);

    OrderBillType mode_;
    bool crossCashBill_;
    QDateTime openedAt_;
    QPointer<BillDetail> detail_;
    int selected_ = 0;
    std::optional<model::OrderBillItem> selectedRow_;
    std::optional<model::GoodsBillDto> taken_;

    kit::FilterTimeRange* range_ = nullptr;
    QLineEdit* billNumber_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* payOutNo_ = nullptr;
    QPointer<QWidget> uploadButton_;
    BillList* list_ = nullptr;
    BillDetailPane* pane_ = nullptr;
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
