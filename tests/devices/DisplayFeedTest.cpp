// The sending side of the customer display: the rows made of a bill, the
// discount rule, the desktop window's creation and the native channel.
#include "StoreFixture.h"

#include "devices/display/DisplayProcess.h"
#include "devices/display/MediaFolder.h"
#include "devices/display/SecondaryScreen.h"
#include "model/goods/GoodsDetailDto.h"
#include "settings/SettingDto.h"
#include "settings/SpTool.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace devices::display;
using core::Json;

namespace {

// Price 3.50, discounted price 3 and preferential total 0.50 are the same on every line, so tests
// vary just the name, SKU, quantity and total. The trailing zeros matter: the row test expects
// 3.50 to arrive as "3.5" and 0.50 as "0.5".
model::GoodsDetailDto billLine(const QString& name, std::optional<QString> sku, const char* qty, const char* total)
{
    model::GoodsDetailDto l;
    l.pFullName = name;
    l.skuName = std::move(sku);
    l.unitName = QStringLiteral("个");
    l.unitQty = core::Decimal::parseOr0(qty);
    l.currencyPrice = core::Decimal::parseOr0("3.50");
    l.currencyDisedTaxedPrice = core::Decimal::parseOr0("3");
    l.currencyDisedTaxedTotal = core::Decimal::parseOr0(total);
    l.currencyPreferentialTotal = core::Decimal::parseOr0("0.50");
    return l;
}

// The row id 77 is what comboDetail() puts into comboRowParId, so the head and its details belong
// together as they would on a real bill.
model::GoodsDetailDto comboHead()
{
    auto l = billLine(QStringLiteral("早餐套餐"), QStringLiteral("大份"), "1", "12");
    l.comboRow = true;
    l.comboRowId = QStringLiteral("77");
    return l;
}

// A detail has both its own comboDetailId and the parent id 77. It has no SKU name and never sets
// comboRow, so it can't be mistaken for a head.
model::GoodsDetailDto comboDetail(const QString& name)
{
    auto l = billLine(name, std::nullopt, "1", "4");
    l.comboDetailId = QStringLiteral("5");
    l.comboRowParId = QStringLiteral("77");
    return l;
}

struct SentCall {
    QString method;
    Json arguments;
};

// Stands in for the desktop window and keeps what it is given in order. Creating sets window to
// true, so a later hasWindow() finds it. A test plays the user closing the window by setting that
// flag back to false.
class RecordingWindows : public SecondaryWindowFacility {
public:
    bool createWindow(const Json& start) override
    {
        starts.push_back(start);
        window = true;
        return true;
    }
    bool hasWindow() override
    {
        // Counting the questions lets a test tell a creation that never asked from one that asked
        // and was told no; the resulting window would look the same.
        ++asked;
        return window;
    }
    void invoke(const QString& method, const Json& arguments) override { calls.push_back({method, arguments}); }
    void setWindowVisible(bool v) override { visible = v; }

    std::vector<Json> starts;
    std::vector<SentCall> calls;
    bool window = false;
    bool visible = false;
    int asked = 0;
};

class RecordingChannel : public SecondaryScreenChannel {
public:
    void invokeMethod(const QString& method, const Json& arguments) override { calls.push_back({method, arguments}); }
    std::vector<SentCall> calls;
};

// The facility, the channel and the platform query are static, shared by the whole test program.
// SetUp therefore puts in fresh recorders for each test and TearDown takes them out again, while
// the fixture's own shared pointers keep the recorders readable during the test.
class DisplayFeedTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        windows = std::make_shared<RecordingWindows>();
        SecondaryWindows::setFacility(windows);
        // Forgets what an earlier test did with the window, so that the next update counts as the
        // first one.
        SecondaryWindows::resetForTests();
        channel = std::make_shared<RecordingChannel>();
        SecondaryScreenPlugin::setChannel(channel);
    }
    void TearDown() override
    {
        // Undoes onAndroid(). Without this the query would stay set for the tests that run
        // afterwards, and those expecting a desktop window would get none.
        settings::SettingsPlatform::setQuery(nullptr);
        SecondaryScreenPlugin::setChannel(nullptr);
        SecondaryWindows::setFacility(nullptr);
        SecondaryWindows::resetForTests();
        StoreTest::TearDown();
    }
    // With the first answer false and the second true, calls go to the native channel and no
    // window is made. It has to run before the calls under test; tests that leave it out get the
    // desktop path.
    static void onAndroid() { settings::SettingsPlatform::setQuery([] { return false; }, [] { return true; }); }

    std::shared_ptr<RecordingWindows> windows;
    std::shared_ptr<RecordingChannel> channel;
};

} // namespace

