#pragma once

#include "kit/pages/BaseStatefulPage.h"
#include "transfer/TenderBillSession.h"
#include "transfer/TransferUi.h"

#include <QCoro/QCoroTask>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace transfer {

// "库存调拨" / "要货申请": goods lines collected by scan, the store that
// receives or supplies them, the salesman, and the submit; the rules live in
// TenderBillSession. A requisition first asks whether head office or another
// store is asked.
class TenderBillPage : public kit::BaseStatefulPage {
    Q_OBJECT
public:
    explicit TenderBillPage(TenderBillType mode);
    ~TenderBillPage() override;

    // The home menu's entries: "库存调拨" (transfer) and "要货申请"
    // (requisition). Completes when the screen is closed.
    static QCoro::Task<void> open(QWidget* from, TenderBillType mode);
    static void openTransfer(QWidget* from) { open(from, TenderBillType::StockBillApply).then([] {}); }
    static void openRequisition(QWidget* from) { open(from, TenderBillType::TenderBillApply).then([] {}); }

    TenderBillSession& session() { return *session_; }
    QLineEdit* goodsField() const { return goodsField_; }
    QPushButton* storeBox() const { return storeBox_; }
    QLabel* totalLabel() const { return total_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* submitButton() const { return submit_; }
    QPushButton* salesmanBox() const { return salesmanBox_; }
    QWidget* rowsArea() const { return rowsArea_; }

    // "向总部要货" (true) or "向门店要货" (false); none leaves head office.
    void answerHeadOffice(std::optional<bool> headOffice);

protected:
    QString getActionBarTitle() override { return titleOf(mode_); }
    std::optional<QCoro::Task<void>> onInitState() override;
    std::vector<QWidget*> appBarActions() override;
    QWidget* buildTopBody() override;
    QWidget* buildLeftBody() override;
    QWidget* buildBottomBody() override;

private:
    QCoro::Task<void> askHeadOffice();
    void refresh();
    void rebuildRows();
    void showStores();
    void chooseSalesman();
    QCoro::Task<void> chooseGoods();

    TenderBillType mode_;
    WidgetBillUi ui_;
    WidgetScanUi scanUi_;
    std::unique_ptr<TenderBillSession> session_;
    QLineEdit* goodsField_ = nullptr;
    QWidget* storeRow_ = nullptr;
    QPushButton* storeBox_ = nullptr;
    QPushButton* salesmanBox_ = nullptr;
    QWidget* rowsArea_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QLabel* total_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* submit_ = nullptr;
    bool rebuildQueued_ = false;
};

} // namespace transfer
