// The version rules and the version call against the simulator.
#include "SimFixture.h"

#include "backend/VersionCheck.h"
#include "backendsim/Store.h"

#include <QCoreApplication>

using namespace backend;

namespace {

// Records the offers instead of showing them.
class RecordingUpdateUi : public UpdateUi {
public:
    std::vector<std::pair<QString, QString>> offers; // version name, local version
    // Notes the offer and finishes at once, so no test has to wait for a user to answer a dialog.
    QCoro::Task<void> showUpdateDialog(QObject*, core::VersionInfo record, QString localVersion) override
    {
        offers.emplace_back(record.versionName(), localVersion);
        co_return;
    }
};

// Builds a record from the fields the rules look at. The full text holds parts divided by "|" and
// ends in "#": "a|2.0.1|<p>x</p>#" gives the version name 2.0.1 and the message <p>x</p>.
core::VersionInfo record(const char* updateUrl, const char* full, const char* minVersion, bool forced = false)
{
    core::VersionInfo v;
    v.updateUrl = QString::fromUtf8(updateUrl);
    v.fullVersionAndroid = QString::fromUtf8(full);
    v.minVersion = QString::fromUtf8(minVersion);
    v.forceUpdateAndroid = forced;
    return v;
}

class VersionCheckTest : public SimTest {
protected:
    RecordingUpdateUi ui;
    // Read when the fixture is constructed, before SetUp changes the application version, so
    // TearDown can put the old value back for later tests.
    QString previousVersion = QCoreApplication::applicationVersion();

    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        // The local version that the expectations below are measured against.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.0"));
        VersionCheck::setUi(&ui);
    }
    void TearDown() override
    {
        // VersionCheck holds a plain pointer to a member of this fixture, so it must be taken back
        // before the fixture is destroyed.
        VersionCheck::setUi(nullptr);
        QCoreApplication::setApplicationVersion(previousVersion);
        SimTest::TearDown();
    }
    // Sets the version record that the simulator gives for company 100001. The JSON is bound as
    // one text value and is not parsed here, so a test can also pass "null" to get a reply without
    // a record.
    void serve(const std::string& versionJson)
    {
        sim().withStore([&](backendsim::Store& s) {
            s.run("UPDATE company SET version_info = ? WHERE profile_id = '100001'", {backendsim::Json(versionJson)});
        });
    }
};

} // namespace