TEST(DisplayRows, comboDetailsGoAndTheRowsAreNumberedWithoutGaps)
{
    // Six lines give three rows: the cola, the combo head and the apples. The three details are
    // dropped before numbering, so the apples, sixth on the bill, get index 3 and not 6.
    const std::vector<model::GoodsDetailDto> bill{
        billLine(QStringLiteral("可乐"), QStringLiteral("500ml"), "2", "6"), comboHead(),
        comboDetail(QStringLiteral("包子")), comboDetail(QStringLiteral("豆浆")), comboDetail(QStringLiteral("鸡蛋")),
        billLine(QStringLiteral("散称苹果"), std::nullopt, "1.250", "10")};
    const auto rows = SecondaryScreenPlugin::goodsDetailListToGoodsItemList(bill);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].index, 1);
    EXPECT_EQ(rows[0].name, QStringLiteral("可乐 500ml"));
    EXPECT_FALSE(rows[0].isCombo);
    EXPECT_EQ(rows[1].index, 2);
    EXPECT_TRUE(rows[1].isCombo);
    EXPECT_EQ(rows[2].index, 3);
    // A line without an SKU name: the name ends in one blank.
    EXPECT_EQ(rows[2].name, QStringLiteral("散称苹果 "));
    // The bill says 1.250; the row shows the quantity without its trailing zero.
    EXPECT_EQ(rows[2].count, QStringLiteral("1.25"));
    const GoodsItemBean expected{3, QStringLiteral("散称苹果 "), QStringLiteral("个"), QStringLiteral("3.5"),
                                 QStringLiteral("3"), QStringLiteral("1.25"), QStringLiteral("0.5"),
                                 QStringLiteral("10"), false};
    EXPECT_EQ(rows[2], expected);
    // The sender's toJson() and the reader's fromJson() must agree on keys and types, as a field
    // written under one name and read under another would silently fall back to its default.
    EXPECT_EQ(GoodsItemBean::fromJson(rows[2].toJson()), expected);
}

