/*
 * Checks how the local database settings go to and from JSON and how each profile gets its own
 * stored record. Keys that are absent take defaults, wrong types are refused, and one generation
 * number is written to ten stamps at once.
 */
#include "LocalDbFixture.h"

#include "localdb/DatabaseConfig.h"
#include "settings/PreferenceError.h"
#include "settings/SpCustomUtil.h"

using core::Json;
using localdb::DatabaseConfig;

using DatabaseConfigTest = LocalDbTest;

TEST_F(DatabaseConfigTest, NothingStoredReadsTheDefaults)
{
    const DatabaseConfig c = DatabaseConfig::load();
    EXPECT_TRUE(c.loginSync);
    EXPECT_TRUE(c.autoSyncStock);
    EXPECT_FALSE(c.enableLocalPtype);
    EXPECT_FALSE(c.hasPtypeData);
    EXPECT_EQ(c.toJson(), DatabaseConfig().toJson());
    // Compared as text, so key names and their order are pinned as well as the values.
    EXPECT_EQ(c.toJson().dump(),
              R"({"enableLocalPtype":false,"loginSync":true,"autoSyncStock":true,"hasLocalData":false,)"
              R"("ptypeTableTimestamp":0,"skuTableTimestamp":0,"unitTableTimestamp":0,"ptypePriceTableTimestamp":0,)"
              R"("otypePriceTableTimestamp":0,"stockTableTimestamp":0,"ptypeLimitTableTimestamp":0,)"
              R"("comboDetailTableTimestamp":0,"fullBarcodeTableTimestamp":0,"xcodeTableTimestamp":0})");
}

TEST_F(DatabaseConfigTest, ReadsStoredKeysAndDefaultsTheRest)
{
    const DatabaseConfig c = DatabaseConfig::fromMap(Json::parse(R"({"enableLocalPtype": true, "hasLocalData": true})"));
    EXPECT_TRUE(c.enableLocalPtype);
    EXPECT_TRUE(c.hasPtypeData);
    EXPECT_TRUE(c.loginSync);
    EXPECT_EQ(c.xcodeTableTimestamp, 0);
    // The field hasPtypeData is stored under the key hasLocalData; writing it under its own name
    // would lose the flag in records already saved.
    EXPECT_TRUE(c.toJson().contains("hasLocalData"));
    EXPECT_FALSE(c.toJson().contains("hasPtypeData"));

    // A string for a bool, a fraction for a stamp and an array for the whole record each throw;
    // none falls back to a default.
    for (const char* bad : {R"({"loginSync": "true"})", R"({"ptypeTableTimestamp": 1.5})", R"([1])"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(DatabaseConfig::fromMap(Json::parse(bad)), core::JsonReadError);
    }
}

TEST_F(DatabaseConfigTest, ANewGenerationSetsAllTenStampsAndNothingElse)
{
    DatabaseConfig c;
    c.enableLocalPtype = true;
    c.setPtypeTimestamp(1700000000123);
    const Json j = c.toJson();
    int stamps = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key().ends_with("TableTimestamp")) {
            EXPECT_EQ(it.value(), 1700000000123) << it.key();
            ++stamps;
        }
    }
    // The loop passes over a key that is absent, so only the count shows that no stamp was
    // dropped.
    EXPECT_EQ(stamps, 10);
    EXPECT_TRUE(c.enableLocalPtype);
    EXPECT_FALSE(c.hasPtypeData);
}

TEST_F(DatabaseConfigTest, EachProfileKeepsItsOwnRecord)
{
    useGeneration(42);
    EXPECT_TRUE(settings::SpCustomUtil::contains(QStringLiteral("database_config100001")));
    loginTo(QStringLiteral("100002"));
    EXPECT_FALSE(DatabaseConfig::load().hasPtypeData);
    loginTo(QStringLiteral("100001"));
    EXPECT_EQ(DatabaseConfig::load().stockTableTimestamp, 42);

    // With no profile there is no record to read, and load throws instead of handing out defaults.
    loginTo(QString());
    EXPECT_THROW(DatabaseConfig::load(), settings::PreferenceError);
}
