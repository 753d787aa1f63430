// The customer display's settings tab: the period field, picking pictures and
// a video into the till's media folder, deleting, and the switch.
#include "StoreFixture.h"

#include "devices/display/MediaFolder.h"
#include "devices/display/SecondaryScreen.h"
#include "settings/SettingDto.h"
#include "settings/SpTool.h"
#include "shell/display/ScreenSettingPage.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace shell::display;
using devices::display::MediaFolder;
using devices::display::MediaKind;
using core::Json;

namespace {

// Stands in for the real second window. Start arguments and call arguments go into one list in
// order of arrival, without the method names, so a test counts the messages and reads the last
// one.
class RecordingWindows : public devices::display::SecondaryWindowFacility {
public:
    bool createWindow(const Json& start) override
    {
        sent.push_back(start);
        window = true;
        return true;
    }
    bool hasWindow() override { return window; }
    void invoke(const QString&, const Json& arguments) override { sent.push_back(arguments); }
    void setWindowVisible(bool v) override { visible = v; }
    std::vector<Json> sent;
    bool window = false;
    // Empty until the first setWindowVisible, which keeps "never told" apart from "told to hide".
    std::optional<bool> visible;
};

class DisplaySettingsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        windows = std::make_shared<RecordingWindows>();
        // The facility is set through a static call and so outlives a single test. Each test
        // installs its own recorder here, and TearDown takes it out again before the store goes
        // away.
        devices::display::SecondaryWindows::setFacility(windows);
        devices::display::SecondaryWindows::resetForTests();
    }
    void TearDown() override
    {
        devices::display::SecondaryWindows::setFacility(nullptr);
        devices::display::SecondaryWindows::resetForTests();
        StoreTest::TearDown();
    }
    // A small picture of its own content.
    QString picture(int n)
    {
        // Size and colour both follow n, so the files differ: n = 1 gives 5 x 4 pixels with red
        // 10, n = 9 gives 13 x 4 with red 90.
        QImage image(4 + n, 4, QImage::Format_RGB32);
        image.fill(QColor(10 * n, 0, 0));
        const QString path = files.filePath(QStringLiteral("p%1.png").arg(n));
        EXPECT_TRUE(image.save(path));
        return path;
    }
    QString bytes(const QString& name, qint64 size)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The content is filler, not a real picture or video. The tests using it depend on the
        // size and the name alone.
        f.write(QByteArray(size, 'v'));
        return path;
    }
    static settings::SettingDto stored() { return settings::SpTool::getSetting(); }

    std::shared_ptr<RecordingWindows> windows;
    QTemporaryDir files;
};

} // namespace

TEST(PeriodField, anyEditReadsAsAWholeNumberFromZeroToSixty)
{
    // Too large and unreadable are different cases: 75 is cut to 60, but a number too long for an
    // int reads as 0, as do letters, a negative number, a fraction and an empty text.
    const std::vector<std::pair<QString, int>> cases{{"75", 60}, {"60", 60}, {"42", 42}, {"0", 0},  {"", 0},
                                                     {"ab", 0},  {"-3", 0},  {"4.5", 0},  {"99999999999999999999", 0}};
    for (const auto& [text, period] : cases)
        EXPECT_EQ(clampPeriodText(text), period) << text.toStdString();

    SwitchPeriodBody body(10);
    struct Typing {
        const char* keys;
        const char* shown;
    };
    // The field corrects its own text as well as the value: typing 75 leaves 60 on screen. An
    // empty string has no keys to click, so Backspace removes the selected text instead, and the
    // field then shows 0 rather than nothing.
    for (const Typing& t : {Typing{"75", "60"}, Typing{"ab", "0"}, Typing{"", "0"}}) {
        body.field()->selectAll();
        if (*t.keys)
            QTest::keyClicks(body.field(), QString::fromLatin1(t.keys));
        else
            QTest::keyClick(body.field(), Qt::Key_Backspace);
        EXPECT_EQ(body.field()->text(), QString::fromLatin1(t.shown)) << t.keys;
        EXPECT_EQ(body.period(), body.field()->text().toInt());
    }
}

TEST_F(DisplaySettingsTest, picksAreCopiedAndCappedAtFivePictures)
{
    ScreenSettingPage page;
    page.model().setEnabled(true);
    EXPECT_EQ(windows->visible, true);
    EXPECT_TRUE(stored().enableSecondScreen);
    EXPECT_TRUE(page.showsAdvertising());

    // An empty return text means there is nothing to tell the user; a refusal returns the toast's
    // words.
    EXPECT_EQ(page.model().takePicked(MediaKind::image, {picture(1), picture(2), picture(3)}), QString());
    EXPECT_EQ(page.pictureTileCount(), 3);
    // Four chosen with three held: two are added.
    page.model().takePicked(MediaKind::image, {picture(4), picture(5), picture(6), picture(7)});
    EXPECT_EQ(page.pictureTileCount(), 5);
    EXPECT_FALSE(page.showsAddPictureTile());

    const settings::SettingDto s = stored();
    ASSERT_EQ(s.secondaryScreenPictureUrls.size(), 5);
    // No separate thumbnails are made: both lists hold the same paths, and these lead to the
    // copies in the media folder, not to the picked files.
    EXPECT_EQ(s.secondaryScreenThumbnailUrls, s.secondaryScreenPictureUrls);
    for (const QString& path : s.secondaryScreenPictureUrls)
        EXPECT_TRUE(MediaFolder::contains(path)) << path.toStdString();
    // Every change went to the display at once.
    ASSERT_FALSE(windows->sent.empty());
    // A message carries the whole list of pictures and not just the change, so the last one alone
    // tells what the display should show.
    EXPECT_EQ(windows->sent.back()["imageUrls"].size(), 5u);

    // Deleting one: its copy goes, the add tile comes back.
    const QString first = s.secondaryScreenPictureUrls.front();
    page.model().removePicture(0);
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_EQ(page.pictureTileCount(), 4);
    EXPECT_TRUE(page.showsAddPictureTile());
    EXPECT_EQ(stored().secondaryScreenPictureUrls.size(), 4);
}

