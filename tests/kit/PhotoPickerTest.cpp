/*
 * Drives the photo picker page as a widget, first on its own and then through
 * PhotoPicker::pickAsset inside a window with a navigator. PickerPage builds the page over a fake
 * gallery and records what its callbacks deliver: the chosen items and the pictures sent to the
 * viewer. PickRun installs the same fake as the platform's gallery, which is process-wide state,
 * and takes it out again when it ends. Loading is asynchronous, so the tests spin the event loop
 * with QTest::qWaitFor until the page reports itself loaded and then select, confirm or leave.
 */
#include "TestSupport.h"
#include "FakePhotoChannel.h"
#include "kit/gallery/PhotoPicker.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QLabel>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using kit::AssetEntity;
using kit::PhotoMainPage;
using kit::PickType;
using kittest::FakePhotoChannel;

namespace {

// A picker page over the fake gallery, shown and loaded.
struct PickerPage {
    std::shared_ptr<FakePhotoChannel> channel = std::make_shared<FakePhotoChannel>();
    // Stays empty until the page hands over a list, so an empty list can be told from no answer at
    // all.
    std::optional<std::vector<AssetEntity>> result;
    std::vector<QList<kit::LargeImageItem>> viewed;
    // Declared last and so destroyed first: the page's callbacks write to result and viewed
    // through this. For the same reason a PickerPage must stay where it was built, since moving it
    // would leave the callbacks pointing at the old object.
    std::unique_ptr<PhotoMainPage> page;

    PickerPage(int maxCount, PickType type, int items = 12, bool noGalleries = false)
    {
        channel->itemCount = items;
        channel->noGalleries = noGalleries;
        kit::PhotoPickerOptions options = kit::PhotoPickerOptions::themed(nullptr, maxCount, type);
        page = std::make_unique<PhotoMainPage>(options, kit::PhotoManager(channel),
                                               [this](std::vector<AssetEntity> chosen) { result = std::move(chosen); });
        // Replaces the viewer with a recorder that adds one list per opening, so no viewer window
        // has to be found and closed.
        page->setViewer([this](const QWidget*, QList<kit::LargeImageItem> pictures) { viewed.push_back(pictures); });
        // The size decides whether the loading cell is in view, and with it whether a further page
        // is asked for. The paging test below relies on 12 items fitting and 50 not.
        page->resize(500, 700);
        page->show();
    }
    bool load() { return QTest::qWaitFor([&] { return page->loaded(); }, 2000); }
    std::vector<QString> selectedIds() const
    {
        std::vector<QString> ids;
        for (const AssetEntity& e : page->selected())
            ids.push_back(e.id.value_or(QString()));
        return ids;
    }
    // Matches by prefix because the confirm button carries the number of selected items after its
    // label, as in "确定 (3)". Gives null when no button matches.
    QPushButton* button(const QString& prefix) const
    {
        for (QPushButton* b : page->findChildren<QPushButton*>())
            if (b->text().startsWith(prefix))
                return b;
        return nullptr;
    }
};

} // namespace

TEST(PhotoPickerTest, RefusesSelectionsBeyondTheMaximumWithATip)
{
    struct Case {
        PickType type;
        const char* tip;
    };
    for (const Case& c : {Case{PickType::onlyImage, "您已经选择了1张图片"}, Case{PickType::onlyVideo, "您已经选择了1个视频"},
                          Case{PickType::all, "您已经选择了1个图片和视频"}}) {
        SCOPED_TRACE(c.tip);
        PickerPage p(1, c.type);
        ASSERT_TRUE(p.load());
        // With a maximum of 1 the second toggle is refused: the tip appears and a0 stays selected
        // instead of being replaced.
        p.page->toggle(0);
        p.page->toggle(1);
        EXPECT_EQ(p.page->lastTip(), QString::fromUtf8(c.tip));
        EXPECT_EQ(p.selectedIds(), std::vector<QString>{"a0"});
        // Unselecting a0 frees its place, so the same toggle of item 1 now succeeds.
        p.page->toggle(0);
        p.page->toggle(1);
        EXPECT_EQ(p.selectedIds(), std::vector<QString>{"a1"});
    }

    // A maximum of 0 refuses even the first item, yet confirming still delivers a list, an empty
    // one.
    PickerPage none(0, PickType::all);
    ASSERT_TRUE(none.load());
    none.page->toggle(0);
    EXPECT_EQ(none.page->lastTip(), QStringLiteral("您已经选择了0个图片和视频"));
    none.page->sure();
    ASSERT_TRUE(none.result);
    EXPECT_TRUE(none.result->empty());
}

