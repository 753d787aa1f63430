// The customer display's window: its start branch, what it shows of the
// named calls, and the advertising carousel on a hand-stepped clock.
#include "devices/display/DisplayRecords.h"
#include "devices/display/MediaFolder.h"
#include "kit/images/ZeltoImage.h"
#include "shell/display/DisplayApp.h"
#include "shell/display/DisplayScreenState.h"
#include "shell/display/DisplayWindow.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace shell::display;
using core::Json;

namespace {

// The picture timer stepped by the test: each step is one period.
class FakeTicker : public Ticker {
public:
    // The period is written to an int of the fixture, so a test can read it after the ticker has
    // been handed over to the state.
    explicit FakeTicker(int* periodMs) : periodMs_(periodMs) {}
    // No time passes here: the period is only noted, and a new start replaces the callback of the
    // one before.
    void start(int periodMs, std::function<void()> onTick) override
    {
        *periodMs_ = periodMs;
        onTick_ = std::move(onTick);
        active_ = true;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    void tick()
    {
        // The callback stays in place after stop(), so this flag is what makes a stopped ticker
        // ignore further steps, as a stopped timer would.
        if (active_)
            onTick_();
    }

private:
    int* periodMs_;
    std::function<void()> onTick_;
    bool active_ = false;
};

// Only counts how often it is told to play. It never reports anything by itself; the tests send
// the video's events through the listener the fixture keeps.
class FakePlayer : public VideoPlayer {
public:
    explicit FakePlayer(int* plays) : plays_(plays) {}
    void play() override { ++*plays_; }

private:
    int* plays_;
};

// Builds a DisplayScreenState from three replaceable parts: a ticker stepped by hand, a factory of
// counting players, and a path check that accepts any text that is not empty. Tests feed it
// showImageAndVideo calls, step the clock and report video events, then read what is shown.
class Carousel : public ::testing::Test {
protected:
    Carousel()
    {
        auto ticker = std::make_unique<FakeTicker>(&periodMs);
        // Taken before the ticker is moved away. The state owns the ticker from then on, so this
        // pointer is good only while the state lives.
        clock = ticker.get();
        state = std::make_unique<DisplayScreenState>(
            std::move(ticker),
            [this](const QString& path, std::function<void(VideoEvent)> listener) {
                opened << path;
                // Only the newest player's listener is kept. A test that wants to speak for an
                // earlier player has to copy it first.
                report = std::move(listener);
                return std::make_unique<FakePlayer>(&plays);
            },
            [](const QString& path) { return !path.isEmpty(); });
    }
    void advertise(const Json& map) { state->onMethodCall(QStringLiteral("showImageAndVideo"), map); }
    // What the media panel shows: a picture, "video" or nothing.
    QString shown() const
    {
        // A current picture wins over a player, so "video" is reported only when no picture is on
        // show.
        if (state->currentPicture())
            return *state->currentPicture();
        return state->hasPlayer() ? QStringLiteral("video") : QString();
    }
    // Runs `seconds` of a clock whose period is `period` seconds.
    void run(int seconds, int period)
    {
        // One tick per full period by integer division: run(15, 5) makes 3 ticks and run(100, 5)
        // makes 20. The ticker itself ignores the length given here.
        for (int s = 0; s < seconds / period; ++s)
            clock->tick();
    }

