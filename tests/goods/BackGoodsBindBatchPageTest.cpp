// The typed-batch dialog on screen: the typed number and a picked
// production date come back in the line; an empty number keeps it open.
#include "TestSupport.h"
#include "goods/BackGoodsBindBatchPage.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/pickers/DatePicker.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(BackGoodsBindBatchPageTest, TypedBatchAndPickedDateComeBackInTheLine)
{
    kit::MainWindow window;
    window.navigator()->push(new QLabel("home"));
    window.resize(1200, 900);
    window.show();
    model::GoodsDetailDto line;
    line.protectDays = core::Decimal(30);
    auto* page = new goods::BackGoodsBindBatchPage(line);
    auto result = page->show(&window);
    QApplication::processEvents();

    auto* ok = page->findChild<QPushButton*>(QStringLiteral("confirm"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(result.isReady()) << "no batch number yet";
    QStringList toasts;
    for (auto* t : window.findChildren<kit::ZeltoToastView*>())
        toasts << t->spec().message;
    EXPECT_TRUE(toasts.contains(QStringLiteral("请输入批次号")));

    QTest::keyClicks(page->findChild<kit::ZeltoTextField*>(QStringLiteral("batchNo")), QStringLiteral(" B9 "));
    // The picker opens at the production date; its choice moves both dates.
    const QDate today = page->rules().produceDate().date();
    kit::DatePicker* picker = page->pickProduceDate();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->date(), today);
    picker->confirm();
    QApplication::processEvents();
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("expireDate"))->text(),
              today.addDays(30).toString(QStringLiteral("yyyy-MM-dd")));

    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(result.isReady());
    const auto out = testsupport::waitFor(result).value<model::GoodsDetailDto>();
    EXPECT_EQ(out.batchNo, QStringLiteral("B9"));
    // Local midnight of the picked day, as UTC (the tests run at UTC+8).
    EXPECT_EQ(out.produceDate, today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) + "T16:00:00.000Z");
    EXPECT_EQ(out.expireDate, today.addDays(29).toString(QStringLiteral("yyyy-MM-dd")) + "T16:00:00.000Z");
}