TEST(PhotoPickerTest, NumbersTheSelectionInOrderAndReturnsIt)
{
    PickerPage p(9, PickType::all);
    ASSERT_TRUE(p.load());
    // Taps out of grid order on purpose: badges follow the order of selection, so 4, 2 and 7 get
    // 1, 2 and 3. Removing 4 then moves the others up, 2 to badge 1 and 7 to badge 2.
    for (int i : {4, 2, 7})
        p.page->toggle(i);
    EXPECT_EQ(p.page->badgeText(4), "1");
    EXPECT_EQ(p.button("确定")->text(), QStringLiteral("确定 (3)"));
    p.page->toggle(4);
    EXPECT_EQ(p.page->badgeText(4), "");
    EXPECT_EQ(p.page->badgeText(2), "1");
    EXPECT_EQ(p.page->badgeText(7), "2");
    p.page->sure();
    ASSERT_TRUE(p.result);
    EXPECT_EQ(p.result->size(), 2u);
    EXPECT_EQ((*p.result)[0].id, QStringLiteral("a2"));

    // Cancelling goes through the same callback with an empty list, which overwrites the earlier
    // result. It can follow sure() here because nothing in this fixture closes the page.
    p.page->cancel();
    EXPECT_TRUE(p.result->empty());
}

TEST(PhotoPickerTest, ATapOpensAPictureOnlyWhenPickingPictures)
{
    PickerPage images(9, PickType::onlyImage);
    ASSERT_TRUE(images.load());
    images.page->tapItem(3);
    // The viewer opens after tapItem has returned, so the event loop has to run before the
    // recorder is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !images.viewed.empty(); }, 1000));
    EXPECT_EQ(images.viewed[0].size(), 1);
    EXPECT_TRUE(images.page->selected().empty());

    PickerPage videos(9, PickType::onlyVideo);
    ASSERT_TRUE(videos.load());
    videos.page->tapItem(3);
    EXPECT_EQ(videos.selectedIds(), std::vector<QString>{"a3"});
    // Gives a viewer opened late the chance to show up; checking at once could pass for the wrong
    // reason.
    QTest::qWait(20);
    EXPECT_TRUE(videos.viewed.empty());
}

TEST(PhotoPickerTest, PreviewShowsTheSelectionAndNothingWithoutOne)
{
    PickerPage p(9, PickType::all);
    ASSERT_TRUE(p.load());
    EXPECT_FALSE(p.button("预览")->isEnabled());
    // Calling preview() directly bypasses the disabled button and shows that the method itself
    // does nothing without a selection.
    testsupport::waitFor(p.page->preview());
    EXPECT_TRUE(p.viewed.empty());
    p.page->toggle(5);
    p.page->toggle(1);
    EXPECT_TRUE(p.button("预览")->isEnabled());
    testsupport::waitFor(p.page->preview());
    ASSERT_EQ(p.viewed.size(), 1u);
    ASSERT_EQ(p.viewed[0].size(), 2);
    // The pictures come in the order of selection, so a5 is first although a1 stands before it in
    // the grid. The item's text holds the file path.
    EXPECT_EQ(p.viewed[0][0].text, QStringLiteral("/gallery/a5.jpg"));
}

