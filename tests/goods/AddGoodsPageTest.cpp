// The goods creation screen and its class tree on screen, over the
// simulator: the classes load at start, a class is chosen from the tree, an
// empty name is refused and a saved goods item closes the screen, also when
// it could not be pulled into the local goods tables.
#include "SimFixture.h"
#include "EmptyLocalGoods.h"
#include "goods/AddGoodsPage.h"
#include "goods/GoodsCreation.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/PtypeDbManager.h"
#include "kit/fields/ZeltoNumberTextField.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/widgets/ZeltoButton.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

using core::ZeltoTreeNodeDto;
using goods::AddGoodsPage;
using goods::GoodsClassDialog;

namespace {

ZeltoTreeNodeDto goodsClass(const char* typeId, const char* parent, const char* name)
{
    ZeltoTreeNodeDto n;
    n.typeid_ = QString::fromUtf8(typeId);
    n.partypeid = QString::fromUtf8(parent);
    n.fullname = QString::fromUtf8(name);
    return n;
}

QTreeWidgetItem* findClass(QTreeWidget* tree, const QString& name)
{
    const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

} // namespace

class AddGoodsPageTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
        window.navigator()->push(new QLabel("home"));
        window.resize(1400, 900);
        window.show();
    }
    void TearDown() override
    {
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }

    // The screen pushed over the window, its classes loaded.
    AddGoodsPage* openPage()
    {
        auto* page = new AddGoodsPage;
        const QWidget* context = &window;
        QWidget* shown = page;
        kit::NavigateUtil::navigateTo(context, shown).then([](const QVariant&) {});
        page->ensureBuilt();
        EXPECT_TRUE(waitUntil([&] { return !page->classes().empty(); }));
        return page;
    }

    kit::MainWindow window;
};

TEST_F(AddGoodsPageTest, TheClassTreeOpensAboveTheCurrentClassAndLeavesOrphansOut)
{
    GoodsClassDialog dialog({goodsClass("00000", "", "全部分类"), goodsClass("00001", "00000", "饮料"),
                             goodsClass("0000100001", "00001", "碳酸饮料"), goodsClass("77777", "99999", "无主分类")},
                            QStringLiteral("0000100001"));
    dialog.ensureBuilt();
    QTreeWidget* tree = dialog.tree();
    EXPECT_EQ(findClass(tree, QStringLiteral("无主分类")), nullptr);
    QTreeWidgetItem* deep = findClass(tree, QStringLiteral("碳酸饮料"));
    ASSERT_NE(deep, nullptr);
    EXPECT_TRUE(deep->isSelected());
    EXPECT_FALSE(deep->isExpanded());
    EXPECT_TRUE(deep->parent()->isExpanded());
    EXPECT_TRUE(deep->parent()->parent()->isExpanded());

    // The root is a class like any other.
    dialog.chooseTypeid(QStringLiteral("00000"));
    ASSERT_TRUE(dialog.chosen());
    EXPECT_EQ(dialog.chosen()->fullname, QStringLiteral("全部分类"));
}

TEST_F(AddGoodsPageTest, AnEmptyNameStaysAndASavedItemCloses)
{
    auto* page = new AddGoodsPage;
    const QWidget* context = &window;
    QWidget* shown = page;
    QCoro::Task<QVariant> pushed = kit::NavigateUtil::navigateTo(context, shown);
    page->ensureBuilt();
    ASSERT_TRUE(waitUntil([&] { return !page->classes().empty(); }));
    EXPECT_EQ(page->retailField()->text(), QStringLiteral("0"));

    page->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return ui_.ui.toasts.contains(goods::GoodsCreation::kEmptyName); }));
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/bill/saveBaseInfoPtype").empty());

    // Chinese text arrives as an input method's commit, as a typed edit.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("自制豆浆"));
    QApplication::sendEvent(page->nameField(), &typed);
    page->retailField()->selectAll();
    QTest::keyClicks(page->retailField(), QStringLiteral("4.5"));
    QCoro::Task<void> choosing = page->chooseClass();
    QApplication::processEvents();
    auto* tree = window.findChild<GoodsClassDialog*>();
    ASSERT_NE(tree, nullptr);
    tree->chooseTypeid(QStringLiteral("00001"));
    ASSERT_TRUE(waitUntil([&] { return page->classLabel()->text() == QStringLiteral("饮料"); }));

    const QPointer<AddGoodsPage> alive(page);
    page->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return ui_.ui.toasts.contains(goods::GoodsCreation::kSaved); }));
    const auto sent = sim().requestsTo("/sale/shopsale/bill/saveBaseInfoPtype");
    ASSERT_EQ(sent.size(), 1u);
    const core::Json body = sent.back().json();
    EXPECT_EQ(body["ptype"]["fullname"], "自制豆浆");
    EXPECT_EQ(body["ptype"]["partypeid"], "00001");
    EXPECT_EQ(body["otype"]["undefinedList"][0]["salePrice"], "4.5");
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->depth() == 1; }));
}

// Saved on the back end, but the pull into the local goods tables in use
// fails: the cashier is told, and the screen closes all the same (saving
// again would create the goods twice).
TEST_F(AddGoodsPageTest, ASavedItemClosesAlsoWhenItsPullFails)
{
    ASSERT_NO_FATAL_FAILURE(testsupport::useEmptyLocalGoods(1700000000000));
    backendsim::Fault refused;
    refused.status = 500;
    refused.body = R"({"message":"服务异常"})";
    refused.times = 1;
    sim().setFault("/sale/shopsale/posptype/getPtypeAllInfoByIds", refused);

    AddGoodsPage* page = openPage();
    ASSERT_NE(page, nullptr);
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("自制豆浆"));
    QApplication::sendEvent(page->nameField(), &typed);
    page->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return ui_.ui.toasts.contains(goods::GoodsCreation::kNotLocal); }))
        << ui_.ui.toasts.join(u'|').toStdString();
    EXPECT_TRUE(ui_.ui.toasts.contains(goods::GoodsCreation::kSaved));
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/posptype/getPtypeAllInfoByIds").size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return window.navigator()->depth() == 1; })) << "the screen stayed after its save";
}
