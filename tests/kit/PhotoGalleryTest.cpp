/*
 * Drives the photo gallery classes in two ways: through a fake channel whose item count, delay and
 * replies are set by the test, and through a folder channel over real picture files. A call goes
 * from PhotoManager to the channel and comes back as a result that is either a value or a failure.
 * AssetProvider adds paging on top and keeps the loaded items per gallery. The calls are
 * coroutines, and testsupport::waitFor turns them into plain results. ImageLruCache is reached
 * through static functions, so what a test stores there outlives the test.
 */
#include "TestSupport.h"
#include "FakePhotoChannel.h"
#include "kit/gallery/PhotoManager.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kit::AssetEntity;
using kit::AssetPathEntity;
using kit::AssetProvider;
using kit::PhotoManager;
using kittest::FakePhotoChannel;

namespace {

struct Gallery {
    std::shared_ptr<FakePhotoChannel> channel = std::make_shared<FakePhotoChannel>();
    // Members are initialised in declaration order, so channel has to stay above manager, which is
    // built from it. The test keeps its own pointer to the same fake, to set replies and read the
    // recorded calls.
    PhotoManager manager{channel};
};

} // namespace

TEST(PhotoGalleryTest, PagesAGalleryOf120AsFiftyFiftyTwentyThenNoMore)
{
    Gallery g;
    g.channel->itemCount = 120;
    const auto galleries = testsupport::waitFor(g.manager.getAssetPathList(kit::PickType::onlyImage));
    ASSERT_TRUE(galleries.ok());
    ASSERT_EQ(galleries.value().size(), 1u);
    EXPECT_EQ(galleries.value()[0].type, 1);
    EXPECT_EQ(galleries.value()[0].isAll, true);
    EXPECT_EQ(g.channel->calls[0].arguments.value("type").toInt(), 1);

    AssetProvider provider(g.manager);
    provider.setCurrent(galleries.value()[0]);
    std::vector<int> sizes;
    // A short page does not end the paging, an empty one does. With 120 items and pages of 50 the
    // count goes 0, 50, 100, 120, 120, which gives the sizes 50, 50, 20 and 0 and a fourth
    // request. The ASSERT also leaves the test on a failed load, which would otherwise keep the
    // loop going.
    while (!provider.noMore()) {
        const int before = provider.count();
        ASSERT_TRUE(testsupport::waitFor(provider.loadMore()).ok());
        sizes.push_back(provider.count() - before);
    }
    EXPECT_EQ(sizes, (std::vector<int>{50, 50, 20, 0}));
    EXPECT_EQ(g.channel->pagesAsked(), (std::vector<int>{0, 1, 2, 3}));
    // calls[0] was the gallery list, so the first page request is calls[1].
    EXPECT_EQ(g.channel->calls[1].arguments.value("pageSize").toInt(), 50);
    EXPECT_EQ(provider.data()[119].id, QStringLiteral("a119"));

    // Once noMore holds, loadMore succeeds with false and sends nothing, so the request count
    // stays at 4.
    EXPECT_FALSE(testsupport::waitFor(provider.loadMore()).value());
    EXPECT_EQ(g.channel->pagesAsked().size(), 4u);

    // A gallery seen before keeps its items.
    provider.setCurrent(AssetPathEntity{QStringLiteral("other"), {}, {}, 1, false});
    EXPECT_EQ(provider.count(), 0);
    provider.setCurrent(galleries.value()[0]);
    EXPECT_EQ(provider.count(), 120);
}

// Two load-mores that overlap must not ask for the same page twice.
TEST(PhotoGalleryTest, OverlappingLoadsAskEachPageOnce)
{
    Gallery g;
    g.channel->itemCount = 120;
    // Keeps the first reply outstanding while the second loadMore starts. With an immediate reply
    // the two loads would not overlap.
    g.channel->delay = std::chrono::milliseconds(20);
    AssetProvider provider(g.manager);
    provider.setCurrent(AssetPathEntity{QStringLiteral("all"), {}, {}, 0, true});
    // A QCoro task starts running as soon as it is called, so both loads are under way before
    // either is awaited. The second finds the first in flight and ends with false instead of
    // asking for page 0 again.
    auto first = provider.loadMore();
    auto second = provider.loadMore();
    EXPECT_TRUE(testsupport::waitFor(std::move(first)).value());
    EXPECT_FALSE(testsupport::waitFor(std::move(second)).value());
    EXPECT_EQ(g.channel->pagesAsked(), (std::vector<int>{0}));
    EXPECT_EQ(provider.count(), 50);
    EXPECT_TRUE(testsupport::waitFor(provider.loadMore()).value());
    EXPECT_EQ(g.channel->pagesAsked(), (std::vector<int>{0, 1}));
}

