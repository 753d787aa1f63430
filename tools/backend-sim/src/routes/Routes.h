#pragma once

#include "Router.h"

namespace backendsim {

// One function per group of routes; Simulator registers them all.
void addLoginCenterRoutes(Router& router); // "/app/...", "/api/..."
void addSystemConfigRoutes(Router& router); // "/sale/shopsale/systemConfig/..."
void addStoreRoutes(Router& router);        // "/sale/shopsale/store/..."
void addShiftRoutes(Router& router);        // "/sale/shopsale/shiftchanges/..."
void addBillDataRoutes(Router& router);     // promotions, member cards, batches, cash box, stock, order bills
void addBillRoutes(Router& router);         // "/sale/shopsale/bill/...", the bill calls
void addMemberRoutes(Router& router);       // "/sale/member/...": tags, levels, members, card templates
void addRechargeRoutes(Router& router);     // "/sale/member/vipRecharge/...": strategies, recharge, records, void
void addChannelRoutes(Router& router);      // "/sale/shopsale/verificate/...": channel orders
void addGoodsRoutes(Router& router);        // goods search, prices, units, classes, price book, store list
void addGoodsDownloadRoutes(Router& router); // "/sale/shopsale/posptype/...": the local goods tables' rows
void addStockRoutes(Router& router);
void addPointsRoutes(Router& router);       // points exchange items and exchange, card templates to give, giving        // "/sale/shopsale/analysiscloud/...": stocktakings
// The table of what the channel calls changed.
void createChannelSchema(Store& store);
// The tables of the stocktakings and their counted rows.
void createStockSchema(Store& store);
// The tables of saved bills, scan payments and stock the bill calls use.
void createBillSchema(Store& store);

// Transfer bills (kind 3000) and the stock of each warehouse they move; see
// TransferRoutes.cpp. A kept transfer, none when there is none.
std::optional<Json> loadTransferBill(Call& call, const std::string& vchcode);
// Posts a transfer goods bill ("shopsale/bill/jxcSubmitGoodsBill" of kind
// "GoodsTrans").
Reply saveTransferBill(Call& call, Json bill);
// The unposted transfer made from a requisition's chosen lines.
Json makeTransferFromOrder(Call& call, const Json& order, const Json& chosen, const std::string& orderVchcode);
// "shopsale/bill/goodsTrans/in".
Reply receiveTransfer(Call& call);
// The bill list asked for transfers (kinds [3000]).
Reply transferBillList(Call& call, const Json& body);
// A bill of the demo data's listed bills, whole as the bill call loads it;
// none when the code is not one of them, or belongs to another company
// (`foreign` then true).
std::optional<Store::Json> listedDemoBill(Call& call, const std::string& vchcode, bool* foreign);

// The kept setting that holds how many members are generated for the first
// company (Simulator::seedMembers); the member calls make them as asked.
inline constexpr const char* kGeneratedMembersSetting = "generated_members";

// The record of one of the caller's members (demo or registered), by id; none
// for an unknown id.
std::optional<Store::Json> memberRecordById(Call& call, const std::string& vipId);

// Member orders paid from outside (a recharge, a renewal, a new paid
// member): one outside payment number pays for one order. The first number
// among `payments` (the order's payment list) that an earlier order of the
// company used already, or none. A test switches the check off with the
// setting "member_trade_check" = "off" (a back end that trusts its callers).
std::optional<std::string> repeatedMemberTrade(Call& call, const Json& payments);
// Marks the outside numbers of `payments` used by the order `use`.
void keepMemberTrades(Call& call, const Json& payments, const std::string& use);

// The tenant server address the login centre hands out for a company.
std::string serverUrlOf(Call& call, const std::string& profileId);

} // namespace backendsim
