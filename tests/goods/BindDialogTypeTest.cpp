// The batch and serial-number dialogs draw their rows and buttons in the
// till's list text, the size of the list titles, not in the platform's small
// default type.
#include "SimFixture.h"

#include "goods/ComboBindPage.h"
#include "goods/GoodsBindBatchPage.h"
#include "goods/GoodsBindSnPage.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <functional>

namespace {

class BindDialogTypeTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        // A failed ASSERT inside the helper returns from the helper alone; the macro makes SetUp()
        // stop there too.
        ASSERT_NO_FATAL_FAILURE(chooseDemoStore());
        // A bottom route, so that the navigator still has a page after each dialog is removed.
        window.navigator()->push(new QLabel("home"));
        window.resize(1920, 1080);
        window.show();
    }
    // The line has both a batch number and a serial number, so the same goods can fill the batch
    // dialog, the serial-number dialog and the two combo dialogs.
    static model::GoodsDetailDto cola()
    {
        model::GoodsDetailDto line;
        line.ptypeId = QStringLiteral("500001");
        line.skuId = QStringLiteral("510001");
        line.pFullName = QStringLiteral("可乐 500ml");
        line.unitQty = 1;
        line.batchenabled = true;
        line.batchNo = QStringLiteral("20261201");
        line.snenabled = 2;
        model::PtypeSerialNoDto sn;
        sn.snno = QStringLiteral("SN0001");
        line.serialNoList = {sn};
        return line;
    }
    // The header row comes first and its component follows; the test passes lines.front() to the
    // combo dialogs as that header.
    static std::vector<model::GoodsDetailDto> combo()
    {
        model::GoodsDetailDto header;
        header.comboRow = true;
        header.pFullName = QStringLiteral("畅饮套餐");
        return {header, cola()};
    }

    kit::MainWindow window;
};

} // namespace

TEST_F(BindDialogTypeTest, RowsAndButtonsUseTheListTextSize)
{
    // Rounded because a font's pixel size is a whole number: a scaled 22.4 is compared as 22.
    const int listText = qRound(kit::ScreenAdapter::sp(22));
    // Declared outside the cases because their lambdas capture it by reference and run later, in
    // the loop.
    std::vector<model::GoodsDetailDto> lines = combo();
    struct Case {
        const char* name;
        std::function<kit::BaseGoodsDialog*()> open;
        const char* row; // the object name of a row
    } cases[] = {
        {"选择批次号",
         [&] {
             auto* page = new goods::GoodsBindBatchPage(cola());
             page->show(&window).then([](QVariant) {});
             // Waits for the batches to load, since the rows are looked up soon after the dialog
             // is returned.
             run(page->load());
             return page;
         },
         "batchRow"},
        {"商品序列号",
         [&] {
             auto* page = new goods::GoodsBindSnPage(cola(), {}, model::BillType::SaleBill, false);
             page->show(&window).then([](QVariant) {});
             return page;
         },
         "snRow"},
        {"套餐 选择批次号",
         [&] {
             auto* page = new goods::ComboBindBatchPage(lines, lines.front());
             page->show(&window).then([](QVariant) {});
             return page;
         },
         "bindCell"},
        {"套餐 商品序列号",
         [&] {
             auto* page = new goods::ComboBindSnPage({}, lines, lines.front());
             page->show(&window).then([](QVariant) {});
             return page;
         },
         "bindCell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A QPointer turns null when its widget is destroyed, so the assertion below catches a
        // dialog that is already gone.
        const QPointer<kit::BaseGoodsDialog> page = c.open();
        QApplication::processEvents();
        // processEvents() alone can leave deleteLater() requests pending here. Sending them
        // explicitly keeps discarded widgets out of the searches below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(page);
        const auto rows = page->findChildren<QWidget*>(QString::fromLatin1(c.row));
        ASSERT_FALSE(rows.isEmpty());
        for (QWidget* row : rows) {
            const auto labels = row->findChildren<QLabel*>();
            // Without this check, a row that has no labels would pass with nothing compared.
            ASSERT_FALSE(labels.isEmpty());
            for (QLabel* label : labels)
                EXPECT_EQ(QFontInfo(label->font()).pixelSize(), listText) << label->text().toStdString();
        }
        // Only the named buttons are held to the list text size; other buttons in the dialog may
        // have their own.
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            const QString name = button->objectName();
            if (name == "confirm" || name == "cancel" || name == "deleteSn") {
                EXPECT_EQ(QFontInfo(button->font()).pixelSize(), listText) << button->text().toStdString();
            }
        }
        // Takes the dialog off with an empty result and flushes its deletion, so the next case
        // opens over the home page and not over this dialog.
        window.navigator()->removeRoute(page.data(), QVariant());
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