TEST(PhotoGalleryTest, RepliesOfTheWrongKindFailTheCall)
{
    struct Case {
        const char* name;
        QVariant galleries;
        QVariant page;
    };
    const QVariantMap goodGallery{{"id", "g"}, {"isAll", true}};
    // Each row spoils the gallery reply and the page reply together. In the last row the page item
    // has a valid id, so its failure comes from lat alone.
    const std::vector<Case> cases = {
        {"no data list", QVariantMap{{"list", QVariantList{}}}, QVariantMap{}},
        {"data is no list", QVariantMap{{"data", "x"}}, QVariantMap{{"data", 3}}},
        {"id of the wrong kind", QVariantMap{{"data", QVariantList{QVariantMap{{"id", 5}}}}},
         QVariantMap{{"data", QVariantList{QVariantMap{{"id", 5}}}}}},
        {"known key of the wrong kind", QVariantMap{{"data", QVariantList{QVariantMap{{"length", "many"}}}}},
         QVariantMap{{"data", QVariantList{QVariantMap{{"id", "a"}, {"lat", "north"}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gallery g;
        // One override serves both calls and picks the reply by method name. It holds c by
        // reference, which works because g and its channel end with the same turn of the loop.
        g.channel->override = [&](const QString& method, const QVariantMap&) -> backend::Result<QVariant> {
            return method == QLatin1String("getGalleryList") ? c.galleries : c.page;
        };
        EXPECT_FALSE(testsupport::waitFor(g.manager.getAssetPathList(kit::PickType::all)).ok());
        EXPECT_FALSE(testsupport::waitFor(g.manager.getAssetListPaged(AssetPathEntity{QStringLiteral("g")}, 0)).ok());
    }
    // An absent reply to the gallery list is no gallery, not a failure.
    Gallery g;
    g.channel->override = [](const QString&, const QVariantMap&) -> backend::Result<QVariant> { return QVariant(); };
    const auto none = testsupport::waitFor(g.manager.getAssetPathList(kit::PickType::all));
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().empty());
    // A failed page leaves the paging where it was.
    g.channel->override = [](const QString&, const QVariantMap&) -> backend::Result<QVariant> { return backend::RequestError{}; };
    AssetProvider provider(g.manager);
    provider.setCurrent(AssetPathEntity{QStringLiteral("g")});
    EXPECT_FALSE(testsupport::waitFor(provider.loadMore()).ok());
    // The page number moves on success alone: page 0 is still the next to ask for, and an error
    // does not count as the end of the gallery.
    EXPECT_EQ(provider.getPaging()->page(), 0);
    EXPECT_FALSE(provider.noMore());
}

TEST(LRUMapTest, ForgetsTheLeastRecentlyUsedBeyondTheLimit)
{
    // After the loop the order from oldest to newest is 0 to 499. Reading 0 moves it to the end,
    // so adding 500 drops 1. Rewriting 2 moves that to the end too, which leaves 3 as the oldest
    // when 501 arrives.
    kit::LRUMap<int, int> map(500);
    for (int i = 0; i < 500; ++i)
        map.put(i, i);
    EXPECT_EQ(map.get(0), 0); // 0 becomes the newest
    map.put(500, 500);        // 1 goes
    EXPECT_EQ(map.size(), 500u);
    EXPECT_TRUE(map.contains(0));
    EXPECT_FALSE(map.contains(1));
    map.put(2, -2); // present: replaced and newest, nothing removed
    EXPECT_EQ(map.size(), 500u);
    EXPECT_EQ(map.get(2), -2);
    map.put(501, 501); // 3 is now the oldest
    EXPECT_FALSE(map.contains(3));
    EXPECT_TRUE(map.contains(2));
    EXPECT_EQ(map.get(1), std::nullopt);
}

TEST(LRUMapTest, ThumbnailsOfTheSameItemShareOneEntry)
{
    // The entities here are separate objects, so a hit shows that the entry is found by content
    // and not by object identity.
    kit::ImageLruCache::setData(AssetEntity{QStringLiteral("same")}, "bytes");
    EXPECT_EQ(kit::ImageLruCache::getData(AssetEntity{QStringLiteral("same")}), QByteArray("bytes"));
    EXPECT_EQ(kit::ImageLruCache::getData(AssetEntity{QStringLiteral("other")}), std::nullopt);
    EXPECT_EQ(AssetEntity{QStringLiteral("x")}.toString(), QStringLiteral("AssetEntity{ id:x , type: }"));
    EXPECT_EQ((kit::ThumbOption{}.toMap()),
              (QVariantMap{{"width", 92}, {"height", 92}, {"format", 0}, {"quality", 100}}));
}

// The desktop's gallery is a folder: its pictures by name, thumbnails made
// from them, and no file outside it handed out.
TEST(PhotoGalleryTest, AFolderIsTheDesktopGallery)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Twice as wide as high, so the square thumbnail checked at the end cannot be a plain scaling
    // that keeps the proportions.
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Saved in the order b, a, so that a listing by name differs from one by creation.
    for (const char* name : {"b.png", "a.jpg"})
        ASSERT_TRUE(red.save(dir.filePath(name)));
    QFile note(dir.filePath("note.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();

    PhotoManager manager(std::make_shared<kit::FolderPhotoChannel>(dir.path()));
    const auto galleries = testsupport::waitFor(manager.getAssetPathList(kit::PickType::onlyImage));
    ASSERT_TRUE(galleries.ok());
    ASSERT_EQ(galleries.value().size(), 1u);
    EXPECT_EQ(galleries.value()[0].length, 2);
    const auto page = testsupport::waitFor(manager.getAssetListPaged(galleries.value()[0], 0));
    ASSERT_TRUE(page.ok());
    ASSERT_EQ(page.value().size(), 2u);
    EXPECT_EQ(page.value()[0].id, dir.filePath("a.jpg"));
    EXPECT_TRUE(testsupport::waitFor(manager.getAssetListPaged(galleries.value()[0], 1)).value().empty());

    // Here an item's id is its full file path, and the lookup hands the same path back.
    const auto file = testsupport::waitFor(manager.getFileWithId(*page.value()[1].id));
    EXPECT_EQ(file.value(), dir.filePath("b.png"));
    EXPECT_FALSE(testsupport::waitFor(manager.getFileWithId(QStringLiteral("/etc/passwd"))).ok());

    const auto thumb = testsupport::waitFor(manager.getThumb(*page.value()[0].id));
    // A successful reply may still carry no thumbnail, so both levels are checked before the value
    // is dereferenced.
    ASSERT_TRUE(thumb.ok() && thumb.value());
    EXPECT_EQ(QImage::fromData(*thumb.value()).size(), QSize(92, 92));
}
