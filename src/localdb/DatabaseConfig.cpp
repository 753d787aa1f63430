/*
 * Converts the local goods settings to and from JSON and stores them through SpTool. One field
 * table drives both directions, so fromMap and toJson share their keys. A change takes the path
 * load, edit the copy, save; a copy that is not saved changes nothing in the store.
 */
#include "localdb/DatabaseConfig.h"

#include "core/Fields.h"
#include "localdb/OfflineSellingValues.h"
#include "settings/SpTool.h"

namespace localdb {

namespace {

namespace f = core::fields;

const auto& databaseConfigFields()
{
    // Built at the first call and shared afterwards. A new setting needs an entry here to be read
    // and written; the member hasPtypeData is stored under the key "hasLocalData".
    static const auto table = f::table(
        f::field("enableLocalPtype", &DatabaseConfig::enableLocalPtype), f::field("loginSync", &DatabaseConfig::loginSync),
        f::field("autoSyncStock", &DatabaseConfig::autoSyncStock), f::field("hasLocalData", &DatabaseConfig::hasPtypeData),
        f::field("ptypeTableTimestamp", &DatabaseConfig::ptypeTableTimestamp),
        f::field("skuTableTimestamp", &DatabaseConfig::skuTableTimestamp),
        f::field("unitTableTimestamp", &DatabaseConfig::unitTableTimestamp),
        f::field("ptypePriceTableTimestamp", &DatabaseConfig::ptypePriceTableTimestamp),
        f::field("otypePriceTableTimestamp", &DatabaseConfig::otypePriceTableTimestamp),
        f::field("stockTableTimestamp", &DatabaseConfig::stockTableTimestamp),
        f::field("ptypeLimitTableTimestamp", &DatabaseConfig::ptypeLimitTableTimestamp),
        f::field("comboDetailTableTimestamp", &DatabaseConfig::comboDetailTableTimestamp),
        f::field("fullBarcodeTableTimestamp", &DatabaseConfig::fullBarcodeTableTimestamp),
        f::field("xcodeTableTimestamp", &DatabaseConfig::xcodeTableTimestamp));
    return table;
}

} // namespace

DatabaseConfig DatabaseConfig::fromMap(const core::Json& map)
{
    return f::readNew<DatabaseConfig>(databaseConfigFields(), map, "database_config");
}

core::Json DatabaseConfig::toJson() const { return f::write(databaseConfigFields(), *this); }

void DatabaseConfig::setPtypeTimestamp(qint64 stamp)
{
    // A new table stamp has to join this list as well as the field table, or it would keep its old
    // value here. The change stays in memory until save.
    for (qint64* s : {&ptypeTableTimestamp, &skuTableTimestamp, &unitTableTimestamp, &ptypePriceTableTimestamp,
                      &otypePriceTableTimestamp, &stockTableTimestamp, &ptypeLimitTableTimestamp,
                      &comboDetailTableTimestamp, &fullBarcodeTableTimestamp, &xcodeTableTimestamp})
        *s = stamp;
}

DatabaseConfig DatabaseConfig::load() { return fromMap(settings::SpTool::getDatabaseConfig()); }

QCoro::Task<bool> DatabaseConfig::save() const
{
    // This is a plain function, not a coroutine: the record is turned into JSON and handed over
    // before keepLater is called, and the caller gets the task to await.
    auto saving = settings::SpTool::saveDatabaseConfig(toJson());
    // The logged-in account's offline login copy follows: where the goods
    // are is what an offline scan reads first.
    OfflineSellingValues::keepLater();
    return saving;
}

} // namespace localdb
