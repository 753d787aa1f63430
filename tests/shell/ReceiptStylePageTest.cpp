/*
 * Drives the receipt style editor by mouse clicks in a real window and reads the result back from
 * the rows, the preview, the toasts and the stored template. The fixture logs in a user, chooses a
 * store, pushes a home screen and opens the editor over it, so the navigator holds two pages and a
 * question becomes the third. Each click is followed by a run of the event loop, so that queued
 * work is done before anything is read. Rows are looked up by key again after a click, since a
 * change brings new cards.
 */
#include "StoreFixture.h"

#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/icons/IconFont.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/widgets/ZeltoButton.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"
#include "HomeBody.h"
#include "shell/home/HomeFrame.h"
#include "shell/receipt/ReceiptPreview.h"
#include "shell/receipt/ReceiptStylePage.h"
#include "shell/settings/SystemConfigPage.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <memory>

using shell::ReceiptStylePage;

namespace {

void settle()
{
    // Handling one event may queue another, hence several rounds. This does not wait for time to
    // pass, so a test that needs a finished write has to wait for its result.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// The editor opened from a home screen of profile 100 at store 55.
class ReceiptStylePageTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        settings::LoginUserModel u;
        u.profileId = "100";
        u.employeeId = "7";
        u.user = QStringLiteral("王五");
        // Profile and store must be set before the editor opens, as they form the key of its
        // template, 100_55_print_config.
        testsupport::waitFor(settings::SpTool::saveLoginUser(u));
        settings::StoreInfo s;
        s.otypeId = QStringLiteral("55");
        settings::SpTool::saveStoreInfo(s);
        window = std::make_unique<kit::MainWindow>();
        window->resize(1920, 1080);
        kit::Navigator::setGlobal(window->navigator());
        home = new QWidget;
        window->navigator()->push(home);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        shell::openReceiptStyleEditor(home);
        settle();
        // A fatal failure in SetUp keeps the test body from running, so the tests may start with
        // page() unchecked.
        ASSERT_NE(page(), nullptr);
        page()->ensureBuilt();
        settle();
    }
    void TearDown() override
    {
        // The global navigator belongs to this window, so the pointer is cleared once the window
        // is gone. Leftover events then run before the base fixture is torn down.
        window.reset();
        kit::Navigator::setGlobal(nullptr);
        settle();
        StoreTest::TearDown();
    }
    // Null unless the editor is the top page, so it cannot be used while a question or the
    // settings page covers it.
    ReceiptStylePage* page() const { return qobject_cast<ReceiptStylePage*>(window->navigator()->top()); }
    // A missing widget is reported as a failure, but that returns only from this helper and the
    // calling test goes on.
    void tap(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
    }
    // Null when the row is not shown and also when it has no switch; tap() reports either case.
    QWidget* switchOf(const char* key) const
    {
        QWidget* row = page()->fieldRow(key);
        return row ? row->findChild<QWidget*>(QStringLiteral("fieldSwitch")) : nullptr;
    }
    // A fixed row shows bunengbianji, a row that is on xuanzhong and one that is off weixuanzhong.
    std::optional<kit::IconNames> iconOf(const char* key) const
    {
        QWidget* row = page()->fieldRow(key);
        auto* icon = row ? row->findChild<kit::IconFont*>() : nullptr;
        return icon ? icon->name() : std::nullopt;
    }
    QStringList previewTexts() const { return shell::paperTexts(page()->preview()->lines()); }
    // Home and the editor are depth 1 and 2, so a dialog over them makes 3. At another depth this
    // finds no question.
    kit::CustomDialog* question() const
    {
        return window->navigator()->depth() == 3 ? window->navigator()->top()->findChild<kit::CustomDialog*>() : nullptr;
    }
    // Uses question() unchecked, so assert first that one is open. Button 0 cancels and button 1
    // confirms.
    QAbstractButton* answer(int i) const
    {
        return question()->findChild<QAbstractButton*>(QStringLiteral("action%1").arg(i));
    }
    // Lists every toast view still under the window, not just new ones.
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window->findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }

    std::unique_ptr<kit::MainWindow> window;
    QWidget* home = nullptr;
};

} // namespace

TEST_F(ReceiptStylePageTest, OpensOnTheSaleBillWithTheDefaultTicksAndItsPreview)
{
    EXPECT_EQ(page()->rules().title(), QStringLiteral("销售出库单"));
    EXPECT_EQ(iconOf("shopName"), kit::IconNames::bunengbianji);
    EXPECT_EQ(iconOf("bill_date"), kit::IconNames::xuanzhong);
    EXPECT_EQ(iconOf("print_count"), kit::IconNames::xuanzhong);
    EXPECT_EQ(iconOf("cashierName"), kit::IconNames::weixuanzhong);
    // The code choice has no rows while the goods code is off.
    EXPECT_EQ(page()->fieldRow("pTypUserCode"), nullptr);
    const QStringList texts = previewTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("实打/应打:3/2")));
    EXPECT_TRUE(texts.contains(QStringLiteral("单据日期:2021-08-21 18:08:09")));
    EXPECT_FALSE(texts.contains(QStringLiteral("收银员姓名:王五")));
}

