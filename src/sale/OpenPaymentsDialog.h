#pragma once

// The screens of payments left in flight: "未完成的支付" (each open record
// with its bill code, amount, way, state and time, and the cashier's choices
// per record), the notice of a bill found saved after all, and the offer of
// a bill that never reached the back end.

#include "kit/pages/BaseCommonDialog.h"
#include "localdb/PaymentsInFlight.h"
#include "sale/BillInFlight.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <vector>

class QAbstractButton;

namespace sale {

class OpenPaymentsDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    explicit OpenPaymentsDialog(std::vector<localdb::PaymentInFlight> open, QWidget* parent = nullptr);

    // Shows the list over `over` and gives the choice made ("稍后处理", the
    // close button and the back key put everything off).
    static QCoro::Task<PaymentsInFlightUi::ChosenFlight> choose(QWidget* over,
                                                                 std::vector<localdb::PaymentInFlight> open);

    // The button of a record's choice (for the screen's tests); none when
    // the record does not offer it.
    QAbstractButton* choiceButton(qint64 id, PaymentsInFlightUi::FlightChoice choice) const;
    QAbstractButton* laterButton() const { return later_; }

    static inline const QString kAskAgain = QStringLiteral("再次查询");
    static inline const QString kReceived = QStringLiteral("已收到钱款");
    static inline const QString kRefunded = QStringLiteral("已完成退款");
    static inline const QString kGiveUp = QStringLiteral("放弃");
    static inline const QString kLater = QStringLiteral("稍后处理");

protected:
    double dialogWidth() const override { return 1200; }
    double dialogHeight() const override { return 640; }
    QString title() const override;
    QWidget* buildContent() override;

private:
    void pick(qint64 id, PaymentsInFlightUi::FlightChoice choice);

    std::vector<localdb::PaymentInFlight> open_;
    QAbstractButton* later_ = nullptr;
};

class SaleBusinessPage;

// The check of payments left in flight at the start, over the home frame
// `over` once a login has landed there: a bill the cashier takes back goes
// onto the sale screen `page` gives at that moment (none: nothing is offered
// back). Runs by itself and ends with `over`.
void checkPaymentsInFlightAtStart(QWidget* over, std::function<SaleBusinessPage*()> page);

// A sale that never reached the back end put back onto a sale screen's bill
// as a held bill is taken back: its lines, member (found by its id) and
// remark, priced again, under its own code; no payments. A bill with goods
// on the screen is never overwritten: it is held first ("挂单", through the
// screen's own gate and checks); false, and nothing put back, when it could
// not be held, or when the bill is no sale the sale screen shows whole (a
// return, an exchange).
QCoro::Task<bool> putBillBack(SaleBusinessPage& page, model::GoodsBillDto bill);

// A bill found saved after all: "打印小票" (true) or "知道了".
QCoro::Task<bool> tellBillSavedOver(QWidget* over, QString text);
// A bill that never reached the back end: "放回销售界面" (true) or "不需要".
QCoro::Task<bool> offerBillBackOver(QWidget* over, QString text);
// A bill that never reached the back end and is not put back: "知道了".
QCoro::Task<void> tellBillNotBackOver(QWidget* over, QString text);

} // namespace sale
