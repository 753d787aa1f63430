#pragma once

#include "StoreFixture.h"

#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "settings/LoginUserModel.h"
#include "settings/PreferenceKeys.h"

#include <QCoro/QCoroTask>

// A fresh application support folder and preference store, a logged-in user
// of a profile, and the local database closed again after the test.
class LocalDbTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        loginTo(QStringLiteral("100001"));
    }
    void TearDown() override
    {
        localdb::DatabaseHelper::instance().close();
        StoreTest::TearDown();
    }
    // Stores a logged-in user of the profile (no secrets: none are needed).
    static void loginTo(const QString& profileId, const QString& employeeId = QStringLiteral("200001"))
    {
        settings::LoginUserModel user;
        user.profileId = profileId;
        user.employeeId = employeeId;
        ASSERT_TRUE(testsupport::waitFor(settings::prefs::save(settings::keys::loginUser, user)));
    }
    // Marks the generation of the stamp as the current, complete one.
    static void useGeneration(qint64 stamp)
    {
        localdb::DatabaseConfig config = localdb::DatabaseConfig::load();
        config.setPtypeTimestamp(stamp);
        config.hasPtypeData = true;
        ASSERT_TRUE(testsupport::waitFor(config.save()));
    }
};