    int periodMs = 0;
    FakeTicker* clock = nullptr;
    std::unique_ptr<DisplayScreenState> state;
    QStringList opened;
    std::function<void(VideoEvent)> report;
    int plays = 0;
};

// The period in a message is in seconds, while the ticker is started in milliseconds: 5 here
// becomes 5000.
const Json threePicturesAndVideo{{"videoUrl", "v.mp4"}, {"imageUrls", {"a.png", "b.png", "c.png"}}, {"imageSwitchPeriod", 5}};

} // namespace

TEST(DisplayStartTest, theArgumentsDecideWhatTheProcessRuns)
{
    using Kind = DisplayStart::Kind;
    struct Case {
        QStringList args;
        Kind kind;
        Json start;
    };
    const QString p = QStringLiteral("till");
    // The second argument must be multi_window and the third the id 1 for the process to be the
    // display; any other id, even one that is no number, is some other window. A start argument
    // that is missing, empty, broken or not an object becomes an empty object and does not stop
    // the display from starting.
    const std::vector<Case> cases{
        {{p}, Kind::notDisplay, Json::object()},
        {{p, QStringLiteral("--other")}, Kind::notDisplay, Json::object()},
        {{p, QStringLiteral("multi_window"), QStringLiteral("2")}, Kind::otherWindow, Json::object()},
        {{p, QStringLiteral("multi_window"), QStringLiteral("x")}, Kind::otherWindow, Json::object()},
        {{p, QStringLiteral("multi_window"), QStringLiteral("1")}, Kind::display, Json::object()},
        {{p, QStringLiteral("multi_window"), QStringLiteral("1"), QString()}, Kind::display, Json::object()},
        {{p, QStringLiteral("multi_window"), QStringLiteral("1"), QStringLiteral("{broken")}, Kind::display, Json::object()},
        {{p, QStringLiteral("multi_window"), QStringLiteral("1"), QStringLiteral("[1,2]")}, Kind::display, Json::object()},
        {{p, QStringLiteral("multi_window"), QStringLiteral("1"), QStringLiteral("{\"total\":\"5\"}")}, Kind::display,
         Json{{"total", "5"}}},
    };
    for (const auto& c : cases) {
        const DisplayStart start = parseDisplayStart(c.args);
        EXPECT_EQ(start.kind, c.kind) << c.args.join(' ').toStdString();
        EXPECT_EQ(start.startArgument, c.start) << c.args.join(' ').toStdString();
    }
    // Another window id runs nothing and does not start the till.
    EXPECT_TRUE(runSecondaryWindowApp({p, QStringLiteral("multi_window"), QStringLiteral("2")}));
    // False leaves the caller free to start the till as usual.
    EXPECT_FALSE(runSecondaryWindowApp({p}));
}

TEST_F(Carousel, picturesTakeTurnsWithTheVideoThenStartOver)
{
    advertise(threePicturesAndVideo);
    EXPECT_EQ(periodMs, 5000);
    QStringList seen{shown()};
    // Each round is one tick. From a.png at 0 s the list goes to b.png at 5 s, c.png at 10 s and
    // the video at 15 s.
    for (int second = 5; second <= 15; second += 5) {
        run(5, 5);
        seen << shown();
    }
    EXPECT_EQ(seen, (QStringList{"a.png", "b.png", "c.png", "video"}));
    EXPECT_FALSE(clock->isActive()); // no picture changes while the video runs
    // Opening a player is not enough to start it: play() comes only once the player reports that
    // it is initialised.
    report(VideoEvent::initialised);
    EXPECT_EQ(plays, 1);
    EXPECT_TRUE(state->videoPlaying());
    report(VideoEvent::completed);
    EXPECT_EQ(shown(), QStringLiteral("a.png"));
    EXPECT_TRUE(clock->isActive());
    // The clock was started again with the first picture, so three more ticks lead through b.png
    // and c.png back to the video.
    run(15, 5);
    EXPECT_EQ(shown(), QStringLiteral("video"));
    // Every turn of the video opens a new player; the finished one is not played again.
    EXPECT_EQ(opened, (QStringList{"v.mp4", "v.mp4"}));
}

TEST_F(Carousel, periodZeroKeepsTheFirstPictureAndAMissingPeriodIsTenSeconds)
{
    advertise(Json{{"videoUrl", "v.mp4"}, {"imageUrls", {"a.png", "b.png"}}, {"imageSwitchPeriod", 0}});
    EXPECT_EQ(shown(), QStringLiteral("a.png"));
    EXPECT_FALSE(clock->isActive());
    // Twenty ticks pass without effect because the ticker was never started. The video waits for a
    // turn that only a tick could bring, so no player is opened either.
    run(100, 5);
    EXPECT_EQ(shown(), QStringLiteral("a.png"));
    EXPECT_TRUE(opened.isEmpty());

    // A new message replaces the old advertising as a whole: the video it leaves out is gone, and
    // the period it leaves out is 10 and not the 0 from before.
    advertise(Json{{"imageUrls", {"a.png", "b.png"}}});
    EXPECT_EQ(state->period(), 10);
    EXPECT_EQ(periodMs, 10000);
    // Without a video the pictures start over after the last one.
    run(20, 10);
    // Two ticks: a.png to b.png, then round to a.png again.
    EXPECT_EQ(shown(), QStringLiteral("a.png"));
}

TEST_F(Carousel, aLoneVideoRepeatsUntilItFails)
{
    advertise(Json{{"videoUrl", "v.mp4"}});
    EXPECT_EQ(shown(), QStringLiteral("video"));
    report(VideoEvent::initialised);
    report(VideoEvent::completed);
    // With no picture to go to, completion opens the same file again at once, which makes the
    // second player.
    EXPECT_EQ(opened.size(), 2);
    report(VideoEvent::initialised);
    report(VideoEvent::error);
    // Not tried again until the advertising comes anew.
    EXPECT_EQ(shown(), QString());
    // The failed path is forgotten, which is what keeps a broken file from being opened over and
    // over.
    EXPECT_EQ(state->videoPath(), QString());
    EXPECT_EQ(opened.size(), 2);
    advertise(Json{{"videoUrl", "v.mp4"}});
    // The same path is tried again when it comes in a new message, so the failure is not
    // remembered beyond the advertising it belonged to.
    EXPECT_EQ(opened.size(), 3);
}

TEST_F(Carousel, aVideoThatDoesNotBecomeReadyGivesThePicturesBack)
{
    advertise(threePicturesAndVideo);
    run(15, 5);
    EXPECT_EQ(shown(), QStringLiteral("video"));
    // Keeps the listener of this first player so that it can still be called after the state has
    // let the player go.
    auto stale = report;
    report(VideoEvent::failedToInitialise);
    // A video that cannot start counts as a turn that is over, and the pictures begin again from
    // the first.
    EXPECT_EQ(shown(), QStringLiteral("a.png"));
    EXPECT_EQ(plays, 0);
    // A player that was replaced reports no more.
    stale(VideoEvent::initialised);
    // Had the late report been taken for a live player's, play() would have been called and the
    // count would be 1.
    EXPECT_EQ(plays, 0);
    EXPECT_EQ(shown(), QStringLiteral("a.png"));
}

TEST_F(Carousel, mediaOutsideTheTillsFolderAreNotShown)
{
    auto ticker = std::make_unique<FakeTicker>(&periodMs);
    // The fixture's own state accepts any path, so a stricter one is built here. The player
    // factory may stay empty because the only video is refused before one would be needed.
    DisplayScreenState strict(std::move(ticker), {}, [](const QString& path) { return path.startsWith("/media/"); });
    strict.onMethodCall(QStringLiteral("showImageAndVideo"),
                        Json{{"videoUrl", "/etc/v.mp4"}, {"imageUrls", {"/home/x.png", "/media/a.png", 5}}});
    // Entries are judged one by one: the foreign path and the number 5 fall out, and the valid
    // picture beside them stays.
    EXPECT_EQ(strict.pictures(), QStringList{"/media/a.png"});
    EXPECT_EQ(strict.videoPath(), QString());
}

// ---- the sale view and the member views, through the window ----

class DisplayWindowTest : public ::testing::Test {
protected:
    // A window shows no texts until it is ready, so without setReady() the expectations on
    // shownTexts() would all look at an empty page.
    DisplayWindowTest() : window(false) { window.setReady(); }
    // Goes straight to the window's state, with no socket between.
    void call(const char* method, const Json& args = Json::object()) { window.state().onMethodCall(QString::fromLatin1(method), args); }
    static Json row(int index, const char* name, const char* count, const char* total)
    {
        devices::display::GoodsItemBean b;
        b.index = index;
        b.name = QString::fromUtf8(name);
        b.unit = QStringLiteral("瓶");
        b.currentPrice = QStringLiteral("3");
        // Differs from the current price on purpose, so that the row shows both, as "￥3" and
        // "/3.5".
        b.price = QStringLiteral("3.5");
        b.count = QString::fromLatin1(count);
        b.total = QString::fromLatin1(total);
        return b.toJson();
    }
    DisplayWindow window;
};

TEST_F(DisplayWindowTest, theRowsAndTotalsAreShownAndAZeroDiscountIsHidden)
{
    EXPECT_TRUE(window.shownTexts().contains(QStringLiteral("0")));
    QSignalSpy scrolls(&window.state(), &DisplayScreenState::scrollGoodsToEnd);
    call("showGoodsList", Json{{"goods", Json::array()}, {"total", "0"}});
    // The till sends no quantity; it is the sum of the rows' counts with two decimals, which gives
    // 0.00 for an empty list.
    EXPECT_EQ(window.state().totalQuantity(), QStringLiteral("0.00"));
    EXPECT_EQ(scrolls.count(), 0);

    // The text "junk" is no row and is dropped without spoiling the others. The counts add up to 2
    // + 1.5 = 3.50, while each row keeps its count as it was sent.
    call("showGoodsList", Json{{"goods", {row(1, "可乐 ", "2", "6"), row(2, "苹果 ", "1.5", "9"), Json("junk")}},
                               {"total", "15"},
                               {"discount", "1.5"}});
    // One scroll for the whole call, not one for each row; the empty list above asked for none.
    EXPECT_EQ(scrolls.count(), 1);
    const QStringList texts = window.shownTexts();
    for (const char* expected : {"1.可乐 ", "￥3", "/3.5", "x2瓶", "￥6", "2.苹果 ", "x1.5瓶", "合计数量：", "3.50",
                                 "优惠金额：", "￥1.5", "合计金额：", "￥15"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << " in " << texts.join('|').toStdString();

    // A zero, an empty text and a null all mean no discount, and then even its label is left out.
    for (const Json& discount : {Json("0"), Json(""), Json()}) {
        call("showGoodsList", Json{{"goods", {row(1, "可乐 ", "2", "6")}}, {"total", "6"}, {"discount", discount}});
        EXPECT_FALSE(window.shownTexts().contains(QStringLiteral("优惠金额："))) << discount.dump();
    }
}

TEST_F(DisplayWindowTest, theRechargeViewKeepsOnlyWhatArrivesWhileItIsShown)
{
    // Dropped: no recharge view on screen.
    call("changeRechargeInfo", Json{{"rechargeAmount", "100"}});
    call("showRecharge");
    EXPECT_EQ(window.state().recharge().rechargeAmount, QStringLiteral("0"));
    call("changeRechargeInfo", Json{{"rechargeAmount", "100"}, {"giftAmount", "10"}, {"gift", "毛巾、水杯"}});
    // Only the fields in the message change: the gift amount goes from 10 to 20, and the recharge
    // amount and the gift keep their values.
    call("changeRechargeInfo", Json{{"giftAmount", "20"}});
    EXPECT_EQ(window.state().recharge().rechargeAmount, QStringLiteral("100"));
    EXPECT_EQ(window.state().recharge().giftAmount, QStringLiteral("20"));
    EXPECT_EQ(window.state().recharge().gift, QStringLiteral("毛巾、水杯"));

    QSignalSpy jumps(&window.state(), &DisplayScreenState::jumpRechargeTo);
    const Json plans{{{"selected", true}, {"chargeTotal", "满￥100"}, {"chargeMessage", "送10元"}},
                     {{"chargeTotal", "满￥200"}, {"chargeMessage", "送25元"}}};
    // With two plans only 0 and 1 are places to jump to. A null, a negative number, one past the
    // end and a text are each ignored as a jump.
    for (const Json& jumpTo : {Json(), Json(-1), Json(2), Json("x")})
        call("changeRechargeStrategyList", Json{{"jumpTo", jumpTo}, {"list", plans}});
    EXPECT_EQ(jumps.count(), 0);
    call("changeRechargeStrategyList", Json{{"jumpTo", 1}, {"list", plans}});
    ASSERT_EQ(jumps.count(), 1);
    EXPECT_EQ(jumps.at(0).at(0).toInt(), 1);
    const QStringList texts = window.shownTexts();
    for (const char* expected : {"赠送方案", "满￥100", "送25元", "充值金额", "100", "赠送金额", "20", "赠送商品", "毛巾、水杯"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;

    // Hidden and shown again: it starts empty.
    call("hideRecharge");
    // Hiding threw away the amounts, the gift and the plans, so nothing from one customer's
    // recharge shows up in the next.
    call("showRecharge");
    EXPECT_EQ(window.state().recharge().rechargeAmount, QStringLiteral("0"));
    EXPECT_EQ(window.state().recharge().giftAmount, QStringLiteral("0"));
    EXPECT_EQ(window.state().recharge().gift, QString());
    EXPECT_TRUE(window.state().recharge().list.empty());
}

TEST_F(DisplayWindowTest, theExchangeViewCoversTheSaleAndBlocksTheRechargeView)
{
    call("showScoreExchange", Json{{"list", {{{"name", "保温杯"}, {"score", "500"}, {"count", 3}}}}});
    call("showRecharge");
    // While the exchange view is up a showRecharge is ignored, not kept for later.
    EXPECT_FALSE(window.state().rechargeShown());
    const QStringList texts = window.shownTexts();
    for (const char* expected : {"保温杯", "500积分", "已兑换3次"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(texts.contains(QStringLiteral("合计金额：")));
    call("hideScoreExchange");
    // Hiding empties the list as well, and the sale's totals are visible again.
    EXPECT_TRUE(window.state().exchangeList().empty());
    EXPECT_TRUE(window.shownTexts().contains(QStringLiteral("合计金额：")));
    // Unknown calls and broken arguments change nothing.
    call("dropEverything", Json{{"x", 1}});
    window.state().onMethodCall(QStringLiteral("showGoodsList"), Json::array({1}));
    // The arguments were an array where an object is expected, so the call was dropped and the
    // total is still its starting value.
    EXPECT_EQ(window.state().total(), QStringLiteral("0"));
}

TEST_F(DisplayWindowTest, anExchangeTileShowsTheKindsPictureOrAWebPictureOfItsGoods)
{
    // Groups 2 and 3 take the item's picUrl, but only when it is an http or https address;
    // otherwise the source stays empty. Group 5 shows a bundled picture even though its item
    // carries a web address, and the items of groups 6, 7 and 9 bring no address and get bundled
    // pictures too.
    struct Case {
        Json item;
        const char* picture; // the source the tile's picture shows
    } const cases[] = {
        {{{"ptypeGroup", 3}, {"picUrl", "http://127.0.0.1:9/sprite.png"}}, "http://127.0.0.1:9/sprite.png"},
        {{{"ptypeGroup", 2}, {"picUrl", "https://127.0.0.1:9/combo.png"}}, "https://127.0.0.1:9/combo.png"},
        // What arrives here never names a file or an asset of the display.
        {{{"ptypeGroup", 3}, {"picUrl", "/etc/ad.png"}}, ""},
        {{{"ptypeGroup", 2}, {"picUrl", "assets/images/quanyika.png"}}, ""},
        {{{"ptypeGroup", 5}, {"picUrl", "https://127.0.0.1:9/card.png"}}, "assets/images/quanyika.png"},
        {{{"ptypeGroup", 6}, {"valueType", 3}}, "assets/images/dikouquan.png"},
        {{{"ptypeGroup", 7}}, "assets/images/chuzhika.png"},
        {{{"ptypeGroup", 9}}, "assets/images/nodata.png"},
    };
    Json list = Json::array();
    for (const Case& c : cases)
        list.push_back(c.item);
    call("showScoreExchange", Json{{"list", list}});
    const auto pictures = window.findChildren<kit::ZeltoImage*>();
    // The loop below pairs tiles and cases by position, so there must be exactly one picture per
    // item before it may index into the list.
    ASSERT_EQ(pictures.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(pictures[int(i)]->address(), QString::fromLatin1(cases[i].picture)) << cases[i].item.dump();
}

TEST(DisplayWindowReady, untilReadyTheWindowIsAnEmptyPage)
{
    // Without setReady() no text may appear, but the title is already set.
    DisplayWindow window(false);
    EXPECT_TRUE(window.shownTexts().isEmpty());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Pondix"));
}

TEST(DisplayWindowMedia, aPictureOfTheTillsFolderIsDrawnAndAForeignOneIsNot)
{
    using devices::display::MediaFolder;
    QTemporaryDir dir;
    // The root holds for the whole process, so it is set before the import, which then copies into
    // the temporary directory, and is put back at the end of the test.
    MediaFolder::setRootForTests(dir.filePath(QStringLiteral("media")));
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString source = dir.filePath(QStringLiteral("ad.png"));
    ASSERT_TRUE(red.save(source));
    const QString ours = MediaFolder::importFile(source, devices::display::MediaKind::image, std::nullopt).path;
    ASSERT_FALSE(ours.isEmpty());

    DisplayWindow window;
    window.resize(1280, 720);
    window.setReady();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // 1280 * 2 / 3 is 853 in whole numbers; at half of the height of 720 this is a point inside
    // the media panel.
    const QPoint mediaCentre(1280 * 2 / 3, 360);
    window.state().onMethodCall(QStringLiteral("showImageAndVideo"), Json{{"imageUrls", {core::sstr(ours)}}, {"imageSwitchPeriod", 0}});
    EXPECT_EQ(window.grab().toImage().pixelColor(mediaCentre), QColor(Qt::red));

    // The same red picture, but at its original place outside the folder, so only the location can
    // be the reason for refusing it. The picture shown before must go as well, since the new list
    // ends up empty.
    window.state().onMethodCall(QStringLiteral("showImageAndVideo"), Json{{"imageUrls", {core::sstr(source)}}});
    EXPECT_TRUE(window.state().pictures().isEmpty());
    EXPECT_NE(window.grab().toImage().pixelColor(mediaCentre), QColor(Qt::red));
    MediaFolder::setRootForTests(QString());
}
