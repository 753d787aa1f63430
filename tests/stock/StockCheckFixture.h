#pragma once

// The stocktaking against the simulator: a user of the demo company logged
// in, counting in store 一店 with every right on the stocktaking records.
#include "SimFixture.h"
#include "backendsim/Simulator.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"
#include "stock/StockRecordRules.h"

#include <string>
#include <vector>

namespace stocktest {

// Store 一店 (300001) and its warehouse 600001; 店长 (200001) the one
// employee who may count.
inline settings::StoreInfo countingStore()
{
    settings::StoreInfo store;
    store.otypeId = QStringLiteral("300001");
    store.ktypeId = QStringLiteral("600001");
    settings::StoreEtype e;
    e.etypeId = QStringLiteral("200001");
    e.etypeName = QStringLiteral("店长");
    store.etypeList = {e};
    return store;
}

// Viewing, creating, changing and deleting stocktakings.
inline stock::RecordRights allRights()
{
    stock::RecordRights r;
    r.view = r.create = r.modify = r.remove = true;
    return r;
}

} // namespace stocktest

// Logged in, with store() saved as the store the login chose.
class StockCheckSimTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store()));
    }
    virtual settings::StoreInfo store() const { return stocktest::countingStore(); }

    // The requests the till sent to the stocktaking call `call` ("createCheck").
    std::vector<backendsim::RecordedRequest> sent(const std::string& call)
    {
        return sim().requestsTo("/sale/shopsale/analysiscloud/" + call);
    }
};
