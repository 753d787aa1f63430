#pragma once

#include "SimFixture.h"

#include "localdb/DatabaseHelper.h"

// A test against the simulator, logged in to its demo profile, with the
// local database closed again after the test.
class LocalDbSimTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
    }
    void TearDown() override
    {
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }
};
