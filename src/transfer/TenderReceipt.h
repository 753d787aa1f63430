#pragma once

#include "core/Decimal.h"
#include "core/Json.h"
#include "model/goods/PtypeSerialNoDto.h"
#include "model/goodsbill/GoodsBillDto.h"

#include <QString>
#include <optional>
#include <vector>

namespace transfer {

inline const QString kSnCountMustMatch = QStringLiteral("入库数量必须和序列号数量一致");
inline const QString kBelowSnCount = QStringLiteral("实际到货数量不得少于序列号数量");
inline const QString kAbovePending = QStringLiteral("入库数量不得大于待入库数量");
inline const QString kNothingReceived = QStringLiteral("本次还未入库任何商品!");

// What arrived of an incoming transfer, line by line, without a window: the
// quantity typed for each out line and the serial numbers chosen for it. A
// line never takes more than it still awaits.
class TenderReceipt {
public:
    TenderReceipt(model::GoodsBillDto bill, bool strictSerialNumbers);

    const model::GoodsBillDto& bill() const { return bill_; }
    std::size_t size() const { return bill_.outDetail.size(); }

    // unitQty − completedQty ÷ unitRate, exact (8 places when the division
    // does not end).
    static core::Decimal pendingQty(const model::GoodsDetailDto& line);
    bool editable(std::size_t line) const { return pendingQty(bill_.outDetail.at(line)) > core::Decimal(); }

    // The quantity field after a typed text, settled in one go: the text it
    // shows and the first correction's message (empty when none).
    struct Settled {
        QString text;
        QString toast;
    };
    Settled typeQty(std::size_t line, const QString& text);
    // The quantity taken in for a line (0 when none).
    core::Decimal quantity(std::size_t line) const;
    QString quantityText(std::size_t line) const;

    // The serial numbers offered (those not taken in before) and chosen.
    std::vector<model::PtypeSerialNoDto> offeredSerials(std::size_t line) const;
    const std::vector<model::PtypeSerialNoDto>& chosenSerials(std::size_t line) const;
    // A choice of serial numbers; more than the line awaits is refused with
    // its message (the earlier choice stays).
    QString chooseSerials(std::size_t line, std::vector<model::PtypeSerialNoDto> chosen);

    // The receipt request, the lines above 0 in bill order, each with a
    // "goods" copy holding the quantity taken in (for the local stock; taken
    // off before sending). None, with kNothingReceived, when nothing is above 0.
    std::optional<core::Json> request() const;
    // Splits the goods copies off a request: what is sent, and the copies.
    static std::vector<model::GoodsDetailDto> takeGoods(core::Json& request);

private:
    struct Entry {
        std::optional<core::Decimal> unitQty;
        std::vector<model::PtypeSerialNoDto> serials;
    };
    core::Decimal settle(std::size_t line, core::Decimal v, QString& toast) const;

    model::GoodsBillDto bill_;
    bool strict_;
    std::vector<Entry> entries_;
};

} // namespace transfer
