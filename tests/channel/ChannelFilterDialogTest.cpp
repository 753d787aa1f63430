// The filter dialog over the page's live filter: its boxes edit the filter,
// "确定" keeps the edits, a cancel or the close button puts the filter back.
#include "TestSupport.h"
#include "channel/BillChannelFilterDialog.h"
#include "kit/filters/FilterTimeRange.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using channel::BillChannelFilterDialog;
using channel::FilterData;

namespace {

// Each test builds its own host, so the search in dialog() can't find a dialog left over from
// another test. The label pushed first gives the window a page for the dialog to open over.
struct FilterHost {
    kit::MainWindow window;
    FilterHost()
    {
        window.navigator()->push(new QLabel("orders"));
        window.resize(1920, 1080);
        window.show();
    }
    BillChannelFilterDialog* dialog()
    {
        // Queued events run before the search, so a dialog whose set-up was posted to the event
        // loop is finished by then. With none in the window the result is null, which the tests
        // assert on before using it.
        QApplication::processEvents();
        const auto all = window.findChildren<BillChannelFilterDialog*>();
        return all.isEmpty() ? nullptr : all.last();
    }
};

FilterData pageFilter()
{
    // The time is fixed so that the range texts can be compared literally: seven days before
    // 2026-12-14 10:00 is 2026-12-07 10:00.
    const QDateTime now(QDate(2026, 12, 14), QTime(10, 0));
    FilterData d = FilterData::build(now, now.addDays(-7),
                                     {{"同城配送", "INTRA_CITY_DISTRIBUTION", false}, {"到店自提", "CUSTOMER_COLLECT", false}},
                                     {{"一号店", "E1", false}, {"二号店", "E2", false}},
                                     {{"淘宝", "TAOBAO", false}, {"抖音", 3, false}});
    // build only offers choices. A chosen platform needs both its item in the selected list and
    // its label in the text, and the cancel test expects both back.
    d.selectPlatformBoxItems = {{"淘宝", "TAOBAO", false}};
    d.textPlatformTypeController = "淘宝";
    return d;
}

} // namespace

TEST(ChannelFilterDialog, TheBoxesShowTheFilter)
{
    FilterHost host;
    FilterData live = pageFilter();
    // The call returns while the dialog is still open. Its answer arrives only through the task,
    // so the task is kept and read after the dialog has been confirmed or cancelled.
    auto edit = BillChannelFilterDialog::editFilter(&host.window, live);
    auto* dialog = host.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("dialogTitle")->text(), "条件筛选");
    EXPECT_EQ(dialog->timeBox()->timeRange()->startText(), "2026-12-07 10:00:00");
    EXPECT_EQ(dialog->timeBox()->timeRange()->endText(), "2026-12-14 10:00:00");
    EXPECT_TRUE(dialog->platformBox()->isTicked(0)); // a copy's chosen items match the choices by value
    EXPECT_FALSE(dialog->platformBox()->isTicked(1));
    EXPECT_EQ(dialog->deliveryBox()->dropDown()->currentIndex(), -1); // no mode chosen, none shown
    // The dialog has to be closed before the wait below, because the task gets its answer, false
    // here, from the closing.
    dialog->cancel();
    EXPECT_FALSE(testsupport::waitFor(edit));
}

TEST(ChannelFilterDialog, ConfirmKeepsTheEdits)
{
    FilterHost host;
    FilterData live = pageFilter();
    auto edit = BillChannelFilterDialog::editFilter(&host.window, live);
    auto* dialog = host.dialog();
    ASSERT_NE(dialog, nullptr);
    // Both numbers are positions in the offered choices, counted from 0: shop 1 is "二号店" with the
    // value E2, and delivery mode 1 is "到店自提".
    dialog->eshopBox()->toggle(1, true);
    dialog->deliveryBox()->choose(1);
    // Typed into the focused bill-number box, then confirmed at once.
    QLineEdit* number = dialog->billNumberBox()->controller();
    number->setFocus();
    QTest::keyClicks(number, "XS12");
    dialog->confirm();
    // Checked before any event loop runs, so confirm() itself must finish the task and take over
    // the text just typed.
    ASSERT_TRUE(edit.isReady());
    EXPECT_TRUE(testsupport::waitFor(edit));

    EXPECT_EQ(live.textBillNumberController, "XS12");
    ASSERT_EQ(live.selectEshopBoxItems.size(), 1u);
    EXPECT_EQ(live.selectEshopBoxItems[0].value, "E2");
    EXPECT_EQ(live.textEshopTypeController, "二号店");
    // The delivery text holds the value of the chosen mode, while the shop text above holds the
    // label that is shown.
    EXPECT_EQ(live.textDeliveryTypeController, "CUSTOMER_COLLECT");
    EXPECT_EQ(live.selectPlatformBoxItems.size(), 1u);
}

TEST(ChannelFilterDialog, CancelAndCloseDropTheEdits)
{
    for (const bool byCloseButton : {false, true}) {
        SCOPED_TRACE(byCloseButton ? "close button" : "取消");
        FilterHost host;
        FilterData live = pageFilter();
        auto edit = BillChannelFilterDialog::editFilter(&host.window, live);
        auto* dialog = host.dialog();
        ASSERT_NE(dialog, nullptr);
        dialog->eshopBox()->toggle(0, true);
        // Unticking the platform removes something the filter had, so the cancel must bring an
        // item back as well as drop the added shop.
        dialog->platformBox()->toggle(0, false);
        dialog->billNumberBox()->controller()->setText("123");
        // Without this check the test would also pass for a dialog that edits a copy, and the
        // checks after the cancel would prove nothing.
        EXPECT_EQ(live.selectEshopBoxItems.size(), 1u); // the dialog edits the live filter
        if (byCloseButton) {
            QWidget* close = dialog->findChild<QWidget*>("dialogClose");
            QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        } else {
            dialog->cancel();
        }
        // Either way of closing must finish the task at once, with false as its answer.
        ASSERT_TRUE(edit.isReady());
        EXPECT_FALSE(testsupport::waitFor(edit));
        EXPECT_TRUE(live.selectEshopBoxItems.empty());
        EXPECT_TRUE(live.textEshopTypeController.isEmpty());
        ASSERT_EQ(live.selectPlatformBoxItems.size(), 1u);
        EXPECT_EQ(live.textPlatformTypeController, "淘宝");
        EXPECT_TRUE(live.textBillNumberController.isEmpty());
    }
}
