// Goods creation at the till: the request records key by key, the name
// check, the save through the simulator, and the pull of the new goods into
// the local goods tables only when they are in use.
#include "SimFixture.h"
#include "JsonKeys.h"
#include "goods/GoodsCreation.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/PtypeDbManager.h"

#include <QSqlQuery>

using core::Json;
using goods::BaseInfoPtypeAddModel;
using goods::GoodsCreation;
using goods::GoodsCreationRequest;

namespace {

// The least a form needs to be saved; the other fields keep their defaults.
BaseInfoPtypeAddModel nameOnly()
{
    BaseInfoPtypeAddModel f;
    f.fullname = QStringLiteral("自制豆浆");
    return f;
}

} // namespace

// The sizes fix the number of keys in each record, so a key added or dropped is noticed even where
// its name is not checked.
TEST(GoodsCreationRequest, ANameOnlyFormSendsNullsAndZeroPrices)
{
    BaseInfoPtypeAddModel f = nameOnly();
    f.retailPrice.clear(); // an emptied price field
    // The last argument is the time stamp, which comes back as text in rowindex.
    const Json body = GoodsCreationRequest::body(f, QStringLiteral("300001"), 1765700000123);
    const Json& ptype = body["ptype"];
    EXPECT_EQ(ptype.size(), 83u);
    EXPECT_EQ(testsupport::keysOf(body), (std::vector<std::string>{"ptype", "otype"}));
    // Fields left out differ in how they are sent: the code and the class go as null, the unit
    // name as an empty string and the prices as "0".
    EXPECT_TRUE(ptype["usercode"].is_null());
    EXPECT_TRUE(ptype["partypeid"].is_null());
    EXPECT_TRUE(ptype["parFullname"].is_null());
    EXPECT_EQ(ptype["rowindex"], "1765700000123");
    EXPECT_EQ(ptype["units"].size(), 1u);
    EXPECT_EQ(ptype["units"][0].size(), 18u);
    EXPECT_EQ(ptype["units"][0]["unitName"], "");
    EXPECT_EQ(ptype["units"][0]["retailPrice"], "0");
    EXPECT_EQ(ptype["priceList"][0].size(), 29u);
    EXPECT_EQ(ptype["priceList"][0]["retailPrice"], "0");
    EXPECT_EQ(ptype["fullbarcodes"][0].size(), 12u);
    EXPECT_EQ(ptype["fullbarcodes"][0]["defaulted"], true);
    const auto keys = testsupport::keysOf(ptype);
    // The order of the keys is part of the check: the first six, "pics" as the 63rd and "message"
    // as the last.
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 6),
              (std::vector<std::string>{"id", "profileId", "typeid", "partypeid", "usercode", "fullname"}));
    EXPECT_EQ(keys.back(), "message");
    EXPECT_EQ(keys[62], "pics");

    const Json& otype = body["otype"];
    // These 26 characters run up to the comma after the type, so "type" must come first and
    // another key must follow it.
    EXPECT_EQ(otype.dump().substr(0, 26), R"({"type":"OtypeRetailSale",)");
    const Json& row = otype["undefinedList"][0];
    EXPECT_EQ(row.size(), 19u);
    EXPECT_TRUE(row["pUserCode"].is_null());
    EXPECT_EQ(row["salePrice"], "0");
    EXPECT_EQ(row["saleDiscount"], "0");
    EXPECT_EQ(row["saleOtypeVipPrice"], "0");
    EXPECT_EQ(row["xtypeId"], "300001");
    EXPECT_EQ(row["unit"].size(), 16u);
    EXPECT_EQ(otype["logs"].dump(), R"(["pos手工新增店铺零售价格本"])");
}

// The retail and the member price differ on purpose, 4.5 and 4, so that a value put under the
// wrong key shows up.
TEST(GoodsCreationRequest, AFilledForm)
{
    BaseInfoPtypeAddModel f = nameOnly();
    f.usercode = QStringLiteral("DJ01");
    // One class node fills two keys: its typeid_ becomes partypeid and its fullname becomes
    // parFullname.
    core::ZeltoTreeNodeDto cls;
    cls.typeid_ = QStringLiteral("00001");
    cls.fullname = QStringLiteral("饮料");
    f.classNode = cls;
    f.unitName = QStringLiteral("杯");
    f.retailPrice = QStringLiteral("4.5");
    f.vipPrice = QStringLiteral("4");
    const Json body = GoodsCreationRequest::body(f, QStringLiteral("300001"), 1);
    EXPECT_EQ(body["ptype"]["usercode"], "DJ01");
    EXPECT_EQ(body["ptype"]["partypeid"], "00001");
    EXPECT_EQ(body["ptype"]["parFullname"], "饮料");
    EXPECT_EQ(body["ptype"]["units"][0]["retailPrice"], "4.5");
    const Json& row = body["otype"]["undefinedList"][0];
    EXPECT_EQ(row["pUserCode"], "DJ01");
    EXPECT_EQ(row["unitName"], "杯");
    EXPECT_EQ(row["salePrice"], "4.5");
    // The member price is sent twice, as saleDiscount and as saleOtypeVipPrice, while salePrice
    // takes the retail price.
    EXPECT_EQ(row["saleDiscount"], "4");
    EXPECT_EQ(row["saleOtypeVipPrice"], "4");
}

