#pragma once

// What the till does with payments and saves left in flight (the record of
// localdb::PaymentsInFlight): at the start, after a crash, a kill or a power
// cut, every open record of the profile is asked about; and before another
// payment, save, clear or hold of a bill, that bill's open record. A record
// ends only by an answer about its own trade number or bill, or by the
// cashier's explicit choice, which is logged.

#include "model/goodsbill/GoodsBillDto.h"
#include "sale/BillInFlight.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace sale {

class PaymentsInFlightCheck : public QObject {
public:
    // What the check uses of the till; tests replace single members.
    struct Services {
        // One receipt of a bill found saved.
        std::function<QCoro::Task<void>(QObject* context, model::GoodsBillDto bill)> print;
        // Puts a bill that did not reach the back end onto the sale screen;
        // none: nothing is offered back.
        std::function<QCoro::Task<void>(model::GoodsBillDto bill)> takeBack;
        std::function<void(const QString&)> log;
        std::function<qint64()> nowMs;

        static Services fromTill();
    };

    explicit PaymentsInFlightCheck(PaymentsInFlightUi& ui, Services services = Services::fromTill(),
                                   QObject* parent = nullptr);

    // At the start (after the login landed on the home frame): every open
    // record of the logged-in profile is asked about. A bill found saved is
    // told, with a receipt on request; a bill that never reached the back
    // end, or whose payment did not go through, is offered back; a member
    // payment is finished by its own flow; what stays open is listed in
    // "未完成的支付" until the cashier resolves it or puts it off.
    QCoro::Task<void> atStart();

    // Before another payment, save, clear or hold of the bill `vchcode`.
    enum class Gate {
        Clear,   // nothing of the bill is in flight: the action may go on
        Settled, // the bill turned out saved (and paid): it makes way for a new one
        Blocked, // still open, put off by the cashier: the action does not run
    };
    QCoro::Task<Gate> beforeSettling(QString vchcode);

    Services& services() { return services_; }

    static inline const QString kTitle = QStringLiteral("未完成的支付");
    static inline const QString kStillUnknown = QStringLiteral("支付结果仍未确认，请稍后再次查询");
    static inline const QString kConfirmReceived = QStringLiteral("请再次确认已收到顾客的钱款");
    static inline const QString kConfirmGiveUp =
        QStringLiteral("放弃后不再查询这笔支付；如顾客已付款，需另行退款。确定放弃？");
    static inline const QString kOfflineReceived = QStringLiteral("离线状态下无法确认收款，请联网后重试");
    static inline const QString kPostFailed = QStringLiteral("支付状态更新失败，请重试");

private:
    enum class Settled { Saved, Closed, Open };
    // Asks about one record and acts on the answer; `start` offers a bill
    // that did not reach the back end back onto the sale screen.
    QCoro::Task<Settled> settle(localdb::PaymentInFlight record, bool start);
    // The cashier's choices over the open records until none is left or
    // they are put off; true when one of them ended saved.
    QCoro::Task<Gate> resolveOpen(std::optional<QString> vchcode, bool start);
    QCoro::Task<void> tellSaved(const localdb::PaymentInFlight& record, model::GoodsBillDto bill, bool start);
    QCoro::Task<void> offerBack(const localdb::PaymentInFlight& record);
    // The open records of the profile, or only those of one bill.
    std::vector<localdb::PaymentInFlight> openRecords(const std::optional<QString>& vchcode);
    void log(const QString& text);
    QString who() const;

    PaymentsInFlightUi& ui_;
    Services services_;
    bool running_ = false;
};

} // namespace sale
