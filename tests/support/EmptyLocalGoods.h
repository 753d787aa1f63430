#pragma once

// The local goods switched on over an empty, complete generation: what the
// goods calls read when the download brought no goods. For the test
// programs that link the local database.

#include "TestSupport.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/PtypeDbManager.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

namespace testsupport {

// The generation of `stamp` made empty in the profile's database and taken
// as the current one, the local goods switched on.
inline void useEmptyLocalGoods(qint64 stamp)
{
    QSqlDatabase db = localdb::DatabaseHelper::instance().database();
    localdb::PtypeDbManager::createGeneration(db, stamp);
    localdb::DatabaseConfig config = localdb::DatabaseConfig::load();
    config.setPtypeTimestamp(stamp);
    config.enableLocalPtype = true;
    config.hasPtypeData = true;
    ASSERT_TRUE(testsupport::waitFor(config.save()));
}

} // namespace testsupport
