/*
 * Keeps what the user enters while receiving a transfer: a quantity and chosen serial numbers for
 * each outgoing line, held in entries that share the line's index. Typing a quantity and choosing
 * numbers correct each other, so that a line stays between its count of numbers and what is still
 * pending. The entries then become a request that also carries a goods copy per line, which
 * takeGoods must remove before the request is posted.
 */
#include "transfer/TenderReceipt.h"

namespace transfer {

using core::Decimal;
using core::Json;

namespace {

// An absent, zero or negative rate counts as 1, so the divisions by it are always defined.
Decimal rateOf(const model::GoodsDetailDto& line)
{
    return line.unitRate && *line.unitRate > Decimal() ? *line.unitRate : Decimal(1);
}

// 3 as "3.0": the field shows a corrected value with its fraction.
QString withFraction(const Decimal& d)
{
    const Decimal s = d.stripped();
    return s.isInteger() ? QString::fromStdString(s.setScale(1).toPlainString()) : s.toQString();
}

// Writes at least one decimal place: 24 becomes 24.0, while 2.5 stays as it is.
Json fractional(const Decimal& d)
{
    const Decimal s = d.stripped();
    return core::jsonOfKind(s.scale() > 0 ? s : s.setScale(1));
}

} // namespace

// The entries are sized from the member, since the parameter has been moved from; bill_ must
// therefore be declared before entries_ in the class.
TenderReceipt::TenderReceipt(model::GoodsBillDto bill, bool strictSerialNumbers)
    : bill_(std::move(bill)), strict_(strictSerialNumbers), entries_(bill_.outDetail.size())
{
}

// The completed quantity is in base units and the line's own in its unit, so the former is divided
// by the rate first. With 10 ordered, a rate of 12 and 24 completed, 8 are pending. A quotient
// with no exact decimal form, such as 10 / 12, is rounded instead.
Decimal TenderReceipt::pendingQty(const model::GoodsDetailDto& line)
{
    const Decimal done = line.completedQty.value_or(Decimal());
    const Decimal rate = rateOf(line);
    const auto exact = done.divideExact(rate);
    return line.unitQty - (exact ? *exact : done.divide(rate, 8));
}

// With 2 numbers chosen and 5 pending, a typed 1 becomes 2 and a typed 7 becomes 5; in strict mode
// both become 2. With no numbers chosen the lower bound is 0, so a negative entry becomes 0. The
// index is not checked here, so callers must do it.
Decimal TenderReceipt::settle(std::size_t line, Decimal v, QString& toast) const
{
    const Decimal n(static_cast<long long>(entries_[line].serials.size()));
    const Decimal pending = pendingQty(bill_.outDetail[line]);
    // The corrections follow one another until the value satisfies every
    // rule; since a choice never holds more numbers than are pending, two
    // rounds settle it, and a third cannot happen.
    for (int round = 0; round < 3; ++round) {
        QString message;
        if (strict_ && n > Decimal() && v != n) {
            v = n;
            message = kSnCountMustMatch;
        } else if (v < n) {
            v = n;
            message = kBelowSnCount;
        } else if (v > pending) {
            v = pending;
            message = kAbovePending;
        } else {
            break;
        }
        // Only the first correction is reported, as it is the one that answers what the user
        // typed.
        if (toast.isEmpty())
            toast = message;
    }
    return v;
}

// An accepted text is returned exactly as typed, so the field is not rewritten under the user's
// cursor; only a corrected value is formatted anew. Text that is not a number counts as 0. A line
// that cannot be edited returns its stored quantity and no message.
TenderReceipt::Settled TenderReceipt::typeQty(std::size_t line, const QString& text)
{
    if (line >= entries_.size() || !editable(line))
        return {quantityText(line), {}};
    const Decimal typed = Decimal::parseOr0(text.trimmed());
    QString toast;
    const Decimal v = settle(line, typed, toast);
    entries_[line].unitQty = v;
    return {toast.isEmpty() ? text : withFraction(v), toast};
}

Decimal TenderReceipt::quantity(std::size_t line) const
{
    return line < entries_.size() ? entries_[line].unitQty.value_or(Decimal()) : Decimal();
}

QString TenderReceipt::quantityText(std::size_t line) const
{
    return quantity(line).stripped().toQString();
}

// A number without a completed mark is still offered. An index out of range throws, here and in
// chosenSerials.
std::vector<model::PtypeSerialNoDto> TenderReceipt::offeredSerials(std::size_t line) const
{
    std::vector<model::PtypeSerialNoDto> out;
    for (const auto& sn : bill_.outDetail.at(line).serialNoList)
        if (!sn.completed.value_or(false))
            out.push_back(sn);
    return out;
}

const std::vector<model::PtypeSerialNoDto>& TenderReceipt::chosenSerials(std::size_t line) const
{
    return entries_.at(line).serials;
}

// Refusing a choice larger than the pending quantity keeps the rule that settle depends on; the
// earlier choice and quantity then stay.
QString TenderReceipt::chooseSerials(std::size_t line, std::vector<model::PtypeSerialNoDto> chosen)
{
    if (line >= entries_.size())
        return {};
    const Decimal c(static_cast<long long>(chosen.size()));
    if (c > pendingQty(bill_.outDetail[line]))
        return kAbovePending;
    Entry& e = entries_[line];
    // Strict mode makes the quantity equal the count, even when that is 0. Otherwise it is only
    // raised: at quantity 5, choosing 3 leaves 5 and choosing 6 makes it 6.
    if (strict_ || c > e.unitQty.value_or(Decimal()))
        e.unitQty = c;
    e.serials = std::move(chosen);
    return {};
}

// Lines with no quantity above 0 are left out, and if none remain there is no request at all.
std::optional<Json> TenderReceipt::request() const
{
    Json details = Json::array();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const Decimal qty = e.unitQty.value_or(Decimal());
        if (qty <= Decimal())
            continue;
        const model::GoodsDetailDto& line = bill_.outDetail[i];
        const Decimal rate = rateOf(line);
        Json serials = Json::array();
        // Each number is taken by value, so marking it completed does not alter the stored choice.
        for (model::PtypeSerialNoDto sn : e.serials) {
            sn.completed = true;
            serials.push_back(sn.toJson());
        }
        model::GoodsDetailDto goods = model::GoodsDetailDto::fromMap(line.toJson());
        goods.unitQty = qty;
        Json d = Json::object();
        d["detailId"] = line.detailId ? core::sstr(*line.detailId) : std::string();
        d["unitQty"] = core::jsonOfKind(qty.stripped());
        d["unitRate"] = core::jsonOfKind(rate.stripped());
        d["serialNoList"] = std::move(serials);
        // Converts back to base units, the reverse of pendingQty: 2 units at a rate of 12 give
        // 24.0.
        d["qty"] = fractional(qty * rate);
        d["goods"] = goods.toJson();
        details.push_back(std::move(d));
    }
    if (details.empty())
        return std::nullopt;
    Json r = Json::object();
    r["vchcode"] = bill_.vchcode ? core::sstr(*bill_.vchcode) : std::string();
    r["details"] = std::move(details);
    return r;
}

// Changes the request it is given: each copy is read and then erased, so a second call on the same
// request returns nothing.
std::vector<model::GoodsDetailDto> TenderReceipt::takeGoods(Json& request)
{
    std::vector<model::GoodsDetailDto> copies;
    // Looking the key up first matters because indexing a missing key would add it to the request.
    if (auto* details = core::find(request, "details"); details && details->is_array())
        for (Json& d : request["details"])
            if (d.is_object() && d.contains("goods")) {
                copies.push_back(model::GoodsDetailDto::fromMap(d["goods"]));
                d.erase("goods");
            }
    return copies;
}

} // namespace transfer