TEST(DisplayRows, aDiscountThatIsNoNumberOrZeroIsSentAsNull)
{
    // Zero is judged by value, so "0.00" and "0" both become null, as do empty text, "abc" and no
    // discount. Anything else goes out as the text it came in: "1.50" keeps its last zero, and the
    // negative "-2" isn't dropped.
    const std::vector<std::pair<std::optional<QString>, std::optional<QString>>> cases{
        {QStringLiteral("0.00"), std::nullopt}, {QStringLiteral("0"), std::nullopt},
        {QString(), std::nullopt},              {QStringLiteral("abc"), std::nullopt},
        {std::nullopt, std::nullopt},           {QStringLiteral("1.50"), QStringLiteral("1.50")},
        {QStringLiteral("-2"), QStringLiteral("-2")}};
    for (const auto& [given, sent] : cases)
        EXPECT_EQ(SecondaryScreenPlugin::sentDiscount(given), sent) << given.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(DisplayRows, readersTakeTheirDefaultsForMissingNullOrBrokenValues)
{
    // The first three are no objects, the fourth is an object without keys, and the last has the
    // right keys with wrong types. None of them may throw or leave a half-read value; the result
    // must equal a default-made one.
    const std::vector<Json> broken{Json(), Json::array({1, 2}), Json("text"), Json::object(),
                                   Json{{"index", nullptr}, {"name", Json::array()}, {"isCombo", "maybe"}}};
    for (const auto& map : broken) {
        EXPECT_EQ(GoodsItemBean::fromJson(map), GoodsItemBean{}) << map.dump();
        EXPECT_EQ(ScoreExchangeForWindows::fromMap(map), ScoreExchangeForWindows{}) << map.dump();
        EXPECT_EQ(RechargeStrategyForWindows::fromMap(map), RechargeStrategyForWindows{}) << map.dump();
    }
    EXPECT_EQ(GoodsItemBean{}.count, QStringLiteral("0"));
    EXPECT_EQ(ScoreExchangeForWindows{}.score, QStringLiteral("0"));
    // A card type written as text that is no whole number reads as null.
    const auto item = ScoreExchangeForWindows::fromMap(Json{{"valueType", "x"}, {"ptypeGroup", 3}, {"count", 2}});
    // Just the broken field falls back. Its neighbours in the same map keep their 3 and 2.
    EXPECT_FALSE(item.valueType);
    EXPECT_EQ(item.ptypeGroup, 3);
    EXPECT_EQ(item.count, 2);
    EXPECT_EQ(objectOrEmpty(Json::array()), Json::object());
}

TEST_F(DisplayFeedTest, theFirstUpdateCreatesTheWindowAndLaterOnesAreCalls)
{
    const std::vector<GoodsItemBean> rows{{1, QStringLiteral("可乐 "), {}, QStringLiteral("3"), QStringLiteral("3"),
                                           QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("3"), false}};
    SecondaryScreenPlugin::showGoodsList(rows, QStringLiteral("3"), QStringLiteral("0.00"), QStringLiteral("0"));
    // The first update creates the window without asking whether one is there.
    EXPECT_EQ(windows->asked, 0);
    ASSERT_EQ(windows->starts.size(), 1u);
    const Json& start = windows->starts.front();
    // The "0.00" passed in has gone through the discount rule by the time it reaches the start
    // argument.
    EXPECT_TRUE(start["discount"].is_null());
    EXPECT_EQ(start["total"], "3");
    EXPECT_EQ(start["goods"].size(), 1u);
    // A goods update brings no picture period, so the start argument carries 10.
    EXPECT_EQ(start["imageSwitchPeriod"], 10);
    // The start argument already holds the bill. A call on top of it would send the same rows
    // twice.
    EXPECT_TRUE(windows->calls.empty());
    EXPECT_FALSE(windows->visible); // created hidden

    SecondaryScreenPlugin::showGoodsList(rows, QStringLiteral("3"), QStringLiteral("1.5"));
    ASSERT_EQ(windows->calls.size(), 1u);
    EXPECT_EQ(windows->calls[0].method, QStringLiteral("showGoodsList"));
    EXPECT_EQ(windows->calls[0].arguments["discount"], "1.5");
    // No fourth argument was passed this time, and the key is left out here, whereas the Android
    // call in a later test has it as null.
    EXPECT_FALSE(windows->calls[0].arguments.contains("scoreDiscount"));

    // The user closed the window: the next update creates it again with that update.
    windows->window = false;
    SecondaryScreenPlugin::showImageAndVideo(5, {QStringLiteral("/a.png")}, QString());
    ASSERT_EQ(windows->starts.size(), 2u);
    EXPECT_EQ(windows->starts[1]["imageSwitchPeriod"], 5);
    // The new window starts from its own update alone. The total of 3 shown in the closed window
    // isn't carried over.
    EXPECT_EQ(windows->starts[1]["total"], "0");
    EXPECT_TRUE(channel->calls.empty());
}

TEST_F(DisplayFeedTest, theMemberViewsAndTheWindowSwitchAreCallsToTheWindow)
{
    windows->window = true;
    SecondaryWindows::resetForTests();
    SecondaryWindows::createSecondaryWindow(10, {}, QString());
    SecondaryWindows::showRechargeForWin();
    SecondaryWindows::changeRechargeStrategyListForWin(std::nullopt, {{true, QStringLiteral("满￥100"), QStringLiteral("送10元")}});
    SecondaryWindows::changeRechargeInfoForWin(std::nullopt, QStringLiteral("10"), std::nullopt);
    SecondaryWindows::showScoreExchangeForWin({});
    SecondaryWindows::showSecondaryWindow();
    // The four are the recharge view, the strategy list, the recharge amounts and the score
    // exchange view. Creating the window adds none, and showSecondaryWindow() goes through
    // setWindowVisible() instead of a call.
    ASSERT_EQ(windows->calls.size(), 4u);
    EXPECT_TRUE(windows->calls[1].arguments["jumpTo"].is_null());
    EXPECT_EQ(windows->calls[1].arguments["list"][0]["chargeTotal"], "满￥100");
    // Absent amounts are sent as null under their keys, not left out. Comparing the whole object
    // would also catch an extra key.
    EXPECT_EQ(windows->calls[2].arguments, (Json{{"rechargeAmount", nullptr}, {"giftAmount", "10"}, {"gift", nullptr}}));
    EXPECT_EQ(windows->calls[3].arguments, (Json{{"list", Json::array()}}));
    EXPECT_TRUE(windows->visible);
    // Hiding the native display is nothing on the desktop.
    SecondaryScreenPlugin::hide();
    EXPECT_EQ(windows->calls.size(), 4u);
    EXPECT_TRUE(channel->calls.empty());
}

TEST_F(DisplayFeedTest, onAndroidTheNativeChannelGetsTheCallsAndNoWindowIsMade)
{
    onAndroid();
    SecondaryScreenPlugin::clear();
    SecondaryScreenPlugin::showImageAndVideo(0, {}, QString());
    SecondaryScreenPlugin::hide();
    SecondaryWindows::showRechargeForWin();
    EXPECT_FALSE(SecondaryWindows::createSecondaryWindow(10, {}, QString()));
    EXPECT_TRUE(windows->starts.empty());
    EXPECT_TRUE(windows->calls.empty());
    // Three come from clear(), showImageAndVideo() and hide(). The recharge view belongs to the
    // desktop window and leaves no trace in either recorder.
    ASSERT_EQ(channel->calls.size(), 3u);
    EXPECT_EQ(channel->calls[0].method, QStringLiteral("showGoodsList"));
    // Clearing has no method of its own: it is a goods list with no rows, a total of "0" and both
    // discounts null.
    EXPECT_EQ(channel->calls[0].arguments,
              (Json{{"goods", Json::array()}, {"total", "0"}, {"discount", nullptr}, {"scoreDiscount", nullptr}}));
    EXPECT_EQ(channel->calls[1].method, QStringLiteral("showImageAndVideo"));
    EXPECT_EQ(channel->calls[2].method, QStringLiteral("hide"));
}

TEST_F(DisplayFeedTest, theAdvertisingOfTheSettingsIsShownAndFirstShowCreatesTheWindow)
{
    settings::SettingDto s = settings::SpTool::getSetting();
    s.bannerTime = 7;
    s.secondaryScreenPictureUrls = {QStringLiteral("/m/1.png")};
    // The plugin is given no pictures or period below, so they must be saved before it is called.
    settings::SpTool::saveSetting(s);
    SecondaryScreenPlugin::showSecondaryScreenImage(true);
    ASSERT_EQ(windows->starts.size(), 1u);
    EXPECT_EQ(windows->starts[0]["imageSwitchPeriod"], 7);
    // Unlike a first goods update, this one both creates the window and sends a call, and the
    // period of 7 appears in both.
    ASSERT_EQ(windows->calls.size(), 1u);
    EXPECT_EQ(windows->calls[0].arguments, (Json{{"videoUrl", ""}, {"imageUrls", {"/m/1.png"}}, {"imageSwitchPeriod", 7}}));
}

TEST(DisplayProtocol, aCallIsOneJsonLine)
{
    // The line feed ends the message, so a reader can split the stream by lines. Null arguments go
    // out as an empty object, and the method comes before the arguments.
    EXPECT_EQ(encodeCall(QStringLiteral("hideRecharge"), Json()),
              QByteArray("{\"method\":\"hideRecharge\",\"arguments\":{}}\n"));
}

// ---- the media folder ----

class MediaFolderTest : public ::testing::Test {
protected:
    // The root is a subfolder that doesn't exist yet, which makes the import create its own
    // folders.
    void SetUp() override { MediaFolder::setRootForTests(dir.filePath(QStringLiteral("media"))); }
    void TearDown() override { MediaFolder::setRootForTests(QString()); }
    // The side length is there to make a different picture: 8 and 9 pixels give different file
    // contents under the same name.
    QString writePicture(const QString& name, int side = 8)
    {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = outside.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // The content is nothing but the letter x, so no file written here decodes as a picture,
    // whatever its name ends in.
    QString writeBytes(const QString& name, qint64 size)
    {
        const QString path = outside.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        return path;
    }
    QTemporaryDir dir;
    // Kept apart from the media root, so that sources picked from here count as foreign files.
    QTemporaryDir outside;
};

TEST_F(MediaFolderTest, picksAreCopiedUnderGeneratedNamesInsideTheStoresFolder)
{
    const QString source = writePicture(QStringLiteral("ad.png"));
    const auto copy = MediaFolder::importFile(source, MediaKind::image, QStringLiteral("1234"));
    ASSERT_EQ(copy.failure, MediaFolder::Failure::none);
    // The path is built as root, store id, kind, then a generated name.
    EXPECT_TRUE(copy.path.startsWith(MediaFolder::root() + QStringLiteral("/1234/image/")));
    EXPECT_FALSE(copy.path.endsWith(QStringLiteral("/ad.png")));
    EXPECT_TRUE(MediaFolder::contains(copy.path));
    EXPECT_FALSE(MediaFolder::readPicture(copy.path).isNull());
    // The same content is one file; another picture of the same name is another.
    EXPECT_EQ(MediaFolder::importFile(source, MediaKind::image, QStringLiteral("1234")).path, copy.path);
    QDir().mkpath(outside.filePath(QStringLiteral("b")));
    const QString sameName = writePicture(QStringLiteral("b/ad.png"), 9);
    EXPECT_NE(MediaFolder::importFile(sameName, MediaKind::image, QStringLiteral("1234")).path, copy.path);
}

TEST_F(MediaFolderTest, storeIdsThatCouldLeaveTheFolderGoToDefault)
{
    // No id, a climbing path, a slash inside and empty text share one folder, default. Letters,
    // digits, dash and underscore pass unchanged, as the id after the loop shows.
    for (const auto& id : {std::optional<QString>(), std::optional<QString>(QStringLiteral("../../etc")),
                           std::optional<QString>(QStringLiteral("a/b")), std::optional<QString>(QString())})
        EXPECT_EQ(MediaFolder::storeFolderName(id), QStringLiteral("default"));
    EXPECT_EQ(MediaFolder::storeFolderName(QStringLiteral("A-1_b")), QStringLiteral("A-1_b"));
}

TEST_F(MediaFolderTest, tooLargeOrForeignFilesAreRefusedAndNeverReadOrDeleted)
{
    EXPECT_EQ(MediaFolder::importFile(writeBytes(QStringLiteral("big.mp4"), kMaxMediaBytes + 1), MediaKind::video, {}).failure,
              MediaFolder::Failure::tooLarge);
    // Size is judged before content: this file is no picture either, yet the answer is tooLarge.
    // The small fake.png below gets past the size check and is refused as unsupported.
    EXPECT_EQ(MediaFolder::importFile(writeBytes(QStringLiteral("big.png"), kMaxMediaBytes + 1), MediaKind::image, {}).failure,
              MediaFolder::Failure::tooLarge);
    EXPECT_EQ(MediaFolder::importFile(writeBytes(QStringLiteral("fake.png"), 100), MediaKind::image, {}).failure,
              MediaFolder::Failure::unsupported);
    EXPECT_EQ(MediaFolder::importFile(writeBytes(QStringLiteral("notes.txt"), 100), MediaKind::video, {}).failure,
              MediaFolder::Failure::unsupported);
    // Exactly kMaxMediaBytes is still accepted; one byte more was refused above. Without a store
    // id the copy goes to default.
    const auto video = MediaFolder::importFile(writeBytes(QStringLiteral("ok.mp4"), kMaxMediaBytes), MediaKind::video, {});
    EXPECT_TRUE(video.path.startsWith(MediaFolder::root() + QStringLiteral("/default/video/")));

    const QString foreign = writePicture(QStringLiteral("mine.png"));
    EXPECT_FALSE(MediaFolder::contains(foreign));
    EXPECT_TRUE(MediaFolder::readPicture(foreign).isNull());
    EXPECT_FALSE(MediaFolder::removeFile(foreign));
    EXPECT_TRUE(QFile::exists(foreign));
    // A link inside the folder that points out of it is foreign too.
    QDir().mkpath(MediaFolder::root());
    const QString link = QDir(MediaFolder::root()).filePath(QStringLiteral("link.png"));
    ASSERT_TRUE(QFile::link(foreign, link));
    EXPECT_FALSE(MediaFolder::contains(link));
    // The text begins with the root, but the dots lead to a place beside the media folder.
    // Comparing prefixes without resolving the path would accept it.
    EXPECT_FALSE(MediaFolder::contains(MediaFolder::root() + QStringLiteral("/../") + QFileInfo(dir.path()).fileName()));
}

TEST(DisplayProtocol, aBillTooLongForTheCommandLineFollowsAsTheFirstCall)
{
    const Json small{{"videoUrl", ""}, {"goods", Json::array({GoodsItemBean{}.toJson()})}, {"total", "3"}};
    const auto [start, goods] = splitStartArgument(small);
    EXPECT_EQ(start, small);
    EXPECT_FALSE(goods);

    Json big{{"videoUrl", "v.mp4"}, {"imageUrls", Json::array()}, {"imageSwitchPeriod", 5}, {"goods", Json::array()},
             {"total", "999"}, {"discount", nullptr}};
    GoodsItemBean row;
    // Each character takes three bytes in UTF-8, so one row adds at least 600 bytes and the limit
    // is crossed within few rounds. The limit counts bytes, not characters.
    row.name = QString(200, QChar(u'菜'));
    // Stops at the first size above the limit, so the split is tested just past its edge.
    while (core::dumpJson(big).size() <= kMaxStartArgumentBytes)
        big["goods"].push_back(row.toJson());
    const auto [bigStart, bigGoods] = splitStartArgument(big);
    // What the media need stays in the start argument; goods, total and discount move to the call
    // that follows. The null discount has to survive the move as null.
    EXPECT_EQ(bigStart, (Json{{"videoUrl", "v.mp4"}, {"imageUrls", Json::array()}, {"imageSwitchPeriod", 5}}));
    ASSERT_TRUE(bigGoods);
    EXPECT_EQ((*bigGoods)["goods"].size(), big["goods"].size());
    EXPECT_EQ((*bigGoods)["total"], "999");
    EXPECT_TRUE((*bigGoods)["discount"].is_null());
}