TEST(PhotoPickerTest, GridGrowsPageByPageUntilTheGalleryEnds)
{
    // Without galleries: once loaded, a single loading cell.
    PickerPage empty(9, PickType::all, 0, true);
    ASSERT_TRUE(empty.load());
    EXPECT_EQ(empty.page->cellCount(), 1);
    EXPECT_TRUE(empty.page->galleries().empty());

    // A small gallery: the loading cell is in view, so the empty last page is
    // asked for once and the loading cell goes.
    PickerPage small(9, PickType::all, 12);
    ASSERT_TRUE(small.load());
    ASSERT_TRUE(QTest::qWaitFor([&] { return small.page->provider().noMore(); }, 2000));
    EXPECT_EQ(small.page->cellCount(), 12);
    EXPECT_EQ(small.channel->pagesAsked(), (std::vector<int>{0, 1}));
    EXPECT_EQ(small.page->galleries()[0].name, QStringLiteral("全部"));

    // A large one: the loading cell is out of view until the grid scrolls.
    PickerPage large(9, PickType::all, 200);
    ASSERT_TRUE(large.load());
    // Time for an unwanted second request to be sent before the list of asked pages is checked.
    QTest::qWait(30);
    EXPECT_EQ(large.channel->pagesAsked(), (std::vector<int>{0}));
    // The 50 items of page 0 and the loading cell.
    EXPECT_EQ(large.page->cellCount(), 51);
}

TEST(PhotoPickerTest, ACachedThumbnailShowsAtOnce)
{
    QImage image(92, 92, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    // Has to happen before the page is built, so that the cell for a0 finds its bytes in the
    // cache. The cache is shared by the whole process, and the entry stays after this test.
    kit::ImageLruCache::setData(AssetEntity{QStringLiteral("a0")}, bytes);

    PickerPage p(9, PickType::all, 2);
    ASSERT_TRUE(p.load());
    const auto items = p.page->findChildren<kit::ImageItem*>();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](kit::ImageItem* i) { return i->showsThumbnail(); }), 1);
    // The fake has no thumbnails: the other cell keeps its placeholder and
    // nothing is cached for it.
    EXPECT_EQ(kit::ImageLruCache::getData(AssetEntity{QStringLiteral("a1")}), std::nullopt);
}

namespace {

// Runs pickAsset in a window with the fake as the platform's gallery.
struct PickRun {
    kit::MainWindow window;
    std::shared_ptr<FakePhotoChannel> channel = std::make_shared<FakePhotoChannel>();
    // The outer optional says whether pickAsset has returned, the inner one whether it returned a
    // list. Leaving the page or being refused permission sets the outer one and leaves the inner
    // one empty.
    std::optional<std::optional<std::vector<AssetEntity>>> outcome;

    explicit PickRun(bool permitted)
    {
        kit::Navigator::setGlobal(window.navigator());
        // A first page below the picker gives the navigator something to return to, and makes a
        // page count of 1 mean that the picker has gone.
        window.navigator()->push(new QLabel("home"));
        channel->itemCount = 5;
        kit::PhotoPicker::setPlatformChannel(channel);
        kit::PhotoPicker::setPermissionCheck([permitted]() -> QCoro::Task<bool> { co_return permitted; });
    }
    ~PickRun()
    {
        // The channel and the permission check are static. Left in place, they would make later
        // tests pick from this fake, including the folder dialog test, which needs no channel to
        // be set.
        kit::PhotoPicker::setPlatformChannel(nullptr);
        kit::PhotoPicker::setPermissionCheck({});
    }
    // The coroutine resumes through this to store the outcome, so the PickRun must still exist
    // when the pick ends.
    QCoro::Task<void> pick()
    {
        outcome = co_await kit::PhotoPicker::pickAsset(&window, 2, PickType::all);
    }
    PhotoMainPage* page() const { return window.findChild<PhotoMainPage*>(); }
};

} // namespace

