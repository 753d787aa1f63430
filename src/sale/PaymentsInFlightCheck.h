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
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace sale {

class PaymentsInFlightCheck : public QObject {
public:
    // What the check uses of the till; tests replace single members.
    struct Services {
        // One receipt of a bill found saved.
        std::function<QCoro::Task<void>(QObject* context, model::GoodsBillDto bill)> print;
        // Puts a sale that did not reach the back end onto the sale screen;
        // false when it could not go there (the bill on the screen stays).
        // None: nothing is offered back. Only bills saleScreenTakes are
        // offered.
        std::function<QCoro::Task<bool>(model::GoodsBillDto bill)> takeBack;
        std::function<void(const QString&)> log;
        std::function<qint64()> nowMs;
        // Opens the drawer for a bill of this checkout found saved that took
        // cash (its answer was lost, so the drawer stayed shut). None: the
        // drawer is not opened (at the start the customer is long gone).
        std::function<QCoro::Task<void>(QObject* context)> openCashBox;

        static Services fromTill();
    };

    explicit PaymentsInFlightCheck(PaymentsInFlightUi& ui, Services services = Services::fromTill(),
                                   QObject* parent = nullptr);
    // Logs the start's questions still out when the check goes before they
    // end: what they would have settled stays as it was.
    ~PaymentsInFlightCheck() override;

    // At the start (after the login landed on the home frame): every open
    // record of the logged-in profile is asked about, all at once, for at
    // most the installation setting "flight_check_limit_ms" in all; what has
    // no answer by then stays as it was. A bill found saved is told, with a
    // receipt on request; a sale whose payment did not go through is offered
    // back (a return or an exchange is told and not offered); a member
    // payment is finished by its own flow; what stays open is
    // listed in "未完成的支付" until the cashier resolves it or puts it off.
    QCoro::Task<void> atStart();
    // Once every question the start asked has ended. A member payment's
    // question goes on past the limit and tells the cashier itself when it
    // is found booked: the check must outlive it.
    QCoro::Task<void> questionsEnded();

    // Before another payment, save, clear, hold or replacement of the bill
    // `vchcode`. Records that cannot be read keep the gate closed (said).
    enum class Gate {
        Clear,   // nothing of the bill is in flight: the action may go on
        Settled, // the bill turned out saved (and paid): it makes way for a new one
        Blocked, // still open, put off by the cashier: the action does not run
    };
    QCoro::Task<Gate> beforeSettling(QString vchcode);

    Services& services() { return services_; }

    // Whether the record is of money paid back to the customer: a scan
    // refund, or the save of a return (or an exchange below 0).
    static bool paysBack(const localdb::PaymentInFlight& record);

    // Whether a bill that did not reach the back end can go back onto the
    // sale screen: a sale with goods (also one priced for its member or paid
    // by stored value), and nothing the sale screen does not show. A return
    // or an exchange cannot: its screen is built from the sold bill as the
    // back end holds it now, and its in-lines would ride along unseen on a
    // sale screen.
    static bool saleScreenTakes(const model::GoodsBillDto& bill);
    // The bill of a record as the cashier knows it: "退货单 XSTH-…（¥59）".
    static QString billText(const localdb::PaymentInFlight& record);

    static inline const QString kTitle = QStringLiteral("未完成的支付");
    static inline const QString kStillUnknown = QStringLiteral("支付结果仍未确认，请稍后再次查询");
    // "再次查询" left it open and the back end refused the question in its
    // own words: they are shown (kStillUnknown when it gave none).
    static QString stillUnknown(const QString& backEndSaid)
    {
        return backEndSaid.isEmpty() ? kStillUnknown
                                     : QStringLiteral("支付结果仍未确认，后台答复：%1").arg(backEndSaid);
    }
    static inline const QString kConfirmReceived = QStringLiteral("请再次确认已收到顾客的钱款");
    static inline const QString kConfirmRefunded = QStringLiteral("请再次确认顾客已收到退款");
    static inline const QString kConfirmGiveUp =
        QStringLiteral("放弃后不再查询这笔支付；如顾客已付款，需另行退款。确定放弃？");
    static inline const QString kConfirmGiveUpRefund =
        QStringLiteral("放弃后不再查询这笔退款；如顾客未收到退款，需另行退款。确定放弃？");
    static inline const QString kOfflineReceived = QStringLiteral("离线状态下无法确认收款，请联网后重试");
    static inline const QString kPostFailed = QStringLiteral("支付状态更新失败，请重试");
    static inline const QString kUnreadable = QStringLiteral("支付记录无法读取，请稍后重试：");

private:
    enum class Settled { Saved, Closed, Open };
    // What one question about a record brought: a bill's finding, or the
    // state a member payment's own flow left it in.
    struct Answer {
        BillFlight::Found found;
        localdb::FlightState memberState = localdb::FlightState::Unknown;
    };
    struct AnswerBoard;
    // Asks about one record (quietly) and acts on the answer; `start`
    // offers a bill whose payment did not go through back onto the sale
    // screen.
    QCoro::Task<Settled> settle(localdb::PaymentInFlight record, bool start);
    QCoro::Task<Answer> ask(localdb::PaymentInFlight record);
    QCoro::Task<Settled> act(localdb::PaymentInFlight record, Answer answer, bool start);
    // Every record asked at once; the answers that came within the limit.
    QCoro::Task<std::vector<std::optional<Answer>>> askAll(std::vector<localdb::PaymentInFlight> open);
    QCoro::Task<void> askInto(std::shared_ptr<AnswerBoard> board, size_t index, localdb::PaymentInFlight record);
    // The cashier's choices over the open records until none is left or
    // they are put off; true when one of them ended saved.
    // `beingTold`: records whose question at the start is still out; one of
    // them found booked waits for the cashier on its own notice, and is not
    // listed as of unknown outcome meanwhile.
    QCoro::Task<Gate> resolveOpen(std::optional<QString> vchcode, bool start, std::set<qint64> beingTold = {});
    QCoro::Task<void> tellSaved(const localdb::PaymentInFlight& record, model::GoodsBillDto bill, bool start);
    QCoro::Task<void> offerBack(const localdb::PaymentInFlight& record);
    // The open records of the profile, or only those of one bill.
    backend::Result<std::vector<localdb::PaymentInFlight>> openRecords(const std::optional<QString>& vchcode);
    void log(const QString& text);
    QString who() const;

    PaymentsInFlightUi& ui_;
    Services services_;
    bool running_ = false;
    // What the back end last said of each open record's payment when it
    // refused the question about it, by record id: shown at "再次查询" and
    // named by the second question before "已收到钱款".
    std::map<qint64, QString> backEndSaid_;
    // Questions of the start still out, and what wakes questionsEnded.
    int questionsOut_ = 0;
    QPointer<QTimer> questionsWake_;
};

} // namespace sale