// Runs the whole save against the simulator and the local database. A test picks the state of the
// local goods with localGoods(), saves a form, then looks at the requests, the toasts and the rows
// in the tables.
class GoodsCreationTest : public SimTest {
protected:
    // The stamp of the table generation. The table names are made from it, so creating the tables
    // and counting their rows must use the same value.
    static constexpr qint64 kStamp = 1700000000000;

    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
    }
    // The database is closed first, while the base fixture is still set up.
    void TearDown() override
    {
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }

    // The local goods tables of one generation, switched on and filled or not.
    // Without `tables` the configuration names a generation whose tables
    // were never made.
    void localGoods(bool enabled, bool filled, bool tables = true)
    {
        QSqlDatabase db = localdb::DatabaseHelper::instance().database();
        if (tables)
            localdb::PtypeDbManager::createGeneration(db, kStamp);
        localdb::DatabaseConfig config = localdb::DatabaseConfig::load();
        // Without tables the stamp is 1700000000001. The offset matters because an earlier case of
        // the same test may already have made the tables of kStamp.
        config.setPtypeTimestamp(tables ? kStamp : kStamp + 1);
        config.enableLocalPtype = enabled;
        config.hasPtypeData = filled;
        ASSERT_TRUE(run(config.save()));
    }

    // Counts the rows of one goods item in one table. A query that fails gives -1, so a missing
    // table cannot pass for a table without rows.
    int localRows(localdb::GoodsTable t, const QString& ptypeId)
    {
        QSqlQuery q(localdb::DatabaseHelper::instance().database());
        // The goods table holds the goods id in its own id column; the other tables refer to it
        // through ptype_id.
        const QString column = t == localdb::GoodsTable::Ptype ? QStringLiteral("id") : QStringLiteral("ptype_id");
        // SQL takes bound values but not bound table or column names, so the names are put into
        // the text and only the id is bound.
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                      .arg(localdb::PtypeDbManager::getTimeSpanTableName(t, kStamp), column));
        q.addBindValue(ptypeId);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }

    // The count runs on through a test, so tests with several cases either compare it with an
    // earlier count or clear the requests first.
    std::size_t pulls() { return sim().requestsTo("/sale/shopsale/posptype/getPtypeAllInfoByIds").size(); }
    // A reference, so that a test can also clear the messages between its cases.
    QStringList& toasts() { return ui_.ui.toasts; }
};

// The form is left untouched, so its name is empty. Comparing the whole list shows that the
// refusal is the only message.
TEST_F(GoodsCreationTest, AnEmptyNameIsRefusedBeforeAnyRequest)
{
    GoodsCreation creation(nullptr);
    EXPECT_FALSE(run(creation.save()));
    EXPECT_EQ(toasts(), QStringList{GoodsCreation::kEmptyName});
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/bill/saveBaseInfoPtype").empty());
}

TEST_F(GoodsCreationTest, SavedGoodsArePulledIntoTheLocalTablesInUse)
{
    localGoods(true, true);
    // A fixed clock makes rowindex predictable: 42 is sent as "42".
    GoodsCreation creation(nullptr, [] { return qint64(42); });
    creation.form() = nameOnly();
    creation.form().unitName = QStringLiteral("杯");
    creation.form().retailPrice = QStringLiteral("4.5");
    ASSERT_TRUE(run(creation.save()));
    EXPECT_TRUE(toasts().contains(GoodsCreation::kSaved));
    const Json sent = testsupport::lastRequestTo(sim(), "/sale/shopsale/bill/saveBaseInfoPtype").json();
    EXPECT_EQ(sent["ptype"]["rowindex"], "42");

    ASSERT_EQ(pulls(), 1u);
    const Json ids = testsupport::lastRequestTo(sim(), "/sale/shopsale/posptype/getPtypeAllInfoByIds").json();
    // The pull sends a bare array of ids, here the single id of the goods just saved.
    ASSERT_TRUE(ids.is_array() && ids.size() == 1);
    // The id is read from the pull request because the test did not choose it. The four counts
    // below then show that one pull fills the goods, unit and both price tables.
    const QString id = QString::fromStdString(ids[0].get<std::string>());
    EXPECT_EQ(localRows(localdb::GoodsTable::Ptype, id), 1);
    EXPECT_EQ(localRows(localdb::GoodsTable::Unit, id), 1);
    EXPECT_EQ(localRows(localdb::GoodsTable::PtypePrice, id), 1);
    EXPECT_EQ(localRows(localdb::GoodsTable::OtypePrice, id), 1);
    EXPECT_FALSE(toasts().contains(GoodsCreation::kNotLocal));
}