TEST(PhotoPickerTest, PickAssetReturnsWhatThePageWasClosedWith)
{
    {
        SCOPED_TRACE("confirmed");
        PickRun run(true);
        auto task = run.pick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return run.page() && run.page()->loaded(); }, 2000));
        run.page()->toggle(3);
        run.page()->sure();
        ASSERT_TRUE(QTest::qWaitFor([&] { return run.outcome.has_value(); }, 1000));
        ASSERT_TRUE(run.outcome->has_value());
        ASSERT_EQ((*run.outcome)->size(), 1u);
        EXPECT_EQ((**run.outcome)[0].id, QStringLiteral("a3"));
        EXPECT_EQ(run.window.navigator()->pageCount(), 1);
    }
    {
        SCOPED_TRACE("left by the back action");
        PickRun run(true);
        auto task = run.pick();
        // Waits for the page to exist but not for it to be loaded: going back is allowed while the
        // gallery is still coming in.
        ASSERT_TRUE(QTest::qWaitFor([&] { return run.page() != nullptr; }, 2000));
        kit::NavigateUtil::pop();
        ASSERT_TRUE(QTest::qWaitFor([&] { return run.outcome.has_value(); }, 1000));
        EXPECT_FALSE(run.outcome->has_value());
    }
    {
        SCOPED_TRACE("permission refused");
        PickRun run(false);
        auto task = run.pick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return run.outcome.has_value(); }, 1000));
        EXPECT_FALSE(run.outcome->has_value());
        // A refusal stops before the page is pushed and before the gallery is asked for anything.
        EXPECT_EQ(run.page(), nullptr);
        EXPECT_TRUE(run.channel->calls.empty());
    }
}

// On the desktop the gallery is a folder the cashier chooses: the folder
// dialog is opened and awaited on the till's one event loop (no loop of its
// own), and the folder chosen there becomes the picker's gallery.
TEST(PhotoPickerTest, TheFolderIsChosenWithoutANestedEventLoop)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"a.png", "b.png"}) {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(QDir(folder.path()).filePath(QString::fromLatin1(name))));
    }
    kit::MainWindow window;
    kit::Navigator::setGlobal(window.navigator());
    window.navigator()->push(new QLabel("home"));
    window.show();
    const auto openDialog = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                return d;
        return static_cast<QFileDialog*>(nullptr);
    };
    // Fires in whatever loop runs first. A dialog run in a loop of its own
    // is caught here (and closed, so that the test ends).
    bool nested = false;
    // Queued before the pick starts. QTest::qWaitFor and processEvents leave loopLevel at 0, while
    // a dialog run with exec() raises it, so a level above 0 means a nested loop.
    QTimer::singleShot(0, [&] {
        if (QThread::currentThread()->loopLevel() > 0) {
            nested = true;
            if (QFileDialog* d = openDialog())
                d->reject();
        }
    });
    std::optional<std::optional<std::vector<AssetEntity>>> outcome;
    // A coroutine lambda reads its captures through the lambda object, so it is kept in a named
    // variable that outlives the task.
    auto pick = [&]() -> QCoro::Task<void> { outcome = co_await kit::PhotoPicker::pickAsset(&window, 2, PickType::all); };
    auto task = pick();
    // The task has run up to its first suspension by now, so an outcome here would mean that
    // nobody was asked.
    EXPECT_FALSE(outcome.has_value()) << "the folder choice returned before the cashier answered";
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = openDialog()) != nullptr; }, 2000));
    // Makes sure the zero timer has fired before nested is read; otherwise the flag could be false
    // because it was not yet set.
    QApplication::processEvents();
    EXPECT_FALSE(nested);
    EXPECT_EQ(dialog->windowTitle(), kit::PhotoPicker::kFolderDialogTitle);

    // The object name of the line edit in Qt's own widget dialog. A native dialog has no such
    // child, and the check below would stop the test.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->clear();
    QTest::keyClicks(name, folder.path());
    QTest::keyClick(name, Qt::Key_Return);
    PhotoMainPage* page = nullptr;
    // The page appears only after the dialog is accepted and the folder listed, so the search is
    // repeated, and page keeps the last one found.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (page = window.findChild<PhotoMainPage*>()) && page->loaded(); }, 3000));
    EXPECT_EQ(page->provider().data().size(), 2u);
    page->toggle(0);
    page->sure();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 1000));
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ((*outcome)->size(), 1u);
}
