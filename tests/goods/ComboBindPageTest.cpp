// The combo binding dialogs on screen: one row per goods to bind, and a
// finished binding saved into the combo's lines by "确定".
#include "TestSupport.h"
#include "goods/ComboBindPage.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(ComboBindPageTest, AFinishedBindingIsSavedIntoTheLines)
{
    kit::MainWindow window;
    window.navigator()->push(new QLabel("home"));
    window.resize(1400, 900);
    window.show();

    model::GoodsDetailDto header;
    header.comboRow = true;
    header.pFullName = QStringLiteral("套餐");
    model::GoodsDetailDto goods;
    goods.pFullName = QStringLiteral("耳机");
    goods.snenabled = 1;
    goods.unitQty = 1;
    model::PtypeSerialNoDto sn;
    sn.snno = QStringLiteral("E1");
    goods.serialNoList = {sn};
    std::vector<model::GoodsDetailDto> lines{header, goods, goods};
    lines[2].pFullName = QStringLiteral("充电器");
    lines[2].serialNoList[0].snno = QStringLiteral("C1");

    auto opened = goods::ComboBindSnPage::open(&window, {}, lines, header);
    QApplication::processEvents();
    auto* page = window.findChild<goods::ComboBindSnPage*>();
    ASSERT_NE(page, nullptr);
    QStringList cells;
    for (auto* cell : page->findChildren<QWidget*>(QStringLiteral("bindCell")))
        cells << cell->findChild<QLabel*>()->text();
    EXPECT_EQ(cells, (QStringList{QStringLiteral("E1"), QStringLiteral("C1")}));

    // Every goods has as many numbers as its quantity: saved without a question.
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("confirm")), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(opened.isReady());
    EXPECT_TRUE(testsupport::waitFor(opened));
    EXPECT_EQ(lines[2].serialNoList[0].snno, QStringLiteral("C1"));
}