TEST_F(DisplaySettingsTest, tooLargeFilesAreRefusedWithAToastText)
{
    ScreenSettingPage page;
    // Counted before the picks, so that a refused file can be shown to have sent nothing.
    const size_t before = windows->sent.size();
    // One byte over the limit is enough for a refusal.
    EXPECT_EQ(page.model().takePicked(MediaKind::video, {bytes("ad.mp4", devices::display::kMaxMediaBytes + 1)}),
              QStringLiteral("选取的视频过大"));
    EXPECT_EQ(page.model().takePicked(MediaKind::image, {bytes("ad.png", devices::display::kMaxMediaBytes + 1)}),
              QStringLiteral("选取的图片过大"));
    EXPECT_EQ(windows->sent.size(), before);
    EXPECT_FALSE(page.model().hasVideo());
    EXPECT_TRUE(stored().secondaryVideoUrl.isEmpty());

    EXPECT_EQ(page.model().takePicked(MediaKind::video, {bytes("ok.mp4", 1000)}), QString());
    EXPECT_TRUE(MediaFolder::contains(stored().secondaryVideoUrl));
    // The display gets the path of the stored copy, the same one the settings hold.
    EXPECT_EQ(windows->sent.back()["videoUrl"], core::sstr(stored().secondaryVideoUrl));
}

TEST_F(DisplaySettingsTest, theSamePeriodSendsNothingAndTheSwitchKeepsTheAdvertising)
{
    ScreenSettingPage page;
    // 10 is the period in force when nothing has been stored, so this is no change, and neither a
    // message nor an opened page may add to the list.
    page.model().setPeriod(10);
    EXPECT_TRUE(windows->sent.empty());
    page.model().setPeriod(25);
    EXPECT_EQ(stored().bannerTime, 25);
    ASSERT_EQ(windows->sent.size(), 1u);
    EXPECT_EQ(windows->sent.back()["imageSwitchPeriod"], 25);

    page.model().setEnabled(true);
    page.model().takePicked(MediaKind::image, {picture(1)});
    page.model().setEnabled(false);
    EXPECT_FALSE(page.showsAdvertising());
    EXPECT_EQ(windows->visible, false);
    EXPECT_FALSE(stored().enableSecondScreen);
    // Switching off hides the window and stores the switch, but the picture and the period stay
    // for the next time it is switched on.
    EXPECT_EQ(stored().secondaryScreenPictureUrls.size(), 1);
    EXPECT_EQ(stored().bannerTime, 25);
}

TEST_F(DisplaySettingsTest, aStoredPathOutsideTheMediaFolderIsForgottenNotDeleted)
{
    // This file lies in the test's own directory and is written into the settings without being
    // imported, so it is not a copy the till made.
    const QString mine = picture(9);
    settings::SettingDto s = stored();
    s.secondaryScreenPictureUrls = {mine};
    s.secondaryScreenThumbnailUrls = {mine};
    s.secondaryVideoUrl = mine;
    settings::SpTool::saveSetting(s);

    ScreenSettingPage page;
    page.model().removePicture(0);
    page.model().removeVideo();
    // Only copies in the media folder may be deleted. The user's own file must survive while its
    // path leaves the settings.
    EXPECT_TRUE(QFile::exists(mine));
    EXPECT_TRUE(stored().secondaryScreenPictureUrls.isEmpty());
    EXPECT_TRUE(stored().secondaryVideoUrl.isEmpty());
}

TEST_F(DisplaySettingsTest, thePagePicksThroughItsPickerAndAsksForThePeriod)
{
    ScreenSettingPage page;
    int askedFor = -1;
    // The coroutine never suspends, so pick() has its answer by the time it returns and the result
    // can be checked on the next line. The same holds for the period askers below.
    page.setPicker([&](QWidget*, int maxCount, MediaKind) -> QCoro::Task<std::optional<QStringList>> {
        askedFor = maxCount;
        co_return QStringList{picture(1)};
    });
    page.pick(MediaKind::image);
    // No picture is held yet, so all five places are free; for a video the picker is asked for one
    // file.
    EXPECT_EQ(askedFor, 5);
    EXPECT_EQ(page.model().pictures().size(), 1);
    page.pick(MediaKind::video);
    EXPECT_EQ(askedFor, 1);

    page.setPeriodAsker([](QWidget*, int current) -> QCoro::Task<std::optional<int>> { co_return current + 5; });
    page.editPeriod();
    // The default of 10 plus the asker's 5.
    EXPECT_EQ(page.model().period(), 15);
    // An empty answer means the question was dismissed, and the period stays as it was.
    page.setPeriodAsker([](QWidget*, int) -> QCoro::Task<std::optional<int>> { co_return std::nullopt; });
    page.editPeriod();
    EXPECT_EQ(page.model().period(), 15);
}
