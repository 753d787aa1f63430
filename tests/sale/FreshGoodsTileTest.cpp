// The goods tiles of the weighed-goods screen against the simulator: a tap
// anywhere on a tile, its picture included, adds the goods, whatever the
// picture shows (loaded, none, a failed load, still loading). The taps go
// through the window as a touch screen's do, so Qt finds the widget under
// the finger itself.
#include "SimFixture.h"
#include "TestSupport.h"
#include "WindowInput.h"

#include "goods/BillGoodsAndKeyboardWidget.h"
#include "goods/PtypeModel.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/images/ZeltoImage.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "localdb/DatabaseHelper.h"
#include "sale/BillEditSaleFreshPage.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const char* kTileSearch = "/sale/shopsale/bill/selectPtypeAndCombo";

// How a tile's picture stands when it is tapped.
struct TileCase {
    const char* name;     // the goods, as the simulator names it
    const char* picture;  // the picture's path on the simulator; "" for none
    kit::ZeltoImage::State state;
};

// Goods a tap adds at once (no batch, serial or property to choose first),
// each on two tiles with different pictures.
const TileCase kTiles[] = {
    {"雪碧", "/images/sprite.svg", kit::ZeltoImage::State::loaded},
    {"雪碧", "", kit::ZeltoImage::State::failed},                      // no picture: the placeholder
    {"散装苹果", "/images/tile-missing.svg", kit::ZeltoImage::State::failed}, // the error picture
    {"散装苹果", "/images/tile-slow.svg", kit::ZeltoImage::State::loading},
};

const char* pictureStateName(kit::ZeltoImage::State s)
{
    switch (s) {
    case kit::ZeltoImage::State::loading: return "loading";
    case kit::ZeltoImage::State::failed: return "failed";
    case kit::ZeltoImage::State::loaded: return "loaded";
    }
    return "?";
}

} // namespace

class FreshGoodsTileTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("600001");
        store.btypeId = QStringLiteral("700001");
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
        ASSERT_TRUE(run(settings::SpTool::savePermission(core::Json{{"recordsheetSaleBillcreate", true}})));
        settings::SettingDto s = settings::SpTool::getSetting();
        s.openFreshWight = false;
        ASSERT_TRUE(run(settings::SpTool::saveSetting(s)));
        kit::HotkeyManager::resetForTests();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);
    }
    void TearDown() override
    {
        window.reset();
        kit::Navigator::setGlobal(nullptr);
        kit::HotkeyManager::resetForTests();
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }

    // The simulator's goods as the panel lists them, each of kTiles with its
    // picture (the simulator's own goods carry none).
    void answerWithPictures()
    {
        model::BillPtypeRequest r;
        r.otypeId = QStringLiteral("300001");
        r.ktypeId = QStringLiteral("600001");
        core::Json list = core::Json::array();
        for (const TileCase& c : kTiles) {
            r.filterValue = QString::fromUtf8(c.name);
            auto found = run(goods::PtypeModel::selectPtypeAndCombo(nullptr, 1, 40, r));
            ASSERT_TRUE(found && !found.value().empty()) << c.name;
            model::PtypeListModel record = found.value().front();
            const QString path = QString::fromUtf8(c.picture);
            record.picUrl = path.isEmpty() ? QString() : simUrl() + path;
            list.push_back(record.toJson());
        }
        const core::Json reply{{"code", 200}, {"message", "成功"}, {"data", {{"list", list}}}};
        sim().setFault(kTileSearch, {200, reply.dump(), 0});
        // A picture the simulator is slow to send: it is still loading when tapped.
        backendsim::Fault slow;
        slow.status = 200;
        slow.body = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8"/></svg>)";
        slow.contentType = "image/svg+xml";
        slow.delayMs = 1500;
        sim().setFault("/images/tile-slow.svg", slow);
    }

    sale::BillEditSaleFreshPage* open()
    {
        page = new sale::BillEditSaleFreshPage;
        window->navigator()->push(page).then([](const QVariant&) {});
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QApplication::processEvents();
        return page;
    }

    // The picture of the tile of record `index` (four tiles a row).
    kit::ZeltoImage* picture(int index) const
    {
        QWidget* row = page->goodsPanel()->grid()->row(index / 4);
        const auto cells = row ? row->findChildren<QWidget*>(QStringLiteral("goodsCell")) : QList<QWidget*>();
        return index % 4 < cells.size() ? cells[index % 4]->findChild<kit::ZeltoImage*>() : nullptr;
    }

    std::vector<model::GoodsDetailDto>& lines() { return page->business().goodsBillDto.outDetail; }
    // How many of the goods the bill holds, over all its lines.
    core::Decimal quantityOf(const QString& ptypeId)
    {
        core::Decimal sum{0};
        for (const auto& l : lines())
            if (l.ptypeId == ptypeId)
                sum += l.unitQty;
        return sum;
    }

    std::unique_ptr<kit::MainWindow> window;
    sale::BillEditSaleFreshPage* page = nullptr;
};

TEST_F(FreshGoodsTileTest, ATapOnAGoodsPictureAddsTheGoodsWhateverThePictureShows)
{
    answerWithPictures();
    ASSERT_FALSE(HasFatalFailure());
    open();
    ASSERT_NE(page->goodsPanel(), nullptr);
    const int tiles = int(std::size(kTiles));
    ASSERT_TRUE(waitUntil([&] { return page->goodsPanel()->panel().dataList().size() == size_t(tiles); }));
    // Each picture as the case wants it when it is tapped (a failed load
    // has tried its retries by then).
    ASSERT_TRUE(waitUntil([&] {
        for (int i = 0; i < tiles; ++i)
            if (!picture(i) || picture(i)->state() != kTiles[i].state)
                return false;
        return true;
    })) << [&] {
        std::string shown;
        for (int i = 0; i < tiles; ++i)
            shown += std::string(kTiles[i].name) + ":" + (picture(i) ? pictureStateName(picture(i)->state()) : "none") + " ";
        return shown;
    }();

    for (int i = 0; i < tiles; ++i) {
        const TileCase& c = kTiles[i];
        SCOPED_TRACE(std::string(c.name) + ", its picture " + pictureStateName(c.state));
        kit::ZeltoImage* shown = picture(i);
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->state(), c.state) << "the picture changed before the tap";
        const QString goods = page->goodsPanel()->panel().dataList().at(size_t(i)).id;
        const core::Decimal before = quantityOf(goods);
        // A picture that keeps the tap starts loading again at once, and the
        // tile never hears of it.
        QSignalSpy loadedAgain(shown, &kit::ZeltoImage::stateChanged);
        testsupport::ClickSequence(shown).click();
        if (c.state == kit::ZeltoImage::State::failed) {
            ASSERT_EQ(loadedAgain.count(), 0) << "the picture took the tap and loaded again";
        }
        ASSERT_TRUE(waitUntil([&] { return quantityOf(goods) == before + core::Decimal(1); }, 3000))
            << "the tap added nothing";
        // A failed picture was not loaded again by the tap.
        if (c.state == kit::ZeltoImage::State::failed) {
            EXPECT_EQ(picture(i)->state(), kit::ZeltoImage::State::failed);
        }
    }
    // The slow picture still comes.
    EXPECT_TRUE(waitUntil([&] { return picture(3) && picture(3)->state() == kit::ZeltoImage::State::loaded; }, 5000));
}
