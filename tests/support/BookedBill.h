#pragma once

// What the simulator booked for a bill the till saved: its total, its goods
// lines and its payments, read from the simulator's store (what the back end
// keeps), not from what the till sent.
#include "backendsim/Simulator.h"
#include "backendsim/Store.h"
#include "core/Decimal.h"
#include "core/Json.h"
#include "model/goods/GoodsDetailDto.h"

#include <string>
#include <vector>

namespace testsupport {

struct BookedBill {
    std::string vchcode;
    core::Decimal total; // currencyBillTotal
    std::vector<model::GoodsDetailDto> lines;
    std::vector<model::GoodsDetailDto> inLines; // what came back (a return, an exchange)
    std::vector<core::Decimal> payments;

    core::Decimal paid() const
    {
        core::Decimal sum;
        for (const auto& p : payments)
            sum += p;
        return sum;
    }
    // The quantity of the goods on the bill, pieces split off included.
    core::Decimal quantityOf(const QString& ptypeId) const { return sum(lines, ptypeId); }
    core::Decimal returnedOf(const QString& ptypeId) const { return sum(inLines, ptypeId); }

private:
    static core::Decimal sum(const std::vector<model::GoodsDetailDto>& of, const QString& ptypeId)
    {
        core::Decimal q;
        for (const auto& l : of)
            if (l.ptypeId == ptypeId)
                q += l.unitQty;
        return q;
    }
};

// The bill of `vchcode` as the simulator keeps it.
inline BookedBill bookedBill(backendsim::Simulator& sim, const std::string& vchcode)
{
    BookedBill out;
    out.vchcode = vchcode;
    core::Json heads, details, returned, payments;
    sim.withStore([&](backendsim::Store& s) {
        heads = s.query("SELECT head FROM sim_bill WHERE vchcode = ?", {vchcode});
        details = s.query("SELECT line FROM sim_bill_detail WHERE vchcode = ? AND side = 'outDetail' ORDER BY row_no",
                          {vchcode});
        returned = s.query("SELECT line FROM sim_bill_detail WHERE vchcode = ? AND side = 'inDetail' ORDER BY row_no",
                           {vchcode});
        payments = s.query("SELECT amount FROM sim_bill_payment WHERE vchcode = ? ORDER BY row_no", {vchcode});
    });
    if (!heads.empty()) {
        const core::Json head = core::Json::parse(heads[0]["head"].get<std::string>());
        if (const auto it = head.find("currencyBillTotal"); it != head.end())
            out.total = core::Decimal::parseOr0(QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump()));
    }
    for (const auto& d : details)
        out.lines.push_back(model::GoodsDetailDto::fromMap(core::Json::parse(d["line"].get<std::string>())));
    for (const auto& d : returned)
        out.inLines.push_back(model::GoodsDetailDto::fromMap(core::Json::parse(d["line"].get<std::string>())));
    for (const auto& p : payments)
        out.payments.push_back(core::Decimal::parseOr0(QString::fromStdString(p["amount"].get<std::string>())));
    return out;
}

// The bill the simulator booked last, by any road (a save, a scan pay and
// save); empty when none was booked.
inline BookedBill lastBookedBill(backendsim::Simulator& sim)
{
    std::string vchcode;
    sim.withStore([&](backendsim::Store& s) {
        const core::Json rows = s.query("SELECT vchcode FROM sim_bill ORDER BY rowid DESC LIMIT 1", {});
        if (!rows.empty())
            vchcode = rows[0]["vchcode"].get<std::string>();
    });
    if (vchcode.empty())
        return {};
    return bookedBill(sim, vchcode);
}

} // namespace testsupport
