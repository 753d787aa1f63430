/*
 * Prepares and sends outgoing transfers: it bounds typed quantities, readies an edited bill for
 * saving, saves it, and turns an order into the code of a bill to ship. shipBill works on a copy
 * and yields either the bill or a message, while saveTransfer repeats its call when the server
 * wants a confirmation that the user gives. transferToShip checks, creates and, if no code came
 * back, reloads, each step depending on the one before. Both coroutines stop once their context
 * has gone.
 */
#include "transfer/TransferShip.h"

#include "core/Alive.h"
#include "model/calls/BillModel.h"
#include "model/calls/BillModelOther.h"

namespace transfer {

using core::Decimal;

// The serial count is the lower bound and maxQty the upper one. With 2 serials and a maximum of 5,
// "1" becomes 2 with a message, "7" becomes 5 without one, and "3" stands.
ShipQty shipQtyChange(const QString& text, std::size_t serialCount, const Decimal& maxQty)
{
    const Decimal q = Decimal::parseOr0(text.trimmed());
    const Decimal n(static_cast<long long>(serialCount));
    if (q < n)
        return {n, n.toQString(), kBelowSerials};
    // A line loaded with nothing (or less) has nothing to ship.
    const Decimal cap = maxQty.isNegative() ? Decimal() : maxQty;
    if (q > cap)
        return {cap, cap.stripped().toQString(), {}};
    // Returned as typed, so an entry within bounds, such as "2.50", is not reformatted during
    // editing.
    return {q, text, {}};
}

// Carries over quantity, batch, cost, dates and serials, but not the warehouse, so an incoming
// line keeps its own destination.
void copyQtyBatchAndSn(const model::GoodsDetailDto& from, model::GoodsDetailDto& to)
{
    to.unitQty = from.unitQty;
    to.setBatchId(from.getBatchId());
    to.batchPrice = from.batchPrice;
    to.costId = from.costId;
    to.batchNo = from.batchNo;
    to.produceDate = from.produceDate;
    to.expireDate = from.expireDate;
    to.protectDays = from.protectDays;
    to.serialNoList = from.serialNoList;
}

std::variant<model::GoodsBillDto, QString> shipBill(const model::GoodsBillDto& edited)
{
    // Rebuilt through JSON as a separate bill, so the lines dropped below remain in the caller's.
    model::GoodsBillDto bill = model::GoodsBillDto::fromMap(edited.toJson());
    auto& out = bill.outDetail;
    auto& in = bill.inDetail;
    while (in.size() < out.size()) {
        model::GoodsDetailDto copy = model::GoodsDetailDto::fromMap(out[in.size()].toJson());
        copy.ktypeId = bill.ktypeId2;
        copy.kfullname = bill.kfullname2;
        in.push_back(std::move(copy));
    }
    for (std::size_t i = out.size(); i-- > 0;) {
        out[i].vchtype = QStringLiteral("GoodsTrans");
        in[i].vchtype = QStringLiteral("GoodsTrans");
        if (out[i].unitQty <= Decimal()) {
            out.erase(out.begin() + std::ptrdiff_t(i));
            in.erase(in.begin() + std::ptrdiff_t(i));
        } else {
            copyQtyBatchAndSn(out[i], in[i]);
        }
    }
    if (out.empty())
        return kNoGoods;
    bill.postState = QStringLiteral("PROCESS_COMPLETED");
    bill.vchtype = QStringLiteral("GoodsTrans");
    return bill;
}

// Each round sends the whole bill. Only a confirmation the user accepts leads to another round;
// the other outcomes return.
QCoro::Task<bool> saveTransfer(QObject* context, model::GoodsBillDto bill, TenderBillUi& ui,
                               std::function<void(const Lines& out)> lowerLocalStock)
{
    const core::Alive alive(context);
    for (;;) {
        auto answer = co_await model::BillModel::jxcSaveGoodsBill(context, bill);
        if (!alive || !ui.isShown() || !answer)
            co_return false;
        const model::BillSaveResultDto result = answer.value();
        // An answer without a result type counts as INIOVER, which lands in the default branch and
        // shows the failure message.
        switch (result.resultType.value_or(model::BillSaveResultType::INIOVER)) {
        case model::BillSaveResultType::SUCCESS:
            if (lowerLocalStock)
                lowerLocalStock(bill.outDetail);
            co_return true;
        case model::BillSaveResultType::ERROR:
            co_await ui.showSaveErrors(result);
            co_return false;
        case model::BillSaveResultType::CONFIRM: {
            const bool go = co_await ui.askContinue(result);
            // The question may stay open longer than the context lives, so it is tested again
            // before the next send.
            if (!alive || !go)
                co_return false;
            // bill is this coroutine's own copy, so the flag does not reach the caller's bill.
            bill.confirm = true;
            continue;
        }
        default:
            ui.toastError(result.failureMessage());
            co_return false;
        }
    }
}

model::BillLoadRequest requisitionLoad(std::optional<QString> vchcode)
{
    model::BillLoadRequest r;
    r.vchcode = std::move(vchcode);
    r.vchtype = QStringLiteral("TransferOrder");
    r.show = true;
    return r;
}

// Yields the code of the bill to open, or nullopt when there is none. The right is tested before
// the first request is sent.
QCoro::Task<std::optional<QString>> transferToShip(QObject* context, model::OrderBillDTO order,
                                                   settings::PermissionDto rights,
                                                   std::function<void(const QString&)> toastError)
{
    if (!rights.analysiscloudouterInventorytransOnwayview.value_or(false)) {
        toastError(kNoTransitRight);
        co_return std::nullopt;
    }
    const core::Alive alive(context);
    const model::CheckDetailBillRequest check = model::CheckDetailBillRequest::forShipping(order);
    auto checked = co_await model::BillModelOther::checkBillByDetail(context, check);
    if (!alive || !checked)
        co_return std::nullopt;
    if (!checked.value().isSuccess()) {
        // A refused check is never passed over: its reason is shown and no
        // bill is opened.
        const QString reason = checked.value().message.value_or(QString());
        toastError(reason.isEmpty() ? QStringLiteral("发货检查未通过") : reason);
        co_return std::nullopt;
    }
    const model::SelectDetailCreateBillRequest create = model::SelectDetailCreateBillRequest::fromCheck(check);
    auto made = co_await model::BillModelOther::selectDetailCreateBill(context, create);
    if (!alive || !made)
        co_return std::nullopt;
    if (!made.value() || !made.value()->success.value_or(false)) {
        // An answer without a body takes its text from a default response, so a message is
        // requested either way.
        toastError(made.value() ? made.value()->failureText() : model::CreteBillResponse().failureText());
        co_return std::nullopt;
    }
    std::optional<QString> code;
    try {
        code = made.value()->firstVchcode();
    } catch (const std::exception&) {
        // An exception while reading the code counts as no code and leads to the reload below
        // instead of ending the coroutine.
        code.reset();
    }
    if (code)
        co_return code;
    // Nothing new was made: the bill made from it before, if any.
    const model::BillLoadRequest reload = requisitionLoad(order.vchcode);
    auto again = co_await model::BillModelOther::getOrderBill(context, reload);
    if (!alive || !again || !again.value())
        co_return std::nullopt;
    const auto& list = again.value()->goodBillList;
    if (list && !list->empty() && list->front().vchcode)
        co_return list->front().vchcode;
    co_return std::nullopt;
}

} // namespace transfer
