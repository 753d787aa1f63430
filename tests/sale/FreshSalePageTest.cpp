// The weighed-goods sale screen against the simulator: the scale panel and
// its lights, goods picked on the goods panel weighed onto the bill (combos
// not), and the buttons by bill, rights and offline mode.
#include "SimFixture.h"
#include "TestSupport.h"

#include "backend/OfflineMode.h"
#include "devices/scale/ScaleTool.h"
#include "goods/BillGoodsAndKeyboardWidget.h"
#include "goods/PtypeModel.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "localdb/DatabaseHelper.h"
#include "sale/BillEditSaleFreshPage.h"
#include "settings/SpTool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using core::Decimal;
using sale::BillEditSaleFreshPage;

// Puts the weighed-goods page in a real window on a logged-in till, with the store and rights
// already saved, and lets each test act on it as the goods panel, the scale or the offline switch
// would. A test first saves the setting or rights it needs, then calls open(), and only then uses
// lines(), pick() or shown(), which all go through the page pointer that open() sets. Goods travel
// from the simulator through found() to pick(), which hands them to the page, and lines() reads
// the result from the page's own bill.
class FreshSalePageTest : public SimTest {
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
        // The default rights cover selling and the bill discount but not the total discount; the
        // button test relies on that gap to find 总额优惠 hidden.
        setRights({{"recordsheetSaleBillcreate", true}, {"shopsalesalesettingbillDiscount", true}});
        kit::HotkeyManager::resetForTests();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);
    }
    void TearDown() override
    {
        // The window goes first, while the database and the simulator still stand. The global
        // navigator was taken from this window, so it is cleared right after and no later test can
        // reach a destroyed one.
        window.reset();
        kit::Navigator::setGlobal(nullptr);
        kit::HotkeyManager::resetForTests();
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }
    void setRights(core::Json rights) { ASSERT_TRUE(run(settings::SpTool::savePermission(rights))); }
    void setWeighing(bool on)
    {
        // Loads the saved settings and changes one field, so the others keep their values. Call it
        // before open(), so that the setting is already stored when the page is built.
        settings::SettingDto s = settings::SpTool::getSetting();
        s.openFreshWight = on;
        ASSERT_TRUE(run(settings::SpTool::saveSetting(s)));
    }
    BillEditSaleFreshPage* open()
    {
        page = new BillEditSaleFreshPage;
        window->navigator()->push(page).then([](const QVariant&) {});
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
        return page;
    }
    model::PtypeListModel found(const QString& filter)
    {
        model::BillPtypeRequest r;
        r.otypeId = QStringLiteral("300001");
        r.ktypeId = QStringLiteral("600001");
        r.filterValue = filter;
        auto list = run(goods::PtypeModel::selectPtypeAndCombo(nullptr, 1, 40, r));
        EXPECT_TRUE(list && !list.value().empty()) << filter.toStdString();
        return list.value().front();
    }
    std::vector<model::GoodsDetailDto>& lines() { return page->business().goodsBillDto.outDetail; }
    // Picks the record as the goods panel hands it on; waits for the bill.
    void pick(const model::PtypeListModel& record)
    {
        // The wait ends only when the bill has more lines than before. A pick that merely raised
        // the quantity of an existing line would time out here, so pick goods that bring a new
        // line.
        const size_t before = lines().size();
        page->onGoodsSelected(record).then([] {});
        ASSERT_TRUE(waitUntil([&] { return lines().size() > before; }));
        QTest::qWait(20);
        QApplication::processEvents();
    }
    bool shown(const QString& text)
    {
        // False covers both a button the page does not have and one that is hidden. isVisibleTo
        // asks about visibility relative to the page, so the state of the window around it does
        // not matter.
        QAbstractButton* b = page->button(text);
        return b && b->isVisibleTo(page);
    }

    std::unique_ptr<kit::MainWindow> window;
    BillEditSaleFreshPage* page = nullptr;
};