TEST_F(ReceiptStylePageTest, ASwitchChangesTheTickAndThePreviewAtOnce)
{
    tap(switchOf("cashierName"));
    EXPECT_EQ(iconOf("cashierName"), kit::IconNames::xuanzhong);
    // The column shows the new cards only.
    int shown = 0;
    // Rows of replaced cards may still be children of the window, so only visible ones are
    // counted.
    for (QWidget* row : window->findChildren<QWidget*>(QStringLiteral("fieldRow_cashierName")))
        shown += row->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(previewTexts().contains(QStringLiteral("收银员姓名:王五")));
    // Goods code with the SKU radio: the code cells of the preview follow.
    tap(switchOf("pTypeCode"));
    QWidget* sku = page()->fieldRow("pTypeSkuCode");
    ASSERT_NE(sku, nullptr);
    tap(sku->findChild<QWidget*>(QStringLiteral("fieldRadio")));
    EXPECT_TRUE(page()->rules().on("pTypeSkuCode"));
    // The code fills 4 of the ten columns that stay blank before the price when the goods code is
    // off.
    EXPECT_TRUE(previewTexts().contains(QStringLiteral("3344      10.0  10.0   1   10.0")));
    // A fixed row does not react.
    tap(page()->fieldRow("shopName"));
    EXPECT_TRUE(page()->rules().on("shopName"));
}

TEST_F(ReceiptStylePageTest, UnsavedChangesAreAskedAboutBeforeTheyAreDropped)
{
    tap(switchOf("memo"));
    tap(page()->kindEntry(1));
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->descLabel()->property("plainText").toString(),
              QStringLiteral("改动内容还未保存，切换会清除改动内容，请确认?"));
    EXPECT_EQ(answer(0)->text().trimmed(), QStringLiteral("取消"));
    // Cancelling keeps both the shown kind and the edit.
    tap(answer(0));
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(page()->rules().selectIndex(), 0);
    EXPECT_TRUE(page()->rules().on("memo"));

    // The kind already shown asks too; "确定" reloads it from storage.
    tap(page()->kindEntry(0));
    ASSERT_NE(question(), nullptr);
    tap(answer(1));
    EXPECT_EQ(page()->rules().selectIndex(), 0);
    EXPECT_FALSE(page()->rules().on("memo"));
    EXPECT_EQ(iconOf("memo"), kit::IconNames::weixuanzhong);

    // Without changes another kind is shown at once.
    tap(page()->kindEntry(4));
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(page()->rules().billType(), QStringLiteral("ChannelBill"));
    EXPECT_EQ(page()->fieldRow("billNumber"), nullptr);
    EXPECT_EQ(previewTexts().front(), QStringLiteral("xxxx旗舰店·全渠道订单"));
}

TEST_F(ReceiptStylePageTest, SaveTellsSuccessOnlyOnceTheTemplateIsWritten)
{
    tap(page()->kindEntry(1));
    tap(switchOf("summary"));
    tap(page()->saveButton());
    // The template reaches the disk from the preference writer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts().isEmpty(); }));
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("保存成功")});
    // The template is one object with a map per kind. The sale was shown first but not saved, so
    // it has no entry.
    const core::Json stored = settings::SpCustomUtil::getObject("100_55_print_config").value_or(core::Json());
    EXPECT_EQ(stored["SaleBackBill"]["summary"], core::Json(true));
    EXPECT_FALSE(stored.contains("SaleBill"));
    EXPECT_EQ(page()->rules().selectIndex(), 1);

    // The first toast would end the next wait at once, so it is deleted by hand.
    for (auto* t : window->findChildren<kit::ZeltoToastView*>())
        delete t;
    // The hook makes the file replacement fail. Exactly one message must follow, and its wording
    // is left open.
    settings::SpCustomUtil::setReplaceHookForTesting([](const QString&) { return false; });
    tap(switchOf("comment"));
    tap(page()->saveButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts().isEmpty(); }));
    EXPECT_FALSE(toasts().contains(QStringLiteral("保存成功")));
    EXPECT_EQ(toasts().size(), 1);
}

TEST_F(ReceiptStylePageTest, ThePaperButtonsChangeOnlyThePreviewWidth)
{
    const QStringList narrow = previewTexts();
    tap(page()->paperButton(true));
    EXPECT_TRUE(page()->preview()->paper80mm());
    // Lines are held unwrapped, so the wider paper does not change their number.
    EXPECT_EQ(previewTexts().size(), narrow.size());
    EXPECT_EQ(previewTexts().front(), narrow.front());
    EXPECT_FALSE(page()->rules().checkUnSaveTips());
    // The till setting still holds 1, the narrow paper, because the button does not write it.
    EXPECT_EQ(settings::SpTool::getSetting().printPaperWidth, 1);
}

TEST_F(ReceiptStylePageTest, TheLinkOpensTheSettingsAndCancelCloses)
{
    tap(page()->configLink());
    EXPECT_NE(qobject_cast<shell::SystemConfigPage*>(window->navigator()->top()), nullptr);
    window->navigator()->pop();
    settle();
    tap(switchOf("memo"));
    // Cancel drops the edit without a question: home is on top right after.
    tap(page()->cancelButton());
    settle();
    EXPECT_EQ(window->navigator()->top(), home);
}

TEST_F(ReceiptStylePageTest, TheMenuEntryIsOfferedOnlyToUsersGrantedTemplateEditing)
{
    const ScopedSaleBody noSaleScreen;
    const QString title = QStringLiteral("打印模版配置");
    // This drawer is built before the permission is saved, the one of the home screen below after
    // it.
    EXPECT_EQ(shell::HomeMenuDrawer({}).entryCell(title), nullptr);
    testsupport::waitFor(settings::SpTool::savePermission(core::Json{{"shopsaleprintmodeledit", true}}));
    auto* homePage = new shell::HomeFrame;
    window->navigator()->push(homePage);
    settle();
    homePage->openDrawer();
    settle();
    ASSERT_NE(homePage->drawer()->entryCell(title), nullptr);
    tap(homePage->drawer()->entryCell(title));
    // page() looks at the top of the navigator, so this is the editor opened from the menu, not
    // the fixture's own underneath.
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->rules().title(), QStringLiteral("销售出库单"));
}