// The goods are saved on the back end but do not reach the local tables in
// use: the cashier is told, and the save still closes the screen (a second
// save would create the goods twice).
TEST_F(GoodsCreationTest, AFailedPullIsToldAndTheSaveStillCounts)
{
    struct Case {
        const char* what;
        int status;        // 0: the simulator's own answer
        const char* reply;
        bool tables;
    };
    // The pull can go wrong at three points: the request, the data in its reply, and the writing
    // of the rows.
    const Case cases[] = {
        {"the pull fails", 500, R"({"message":"服务异常"})", true},
        {"the pull brings no data", 200, R"({"code":200,"data":null})", true},
        {"the local tables cannot be written", 0, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages pile up over the cases, and a kNotLocal left from the case before would satisfy
        // the check below.
        toasts().clear();
        localGoods(true, true, c.tables);
        // With status 0 no fault is set, so the pull itself succeeds and only the write can fail.
        if (c.status) {
            backendsim::Fault f;
            f.status = c.status;
            f.body = c.reply;
            // Used up by one request, so that it does not reach into the next case.
            f.times = 1;
            sim().setFault("/sale/shopsale/posptype/getPtypeAllInfoByIds", f);
        }
        const auto before = pulls();
        GoodsCreation creation(nullptr);
        creation.form() = nameOnly();
        EXPECT_TRUE(run(creation.save()));
        // Exactly one more: a failed pull is not tried again within the save.
        EXPECT_EQ(pulls(), before + 1);
        EXPECT_TRUE(toasts().contains(GoodsCreation::kSaved));
        EXPECT_TRUE(toasts().contains(GoodsCreation::kNotLocal));
    }
    // One save request per case, so the failed pull did not cause the goods to be sent again.
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/saveBaseInfoPtype").size(), std::size(cases));
}

// The pull is requested after a save even when local goods are off or were never filled, but its
// rows are not stored. Without an id in the save reply there is nothing to ask for, hence 0 pulls
// in the last two cases.
TEST_F(GoodsCreationTest, TheLocalTablesAreLeftAloneWhenNotInUse)
{
    struct Case {
        const char* what;
        bool enabled, filled;
        const char* reply; // none: the simulator's own answer
        std::size_t pulls;
    };
    const std::vector<Case> cases = {
        {"local goods switched off", false, true, nullptr, 1},
        {"switched on, never filled", true, false, nullptr, 1},
        {"a reply without an id", true, true, R"({"code":200,"data":{}})", 0},
        {"a reply without data", true, true, R"({"code":200,"data":null})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        localGoods(c.enabled, c.filled);
        // Makes pulls() count the requests of this case alone.
        sim().clearRequests();
        if (c.reply) {
            backendsim::Fault f;
            f.status = 200;
            f.body = c.reply;
            f.times = 1;
            sim().setFault("/sale/shopsale/bill/saveBaseInfoPtype", f);
        }
        GoodsCreation creation(nullptr);
        creation.form() = nameOnly();
        EXPECT_TRUE(run(creation.save())); // saved: the screen closes
        EXPECT_EQ(pulls(), c.pulls);
        EXPECT_FALSE(toasts().contains(GoodsCreation::kNotLocal)); // nothing to pull into
        // Counts the whole table instead of one id, since two of the cases have no id to look for.
        // The table is shared by the cases, so a row written by any earlier one would show here
        // too.
        QSqlQuery q(localdb::DatabaseHelper::instance().database());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM %1")
                               .arg(localdb::PtypeDbManager::getTimeSpanTableName(localdb::GoodsTable::Ptype, kStamp))));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
    }
}

// Two failures, one before anything is sent and one answered by the back end, must look the same
// to the cashier.
TEST_F(GoodsCreationTest, FailuresKeepTheFormAndNeverReportSuccess)
{
    for (const bool offline : {true, false}) {
        SCOPED_TRACE(offline ? "offline" : "refused");
        toasts().clear();
        // The fault is set only for the online case, as the offline save sends no request that
        // could use it up.
        if (!offline) {
            backendsim::Fault f;
            f.status = 200;
            // The HTTP status is 200 and the refusal stands only in the body's code, so a save
            // that looked at the status alone would report success.
            f.body = R"({"code":500,"message":"编号重复","data":null})";
            f.times = 1;
            sim().setFault("/sale/shopsale/bill/saveBaseInfoPtype", f);
        }
        backend::OfflineMode::setOffline(offline);
        GoodsCreation creation(nullptr);
        creation.form() = nameOnly();
        creation.form().retailPrice = QStringLiteral("3");
        EXPECT_FALSE(run(creation.save()));
        // The offline switch is global and outlives the creation object, so it is reset within the
        // case.
        backend::OfflineMode::setOffline(false);
        EXPECT_TRUE(toasts().contains(GoodsCreation::kFailed));
        EXPECT_FALSE(toasts().contains(GoodsCreation::kSaved));
        // The typed price is still there, so the cashier can correct the form and save again.
        EXPECT_EQ(creation.form().retailPrice, QStringLiteral("3"));
    }
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/saveBaseInfoPtype").size(), 1u); // offline sent nothing
}
