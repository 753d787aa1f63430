// The promotion hints under a goods line: one row per hint, the detail link
// only where the hint offers it, and no room taken without hints.
#include "sale/PromotionTips.h"

#include "goods/PromotionGiftDialogs.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

model::PromotionHints tipsHint(const char* id, bool showDetail)
{
    model::PromotionHints h;
    h.promotionId = QString::fromUtf8(id);
    h.typeName = QStringLiteral("满件赠");
    h.hints = QStringLiteral("再买1件可得赠品");
    h.showDetail = showDetail;
    return h;
}

} // namespace

TEST(PromotionTipsTest, OneRowPerHintAndTheLinkOnlyWhereOffered)
{
    std::unique_ptr<QWidget> empty(sale::PromotionTipsMixin::buildPromotionHints({}));
    EXPECT_TRUE(empty->findChildren<QWidget*>(QStringLiteral("promotionHint")).isEmpty());
    EXPECT_EQ(empty->layout()->contentsMargins(), QMargins());
    EXPECT_EQ(empty->sizeHint().height(), 0);

    // Two hints of the same promotion give two rows; one offers its gifts.
    kit::MainWindow window;
    window.resize(800, 600);
    QWidget* block = sale::PromotionTipsMixin::buildPromotionHints({tipsHint("41", false), tipsHint("41", true)});
    window.navigator()->push(block).then([](const QVariant&) {});
    window.show();
    const auto rows = block->findChildren<QWidget*>(QStringLiteral("promotionHint"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows[0]->findChild<QWidget*>(QStringLiteral("promotionHintDetail")));
    auto* link = rows[1]->findChild<QWidget*>(QStringLiteral("promotionHintDetail"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->findChild<QLabel*>()->text(), QStringLiteral("查看详情"));
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("promotionHintTag"))->text(), QStringLiteral("满件赠"));
    // The link opens the read-only gift view over the window.
    QTest::mouseClick(link, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(window.findChildren<goods::PromotionGiftCheckDialog*>().size(), 1);
    EXPECT_EQ(window.navigator()->depth(), 2);
    // The normal table puts no left inset; the weighed-goods table 12.
    EXPECT_EQ(block->layout()->contentsMargins().left(), 0);
}
