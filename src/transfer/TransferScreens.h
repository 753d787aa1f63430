#pragma once

#include "kit/pages/BaseCommonDialog.h"
#include "kit/pages/BaseStatefulPage.h"
#include "transfer/TenderDetail.h"
#include "transfer/TenderReceipt.h"
#include "transfer/TransferColumns.h"
#include "transfer/TransferLists.h"
#include "transfer/TransferParts.h"
#include "transfer/TransferUi.h"

#include <QCheckBox>
#include <QCoro/QCoroTask>
#include <functional>
#include <map>
#include <memory>

class QLabel;
class QLineEdit;
class QComboBox;
class QVBoxLayout;

namespace kit {
class FilterTimeRange;
}

namespace transfer {

// "选择列表中显示的字段": the optional columns of the receipt (receive) or the
// ship table (send), each switch stored at once; fixed columns show ticked
// without a switch.
class ColumnConfigDrawer : public QWidget {
    Q_OBJECT
public:
    explicit ColumnConfigDrawer(Type type, QWidget* parent = nullptr);
    // The switch of a column key; null for a fixed or an absent column.
    QCheckBox* switchOf(const QString& key) const;
    int rowCount() const { return rows_; }

private:
    Type type_;
    TenderManageConfig receipt_;
    TransferAndAllocateConfig ship_;
    std::map<QString, QCheckBox*> switches_;
    int rows_ = 0;
};

// "确认入库": the lines of an incoming transfer with the columns switched on,
// the quantity received and the serial numbers of each; closes with the
// receipt request (a core::Json in the QVariant's string form) on "确认".
class TenderConfirmDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    TenderConfirmDialog(model::GoodsBillDto bill, std::function<void()> openColumnConfig);

    TenderReceipt& receipt() { return receipt_; }
    QLineEdit* quantityField(std::size_t line) const;
    QCheckBox* autoPrintBox() const { return autoPrint_; }
    // "确认": the request, or the toast when nothing is received.
    void confirm();
    // The serial-number choice of a line (the dialog's multi-select).
    QCoro::Task<void> chooseSerials(std::size_t line);

    static std::optional<core::Json> resultOf(const QVariant& v);

protected:
    double dialogWidth() const override { return 1800; }
    double dialogHeight() const override { return 800; }
    QString title() const override { return QStringLiteral("确认入库"); }
    QWidget* buildTitle() override;
    QWidget* buildContent() override;

private:
    QWidget* cellOf(std::size_t line, ColumnType column);

    TenderReceipt receipt_;
    std::function<void()> openColumnConfig_;
    TenderManageConfig config_;
    bool columnRight_ = false;
    bool autoPrintRight_ = false;
    std::vector<QLineEdit*> fields_;
    std::vector<QLabel*> serialCells_;
    QCheckBox* autoPrint_ = nullptr;
};

// The transfer beside the list: goods, warehouses, handler, date, and
// "确认入库" / "打印".
class TenderDetailPages : public BillGoodsPane {
    Q_OBJECT
public:
    explicit TenderDetailPages(std::function<void()> openColumnConfig, QWidget* parent = nullptr);
    TenderDetail& detail() { return *detail_; }
    QPushButton* receiveButton() const { return receive_; }
    QPushButton* printButton() const { return print_; }
    QCoro::Task<void> receive();

private:
    void redraw();

    std::unique_ptr<TenderDetail> detail_;
    std::function<void()> openColumnConfig_;
    QPushButton* receive_ = nullptr;
    QPushButton* print_ = nullptr;
};

// "调货管理": transfers out of and into the store, filtered by time,
// direction, state and number, the chosen one shown beside the list.
class TenderManagePages : public kit::BaseStatefulPage {
    Q_OBJECT
public:
    explicit TenderManagePages(std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); });

    // The home menu's entry "调货管理".
    static void open(QWidget* from);

    TransferFilterController& filter() { return *filter_; }
    const std::vector<model::OrderBillItem>& rows() const { return pages_.rows(); }
    int selectedIndex() const { return selected_; }
    TenderDetailPages* detailPages() const { return detail_; }
    QLineEdit* numberField() const { return number_; }
    QComboBox* typeBox() const { return type_; }
    QComboBox* stateBox() const { return state_; }
    void query();
    QCoro::Task<void> loadPage(long long pageIndex);
    void select(int index);

protected:
    QString getActionBarTitle() override { return QStringLiteral("调货管理"); }
    std::optional<QCoro::Task<void>> onInitState() override;
    QWidget* buildTopBody() override;
    QWidget* buildLeftBody() override;
    QWidget* buildRightBody() override;
    QWidget* buildEndDrawer() override { return new ColumnConfigDrawer(Type::receive); }

private:
    void redrawList();

    std::unique_ptr<TransferFilterController> filter_;
    BillPages<model::OrderBillItem> pages_;
    int selected_ = 0;
    kit::FilterTimeRange* range_ = nullptr;
    QComboBox* type_ = nullptr;
    QComboBox* state_ = nullptr;
    QLineEdit* number_ = nullptr;
    BillListColumn* list_ = nullptr;
    TenderDetailPages* detail_ = nullptr;
};

} // namespace transfer
