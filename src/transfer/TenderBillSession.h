#pragma once

#include "model/bill/BillSaveResultDto.h"
#include "model/item/PtypeListModel.h"
#include "transfer/TenderBillRules.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace sale {
class ScanUi;
}

namespace transfer {

// What the bill screen shows and asks while it builds and sends a bill;
// tests script it.
class TenderBillUi {
public:
    virtual ~TenderBillUi() = default;
    virtual bool isShown() const { return true; }
    virtual void toast(const QString& text) = 0;
    virtual void toastError(const QString& text) = 0;
    virtual void toastSuccess(const QString& text) = 0;
    // A refused save: the back end's reasons in an alert.
    virtual QCoro::Task<void> showSaveErrors(model::BillSaveResultDto result) = 0;
    // A save that needs confirming: true for "继续".
    virtual QCoro::Task<bool> askContinue(model::BillSaveResultDto result) = 0;
};

// The state of the transfer and requisition bill screen and its actions,
// without a window: the goods lines, the stores, the choices and the two
// bill slots. A new session per opening; nothing is kept between openings.
class TenderBillSession : public QObject {
    Q_OBJECT
public:
    TenderBillSession(TenderBillType mode, TenderBillUi& ui, QObject* parent = nullptr);

    TenderBillType mode() const { return mode_; }
    const Lines& lines() const { return lines_; }
    core::Decimal total() const { return totalQty(lines_); }
    const TenderBillRights& rights() const { return rights_; }
    const std::vector<model::OtypeWithKtypeDTO>& stores() const { return stores_; }
    const std::optional<model::OtypeWithKtypeDTO>& chosenStore() const { return chosen_; }
    const std::optional<settings::StoreEtype>& salesman() const { return sender_.salesman; }
    bool headOffice() const { return headOffice_; }
    const std::optional<model::GoodsBillDto>& transferBill() const { return transferSlot_; }
    const std::optional<model::OrderBillDTO>& orderBill() const { return orderSlot_; }
    // Whether the store box is shown: always for a transfer, after "向门店要货"
    // for a requisition.
    bool storeBoxShown() const { return mode_ == TenderBillType::StockBillApply || !headOffice_; }

    // The stores except the own one; none on a failure (already shown).
    QCoro::Task<void> loadStores();
    void setHeadOffice(bool headOffice) { headOffice_ = headOffice; }
    void chooseStore(std::size_t index);
    void setSalesman(std::optional<settings::StoreEtype> e) { sender_.salesman = std::move(e); }

    // Adds lines from a scan or a goods choice: a combo is refused, the
    // others are prepared for the bill and merged into equal lines.
    bool addLines(Lines found);
    // The goods of a scanned or typed code (batches and serial numbers bound
    // in a transfer only). Codes are handled one after the other, in the
    // order they came: one that comes while another is being looked up (or
    // its pickers are open) waits its turn and its task ends at once, so
    // every fast scan adds its goods, each looked up against the lines the
    // codes before it left. The task of the code that found the queue empty
    // ends when the queue is empty again.
    QCoro::Task<void> scan(QString code, sale::ScanUi& scanUi);
    // Whether a code is being handled; codes waiting behind it.
    bool scanning() const { return scanning_; }
    int scansWaiting() const { return int(scans_.size()); }
    // The goods or combo picked in the goods choice.
    QCoro::Task<void> choose(model::PtypeListModel record, sale::ScanUi& scanUi);
    // One page of the goods choice's search (none found when it failed);
    // nullopt when a later search was asked before this one answered: only
    // the newest text's goods are shown.
    QCoro::Task<std::optional<std::vector<model::PtypeListModel>>> search(QString text);
    void setQty(std::size_t index, const core::Decimal& qty);
    void clear() { lines_.clear(); }

    // "提交" / "保存并提交" (confirm) and "保存".
    QCoro::Task<void> submit(bool confirm = true);

    // Applies the sent transfer's outgoing lines to the local stock.
    std::function<void(const Lines& out)> lowerLocalStock;

signals:
    void changed();

private:
    QCoro::Task<void> scanOne(QString code, sale::ScanUi& scanUi);
    QCoro::Task<void> submitRequisition(bool confirm);
    QCoro::Task<void> submitTransfer();
    QCoro::Task<void> sendTransfer();

    TenderBillType mode_;
    TenderBillUi& ui_;
    TenderBillRights rights_;
    Sender sender_;
    core::Decimal maxQty_;
    Lines lines_;
    std::vector<model::OtypeWithKtypeDTO> stores_;
    std::optional<model::OtypeWithKtypeDTO> chosen_;
    bool headOffice_ = true;
    int searches_ = 0; // goods searches asked
    bool scanning_ = false;
    std::deque<std::pair<QString, sale::ScanUi*>> scans_;
    std::optional<model::GoodsBillDto> transferSlot_;
    std::optional<model::OrderBillDTO> orderSlot_;
};

} // namespace transfer