TEST_F(FreshSalePageTest, ScalePanelFollowsTheScaleAndPickedGoodsAreWeighed)
{
    setWeighing(true);
    open();
    ASSERT_NE(page->scalePanel(), nullptr);
    // What the panel shows before the scale has reported anything: no weight, and both lights in
    // their bad state. The two controller calls below turn both lights.
    EXPECT_EQ(page->weightLabel()->text(), QStringLiteral("0.0kg"));
    EXPECT_EQ(page->scaleStateLabel()->text(), QStringLiteral("异常"));
    EXPECT_EQ(page->weightStateLabel()->text(), QStringLiteral("浮动"));
    page->scaleController()->onConnection(true);
    page->scaleController()->changeWeight(1.235, true);
    EXPECT_EQ(page->weightLabel()->text(), QStringLiteral("1.235kg"));
    EXPECT_EQ(page->scaleStateLabel()->text(), QStringLiteral("正常"));
    EXPECT_EQ(page->weightStateLabel()->text(), QStringLiteral("稳定"));

    // The weight reaches picked goods through the page's weighing; a combo's
    // lines keep their quantities.
    std::vector<QString> weighed;
    // Stands in for the scale: it notes which goods it was asked to weigh and writes a fixed
    // 1.235. The quantity found on the line afterwards therefore shows that the callback ran and
    // that its result was kept.
    page->setWeighing([&weighed](model::GoodsDetailDto& line) {
        weighed.push_back(line.ptypeId);
        line.unitQty = Decimal::parseOr0("1.235");
    });
    // The same button takes up a parked bill while this one is empty and parks it once it holds a
    // line, hence the different text after the pick.
    EXPECT_EQ(page->draftText(), QStringLiteral("取单"));
    pick(found(QStringLiteral("散装苹果")));
    EXPECT_EQ(weighed, std::vector<QString>{QStringLiteral("500004")});
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].unitQty, Decimal::parseOr0("1.235"));
    EXPECT_EQ(page->draftText(), QStringLiteral("挂单"));

    model::PtypeListModel combo;
    combo.id = QStringLiteral("c1");
    combo.fullname = QStringLiteral("水果拼盘");
    combo.comboId = QStringLiteral("c1");
    combo.comboRow = true;
    combo.pcategory = 2;
    // The first part is the same goods that was weighed a moment ago, so weighing by goods instead
    // of by record would show up as a second entry in weighed.
    for (const char* id : {"500004", "500002"}) {
        model::PtypeListModel part;
        part.id = QString::fromLatin1(id);
        part.fullname = QStringLiteral("配料");
        part.count = Decimal(1);
        part.currencyPrice = Decimal(5);
        part.total = Decimal(5);
        combo.comboDetails.push_back(part);
    }
    pick(combo);
    EXPECT_EQ(weighed.size(), 1u) << "a combo is not weighed";
    // One weighed line from before, plus the combo's own row and its two parts: 1 + 1 + 2 = 4.
    EXPECT_EQ(lines().size(), 4u);
}

TEST_F(FreshSalePageTest, WithoutWeighingNoScalePanelAndTheFoundQuantityStays)
{
    setWeighing(false);
    open();
    EXPECT_EQ(page->scalePanel(), nullptr);
    pick(found(QStringLiteral("散装苹果")));
    ASSERT_EQ(lines().size(), 1u);
    // The simulator's record arrives with quantity 1, and without weighing nothing replaces it.
    EXPECT_EQ(lines()[0].unitQty, Decimal(1));
    EXPECT_NE(page->goodsPanel(), nullptr);
    EXPECT_EQ(page->billTable()->card(0) != nullptr, true);
}

TEST_F(FreshSalePageTest, ButtonsFollowRightsMemberAndOfflineMode)
{
    open();
    for (const char* text : {"清空", "退货", "打印上单", "选择赠品", "打印预结单", "扫码支付", "整单折扣"})
        EXPECT_TRUE(shown(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(shown(QStringLiteral("总额优惠"))) << "no right";
    EXPECT_FALSE(shown(QStringLiteral("优惠券"))) << "no member";
    EXPECT_FALSE(shown(QStringLiteral("积分抵现")));
    EXPECT_FALSE(page->button(QStringLiteral("选择赠品"))->isEnabled()) << "no gifts to choose";

    // The switch alone redraws the buttons, both ways, with the bill as it was.
    backend::OfflineMode::setOffline(true);
    // No events are processed between the switch and this check, so the page has to update its
    // buttons within setOffline itself.
    EXPECT_FALSE(shown(QStringLiteral("扫码支付")));
    backend::OfflineMode::setOffline(false);
    EXPECT_TRUE(shown(QStringLiteral("扫码支付"))) << "back online, the scan payment stayed hidden";
}

TEST_F(FreshSalePageTest, WithoutTheSaleRightOnlyTheGoodsPanelRemains)
{
    // Saved before open(), so the page is built without the sale right that SetUp granted.
    setRights({{"recordsheetSaleBillcreate", false}});
    open();
    auto* refusal = page->findChild<QLabel*>(QStringLiteral("noSaleRightText"));
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->text(), QStringLiteral("此账号没有开单权限"));
    EXPECT_NE(page->goodsPanel(), nullptr);
}
