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
void addChannelRoutes(Router& router);      // "/sale/shopsale/verificate/...": channel orders
void addGoodsRoutes(Router& router);        // goods search, prices, units, classes, price book, store list
void addGoodsDownloadRoutes(Router& router); // "/sale/shopsale/posptype/...": the local goods tables' rows
void addStockRoutes(Router& router);        // "/sale/shopsale/analysiscloud/...": stocktakings
// The table of what the channel calls changed.
void createChannelSchema(Store& store);
// The tables of the stocktakings and their counted rows.
void createStockSchema(Store& store);
// The tables of saved bills, scan payments and stock the bill calls use.
void createBillSchema(Store& store);

// A bill of the demo data's listed bills, whole as the bill call loads it;
// none when the code is not one of them, or belongs to another company
// (`foreign` then true).
std::optional<Store::Json> listedDemoBill(Call& call, const std::string& vchcode, bool* foreign);

// The tenant server address the login centre hands out for a company.
std::string serverUrlOf(Call& call, const std::string& profileId);

} // namespace backendsim
