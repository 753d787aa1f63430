/*
 * Checks the employee picker against a store saved in the settings: which employees a typed filter
 * leaves, what their rows show, and how the picker reports a choice from inside a dialog. SetUp
 * saves the store before a test builds a selector, because the selector's list comes from there.
 * The filter tests use a bare selector, while the tap test puts it in a ZeltoDialog and reads the
 * dialog's result.
 */
#include "TestSupport.h"

#include "kit/dialogs/ZeltoDialog.h"
#include "kit/fields/ZeltoSearch.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/EtypeSelector.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using namespace kit;

namespace {

// Both parts are optional, so a test can tell an employee without a name or code from one whose
// text is empty.
settings::StoreEtype storeEtype(std::optional<QString> name, std::optional<QString> code)
{
    settings::StoreEtype e;
    e.etypeName = std::move(name);
    e.usercode = std::move(code);
    return e;
}

// A saved store whose employees are, in stored order: 张三 (ZS01), 李四
// (LS02), 王张 (Tom03), one without a name (NN04) and Tom without a code.
class EtypeSelectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings::SpCustomUtil::open();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.etypeList = {storeEtype("张三", "ZS01"), storeEtype("李四", "LS02"), storeEtype("王张", "Tom03"),
                           storeEtype(std::nullopt, "NN04"), storeEtype("Tom", std::nullopt)};
        // Saving is asynchronous; waiting here ensures that a selector built by the test finds the
        // store.
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveStoreInfo(store)));
    }
    void TearDown() override { settings::SpCustomUtil::close(); }

    // Names an employee by user code, or by name when there is no code, so the fifth one appears
    // as Tom in the expected lists.
    static std::vector<QString> codes(const EtypeSelector& s)
    {
        std::vector<QString> out;
        for (const auto& e : s.shown())
            out.push_back(e.usercode.value_or(e.etypeName.value_or(QString())));
        return out;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it exists while the
    // settings are opened and closed.
    testsupport::TempDataHome home_;
};

} // namespace

// An employee stays when the filter occurs anywhere in the name or the code, with case respected.
// For example, "To" keeps 王张 through the code Tom03 and Tom through the name, while "tom" keeps
// nobody.
TEST_F(EtypeSelectorTest, FilterByNameElseUserCode)
{
    struct Case {
        const char* name;
        QString filter;
        std::vector<QString> want;
    } cases[] = {
        {"empty shows all in stored order", "", {"ZS01", "LS02", "Tom03", "NN04", "Tom"}},
        {"blanks show all", "   ", {"ZS01", "LS02", "Tom03", "NN04", "Tom"}},
        {"the word null shows all", "null", {"ZS01", "LS02", "Tom03", "NN04", "Tom"}},
        {"name match", "张", {"ZS01", "Tom03"}},
        {"code of one, name of another", "To", {"Tom03", "Tom"}},
        {"code only", "02", {"LS02"}},
        {"case-sensitive", "tom", {}},
        {"nameless found by code", "NN", {"NN04"}},
        {"code and name alike", "S", {"ZS01", "LS02"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EtypeSelector selector(nullptr);
        selector.show();
        // Sent one character at a time as event text, because characters such as 张 have no key
        // code of their own.
        for (QChar ch : c.filter)
            QTest::sendKeyEvent(QTest::Click, selector.search()->field(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        EXPECT_EQ(selector.filter(), c.filter);
        EXPECT_EQ(codes(selector), c.want);
        // One drawn row per employee shown.
        EXPECT_EQ(selector.findChildren<QWidget*>(QRegularExpression("^etypeRow")).size(), qsizetype(c.want.size()));
    }
}

TEST_F(EtypeSelectorTest, NamelessRowShowsAnEmptyName)
{
    EtypeSelector selector(nullptr);
    selector.show();
    // Rows are numbered from 0 in stored order, so row 3 is the fourth employee, the one without a
    // name.
    auto* row = selector.findChild<QWidget*>("etypeRow3");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->findChild<QLabel*>("etypeName")->text(), "");
    EXPECT_EQ(row->findChild<QLabel*>("etypeCode")->text(), "NN04");
}

TEST_F(EtypeSelectorTest, RowTapHandsTheEmployeeAndCloseGivesNone)
{
    MainWindow window;
    Navigator::setGlobal(window.navigator());
    auto* page = new QLabel("结算");
    window.navigator()->push(page);
    window.resize(1920, 1080);
    window.show();

    std::vector<QString> chosen;
    ZeltoDialog dialog(page);
    // The callback itself closes the dialog, and the 1 it passes becomes the dialog's result.
    dialog.child = new EtypeSelector([&](const QWidget* context, const settings::StoreEtype& e) {
        chosen.push_back(e.usercode.value_or(QString()));
        ZeltoDialog::closeDialogOf(const_cast<QWidget*>(context), 1);
    });
    auto picked = dialog.show();
    QApplication::processEvents();
    auto* selector = window.findChild<EtypeSelector*>();
    ASSERT_NE(selector, nullptr);
    auto* row = selector->findChild<QWidget*>("etypeRow1");
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    QApplication::processEvents();
    EXPECT_EQ(chosen, (std::vector<QString>{"LS02"}));
    // Checked before waiting, so a tap that failed to close the dialog fails here instead of
    // stalling the wait.
    ASSERT_TRUE(picked.isReady());
    EXPECT_EQ(testsupport::waitFor(picked), QVariant(1));

    ZeltoDialog again(page);
    // Would add a "?" if it ran; the list still holding one entry at the end shows that closing
    // picks nobody.
    again.child = new EtypeSelector([&](const QWidget*, const settings::StoreEtype&) { chosen.push_back("?"); });
    auto closed = again.show();
    QApplication::processEvents();
    const auto selectors = window.findChildren<EtypeSelector*>();
    ASSERT_FALSE(selectors.isEmpty());
    // The first dialog's selector may still be in the tree, so the newest one is taken.
    auto* close = selectors.last()->findChild<QWidget*>("etypeClose");
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    QApplication::processEvents();
    ASSERT_TRUE(closed.isReady());
    EXPECT_FALSE(testsupport::waitFor(closed).isValid());
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_EQ(window.navigator()->depth(), 1);
    // The window is local to this test, so the global pointer must not outlive its navigator.
    Navigator::setGlobal(nullptr);
}
