#pragma once

#include "kit/pages/BaseCommonDialog.h"
#include "kit/pages/BaseStatefulPage.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/order/OrderBillDTO.h"
#include "transfer/TransferColumns.h"
#include "transfer/TransferLists.h"
#include "transfer/TransferParts.h"
#include "transfer/TransferScreens.h"
#include "transfer/TransferUi.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace kit {
class FilterTimeRange;
class PriceKeyBoard;
}

namespace transfer {

// The requisition shown beside the requisition list, without a window: its
// load, "提交" and "删除".
class RequisitionDetail : public QObject {
    Q_OBJECT
public:
    explicit RequisitionDetail(QObject* parent = nullptr);

    const std::optional<model::OrderBillDTO>& bill() const { return bill_; }
    const settings::PermissionDto& rights() const { return rights_; }
    RequisitionButtons buttons() const;

    // A bill that does not load leaves the one shown.
    QCoro::Task<void> load(std::optional<QString> vchcode);
    QCoro::Task<void> submit();
    // Asks first (confirmDelete); a refusal is shown with its reasons.
    QCoro::Task<void> remove();
    void clear();

    std::function<void(const QString&)> toast;
    std::function<QCoro::Task<bool>()> confirmDelete;
    // The list reloads (and selects its first row).
    std::function<void()> onOrderChanged;

signals:
    void billChanged();

private:
    std::optional<QString> vchcode_;
    std::optional<model::OrderBillDTO> bill_;
    settings::PermissionDto rights_;
    int loads_ = 0;
};

inline const QString kDeleteQuestion = QStringLiteral("确定删除该要货申请吗？");

// The line editor of the ship dialog ("商品信息"): quantity (typed or on the
// number pad), batch and serial numbers on a working copy, written onto the
// line by "确定". The quantity never goes above the loaded one (`maxQty`; a
// line loaded with 0 ships 0) nor below the serial numbers.
class GoodsEditDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    GoodsEditDialog(core::Decimal maxQty, model::GoodsDetailDto line, std::vector<model::GoodsDetailDto> all);
    QLineEdit* quantityField() const { return field_; }
    kit::PriceKeyBoard* keyboard() const { return keyboard_; }
    const model::GoodsDetailDto& working() const { return working_; }
    void commit();
    // The edited line after "确定" (the dialog's result index 1).
    static std::optional<model::GoodsDetailDto> editedOf(const QVariant& v, const GoodsEditDialog* dialog);

protected:
    double dialogWidth() const override { return 700; }
    double dialogHeight() const override { return 760; }
    QString title() const override { return QStringLiteral("商品信息"); }
    QWidget* buildContent() override;

private:
    // Every change of the quantity text, typed or from the pad.
    void onQtyChange(const QString& text);
    QCoro::Task<void> bindBatch();
    QCoro::Task<void> bindSerials();

    core::Decimal maxQty_;
    model::GoodsDetailDto line_;
    std::vector<model::GoodsDetailDto> all_;
    model::GoodsDetailDto working_;
    QLineEdit* field_ = nullptr;
    kit::PriceKeyBoard* keyboard_ = nullptr;
};

// "确认发货": the transfer bill made from a requisition, its out lines with
// the ship columns switched on, each editable; "确认" saves it as shipped
// and closes with true.
class TransferShipDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    TransferShipDialog(QString vchcode, std::function<void()> openColumnConfig);
    const std::optional<model::GoodsBillDto>& bill() const { return bill_; }
    QCoro::Task<void> load();
    QCoro::Task<void> confirm();
    // Opens the line editor of a line; the table follows its result.
    QCoro::Task<void> editLine(std::size_t index);

protected:
    double dialogWidth() const override { return 1800; }
    double dialogHeight() const override { return 800; }
    QString title() const override { return QStringLiteral("确认发货"); }
    QWidget* buildContent() override;
    void showEvent(QShowEvent* event) override;

private:
    void redraw();

    QString vchcode_;
    std::function<void()> openColumnConfig_;
    TransferAndAllocateConfig config_;
    WidgetBillUi ui_;
    std::optional<model::GoodsBillDto> bill_;
    std::vector<core::Decimal> maxQty_;
    QVBoxLayout* rows_ = nullptr;
    bool loadStarted_ = false;
};

// "要货管理": requisitions seen as requester or supplier, filtered by time,
// state and number; the chosen one beside the list with "删除", "提交",
// "发货" and "打印"; "+新增申请" opens the requisition screen.
class TransferRequestManagePage : public kit::BaseStatefulPage {
    Q_OBJECT
public:
    explicit TransferRequestManagePage(QDateTime now = QDateTime::currentDateTime());

    // The home menu's entry "要货管理".
    static void open(QWidget* from);

    RequisitionFilter& filter() { return filter_; }
    const std::vector<model::TransferOrderDTO>& rows() const { return pages_.rows(); }
    const std::optional<QString>& selected() const { return selected_; }
    RequisitionDetail& detail() { return *detail_; }
    QPushButton* button(const QString& text) const;
    QComboBox* roleBox() const { return role_; }

    // "查询": page 1 with the filter as it stands.
    void onSearch();
    QCoro::Task<void> loadPage(long long pageIndex);
    void select(std::optional<QString> vchcode);
    QCoro::Task<void> ship();
    QCoro::Task<void> print();

protected:
    QString getActionBarTitle() override { return QStringLiteral("要货管理"); }
    std::optional<QCoro::Task<void>> onInitState() override;
    QWidget* buildTopBody() override;
    QWidget* buildLeftBody() override;
    QWidget* buildRightBody() override;
    QWidget* buildEndDrawer() override { return new ColumnConfigDrawer(Type::send); }

private:
    void redrawList();
    void redrawDetail();
    void redrawChoices();

    RequisitionFilter filter_;
    QDateTime latest_;
    BillPages<model::TransferOrderDTO> pages_;
    std::optional<QString> selected_;
    std::unique_ptr<RequisitionDetail> detail_;
    kit::FilterTimeRange* range_ = nullptr;
    QComboBox* role_ = nullptr;
    QComboBox* choice_ = nullptr;
    QLabel* choiceLabel_ = nullptr;
    QLineEdit* number_ = nullptr;
    BillListColumn* list_ = nullptr;
    BillGoodsPane* pane_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* submit_ = nullptr;
    QPushButton* ship_ = nullptr;
    QPushButton* print_ = nullptr;
};

} // namespace transfer