TEST(VersionCheck, ComparesVersionNamesPartByPart)
{
    struct Case {
        const char* local;
        const char* other;
        // True when local is the older one. Parts compare as numbers: 1.2.3 is older than 1.2.10
        // because 3 is less than 10. If all shared parts are equal, the name with fewer parts is
        // older, so 1.2 comes before 1.2.0 but not the other way round.
        bool older;
    } cases[] = {
        {"1.2.3", "1.2.10", true}, {"1.10", "1.9", false}, {"1.2", "1.2.0", true},  {"1.2.0", "1.2", false},
        {"1.2", "1.2", false},     {"1.x", "1.0", false},  {"0.9.9", "1.0", true}, {"", "1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionCheck::compareVersion(QString::fromLatin1(c.local), QString::fromLatin1(c.other)), c.older)
            << c.local << " vs " << c.other;
}

TEST_F(VersionCheckTest, OffersOnlyWhatIsDue)
{
    struct Case {
        const char* what;
        core::VersionInfo record;
        // What checkVersionUpdate gives, which offers only a forced update or one for a version
        // below the minimum. askedOffers is for checkVersion, which also offers an update that is
        // merely newer.
        bool silentOffers;
        bool askedOffers;
    } cases[] = {
        {"newer, not forced", record("https://u/t", "a|2.0.1|<p>x</p>#", "1.0.0"), false, true},
        {"below the minimum", record("https://u/t", "a|2.0.1|n#", "1.5"), true, true},
        {"forced", record("https://u/t", "a|2.0.1|n#", "1.0.0", true), true, true},
        {"same version", record("https://u/t", "a|1.2.0|n#", "1.0.0", true), false, false},
        {"no address", record("", "a|2.0.1|n#", "1.0.0", true), false, false},
        {"no minimum", record("https://u/t", "a|2.0.1|n#", "", true), false, false},
        {"two fields", record("https://u/t", "a|2.0.1", "1.0.0", true), false, false},
    };
    for (const auto& c : cases) {
        // Cleared for each case because the count below covers both calls: "newer, not forced"
        // adds up to 0 + 1 offers, "below the minimum" to 1 + 1.
        ui.offers.clear();
        EXPECT_EQ(run(VersionCheck::checkVersionUpdate(nullptr, c.record)), c.silentOffers) << c.what;
        EXPECT_EQ(run(VersionCheck::checkVersion(nullptr, c.record, false)), c.askedOffers) << c.what;
        EXPECT_EQ(int(ui.offers.size()), int(c.silentOffers) + int(c.askedOffers)) << c.what;
    }
    EXPECT_FALSE(run(VersionCheck::checkVersionUpdate(nullptr, std::nullopt)));
    // The minimum itself is still allowed. With the record's own flag off, local 1.2.0 is forced
    // by a minimum of 1.2.1 but not by 1.2.0.
    EXPECT_TRUE(VersionCheck::isForced(record("https://u/t", "a|2.0.1|n#", "1.2.1"), QStringLiteral("1.2.0")));
    EXPECT_FALSE(VersionCheck::isForced(record("https://u/t", "a|2.0.1|n#", "1.2.0"), QStringLiteral("1.2.0")));
}

TEST_F(VersionCheckTest, TheCashiersCheckFetchesStoresAndOffers)
{
    EXPECT_FALSE(VersionCheck::haveNewVersion()); // nothing stored yet

    serve(R"({"updateUrl":"https://dl.example/till","fullVersionAndroid":"a|2.0.1|<p>x</p>#",)"
          R"("forceUpdateAndroid":false,"minVersion":"1.0.0","apiVersion":500})");
    const auto offered = run(VersionCheck::checkUpdate(nullptr));
    EXPECT_EQ(offered.outcome, UpdateOutcome::Offered);
    EXPECT_EQ(sim().requests().back().target, "/sale/shopsale/appVersion/getAppVersion");
    EXPECT_EQ(sim().requests().back().method, "GET");
    ASSERT_EQ(ui.offers.size(), 1u);
    EXPECT_EQ(ui.offers[0], std::make_pair(QStringLiteral("2.0.1"), QStringLiteral("1.2.0")));
    // checkUpdate also stores the record it fetched, and haveNewVersion answers from that without
    // a new request being made here.
    const auto stored = settings::SpTool::getVersionInfo();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->updateMsg(), QStringLiteral("<p>x</p>"));
    EXPECT_TRUE(VersionCheck::haveNewVersion());

    // Now the served version equals the local one. The new record replaces the stored one, so
    // haveNewVersion turns false, and the count of offers stays at the one from the first check.
    serve(R"({"updateUrl":"https://dl.example/till","fullVersionAndroid":"a|1.2.0|n#","minVersion":"1.0.0"})");
    EXPECT_EQ(run(VersionCheck::checkUpdate(nullptr)).outcome, UpdateOutcome::UpToDate);
    EXPECT_FALSE(VersionCheck::haveNewVersion());
    EXPECT_EQ(ui.offers.size(), 1u);
}

// Three ways to fail all give NotRun, and told says whether the user has already seen a message.
// It is false only for the reply without a record, where the caller must speak up; otherwise a
// second message would follow the first.
TEST_F(VersionCheckTest, ACheckThatCouldNotRunIsNotUpToDate)
{
    serve("null"); // a reply without a record
    auto r = run(VersionCheck::checkUpdate(nullptr));
    EXPECT_EQ(r.outcome, UpdateOutcome::NotRun);
    EXPECT_FALSE(r.told); // the caller says so

    sim().setFault("/sale/shopsale/appVersion/getAppVersion", {500, "{}", 0});
    r = run(VersionCheck::checkUpdate(nullptr));
    EXPECT_EQ(r.outcome, UpdateOutcome::NotRun);
    EXPECT_TRUE(r.told); // the request layer has shown its message

    backend::OfflineMode::setOffline(true);
    r = run(VersionCheck::checkUpdate(nullptr));
    EXPECT_EQ(r.outcome, UpdateOutcome::NotRun);
    EXPECT_TRUE(r.told);
    EXPECT_TRUE(ui.offers.empty());
    // None of the three failed checks may leave a record behind, since haveNewVersion would then
    // go by it.
    EXPECT_FALSE(settings::SpTool::getVersionInfo().has_value());
}
