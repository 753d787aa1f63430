/*
 * Drives the select dialogs, the remark dialog and the search field with synthetic clicks and
 * keys, and checks what their tasks or callbacks hand back. A dialog test opens one on a
 * SelectHost's window, fetches it with top(), taps children found by object name, and asserts
 * isReady() before it waits on the task, so a dialog that does not finish fails an assertion
 * instead of stalling the wait. The multi select tests load wrappers from a Shops, either at once
 * through answerAt or held back by a Gate.
 */
#include "TestSupport.h"
#include "kit/fields/ZeltoSearch.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/SelectDialogs.h"
#include "model/base/SelectWrapperBean.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>

using namespace kit;

namespace {

struct SelectHost {
    MainWindow window;
    SelectHost()
    {
        window.navigator()->push(new QLabel("home"));
        window.resize(1920, 1080);
        window.show();
    }
    // Pending events run first so that a dialog just opened is settled. The last match is taken
    // because an earlier dialog of the same type may still be a child of the window when a test
    // opens a second one.
    template <typename D>
    D* top()
    {
        QApplication::processEvents();
        const auto all = window.findChildren<D*>();
        return all.isEmpty() ? nullptr : all.last();
    }
};

struct Shop {
    QString name;
};
using ShopWrapper = model::SelectWrapperBean<Shop>;

// The shops and their wrappers; `locked` marks those the user may not change.
struct Shops {
    std::vector<Shop> items;
    std::vector<ShopWrapper> wrappers;
    Shops(int count, std::vector<int> locked = {})
    {
        items.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i)
            items.push_back({QString("门店%1").arg(i + 1)});
        // The wrappers are given addresses of elements, so they are built in a second loop, once
        // items has its final size; growing items later could invalidate those addresses. The
        // second argument is true for an index not in locked: with locked {1}, index 1 gets false
        // and the others true.
        for (int i = 0; i < count; ++i)
            wrappers.emplace_back(&items[std::size_t(i)], std::find(locked.begin(), locked.end(), i) == locked.end(), false);
    }
};

// Has no suspension point, and a QCoro task starts running when called, so the answer is ready as
// soon as the loader returns.
QCoro::Task<std::vector<ShopWrapper>> answerAt(std::vector<ShopWrapper> wrappers) { co_return wrappers; }

// Answers only once `gate` emits.
class Gate : public QObject {
    Q_OBJECT
signals:
    void open();
};

// The wrappers come by value so that the suspended coroutine owns its copy. The gate is a plain
// pointer and must outlive the wait.
QCoro::Task<std::vector<ShopWrapper>> answerWhenOpen(Gate* gate, std::vector<ShopWrapper> wrappers)
{
    co_await qCoro(gate, &Gate::open);
    co_return wrappers;
}

QString nameOf(const Shop& s) { return s.name; }

void tapWidget(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

// Gives null when the row is not listed, which lets a test check for an empty list as well as
// reach an icon.
QWidget* checkOf(MultiSelectDialog* dialog, int index)
{
    auto* item = dialog->findChild<QWidget*>(QString("selectItem%1").arg(index));
    return item ? item->findChild<QWidget*>("check") : nullptr;
}

// No answer and an empty answer both come out as an empty list; a test that must tell them apart
// checks has_value() itself.
std::vector<QString> shopNames(const std::optional<std::vector<Shop>>& shops)
{
    std::vector<QString> out;
    for (const Shop& s : shops.value_or(std::vector<Shop>{}))
        out.push_back(s.name);
    return out;
}

} // namespace

// Row names count from zero, so selectRow1 is the second printer. The close button ends the first
// task with no value, which differs from an empty string.
TEST(SelectDialogTest, SingleSelectGivesTheTappedItemOrNone)
{
    SelectHost host;
    const std::vector<QString> printers{"前台打印机", "厨房打印机", "标签打印机"};
    auto closed = selectOne(&host.window, "请选择打印机", printers, [](const QString& s) { return s; });
    auto* dialog = host.top<SingleSelectDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("dialogTitle")->text(), "请选择打印机");
    tapWidget(dialog->findChild<QWidget*>("dialogClose"));
    ASSERT_TRUE(closed.isReady());
    EXPECT_FALSE(testsupport::waitFor(closed).has_value());

    auto chosen = selectOne(&host.window, "请选择打印机", printers, [](const QString& s) { return s; });
    dialog = host.top<SingleSelectDialog>();
    ASSERT_NE(dialog, nullptr);
    tapWidget(dialog->findChild<QWidget*>("selectRow1"));
    ASSERT_TRUE(chosen.isReady());
    EXPECT_EQ(testsupport::waitFor(chosen), std::optional<QString>("厨房打印机"));
}

// The gate stays shut until the dialog has been confirmed, so both taps meet a dialog with nothing
// loaded. Confirming then gives no value rather than an empty list.
TEST(SelectDialogTest, MultiSelectBeforeTheLoaderAnswers)
{
    SelectHost host;
    Gate gate;
    Shops shops(3);
    auto result = selectMany<ShopWrapper>(&host.window, "消费范围",
                                          [&] { return answerWhenOpen(&gate, shops.wrappers); }, nameOf);
    auto* dialog = host.top<MultiSelectDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->loaded());
    EXPECT_EQ(checkOf(dialog, 0), nullptr) << "nothing listed yet";
    tapWidget(dialog->findChild<QPushButton*>("selectAll"));
    tapWidget(dialog->findChild<QPushButton*>("confirm"));
    ASSERT_TRUE(result.isReady());
    EXPECT_FALSE(testsupport::waitFor(result).has_value());
    emit gate.open(); // a late answer finds no dialog
    QApplication::processEvents();
}

// Taps count from zero and shop names from one: taps {2, 0} tick 门店3 and then 门店1, yet the answer
// lists 门店1 first. In {1, 3, 1} the second tap on index 1 clears it, which leaves index 3, 门店4.
TEST(SelectDialogTest, MultiSelectTicksReturnInListOrder)
{
    struct Case {
        const char* name;
        std::vector<int> locked;
        std::vector<int> taps; // check icons tapped, in order
        bool selectAll;
        std::vector<QString> want;
    } cases[] = {
        {"third then first", {}, {2, 0}, false, {"门店1", "门店3"}},
        {"a tick twice is undone", {}, {1, 3, 1}, false, {"门店4"}},
        {"a locked item ignores its tap", {1}, {1}, false, {}},
        {"全选 takes locked items too", {1}, {}, true, {"门店1", "门店2", "门店3", "门店4", "门店5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case keeps top() from finding a dialog of the case before.
        SelectHost host;
        Shops shops(5, c.locked);
        auto result = selectMany<ShopWrapper>(&host.window, "标签", [&] { return answerAt(shops.wrappers); }, nameOf);
        auto* dialog = host.top<MultiSelectDialog>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->loaded());
        for (int index : c.taps) {
            // Looked up again for each tap, so the test does not rely on a row widget surviving
            // the events processed after the previous one.
            QWidget* check = checkOf(dialog, index);
            ASSERT_NE(check, nullptr);
            tapWidget(check);
            QApplication::processEvents();
        }
        if (c.selectAll)
            tapWidget(dialog->findChild<QPushButton*>("selectAll"));
        QApplication::processEvents();
        // What is drawn follows the state.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(checkOf(dialog, i)->property("selected").toBool(), dialog->entries()[std::size_t(i)].isSelect);
        tapWidget(dialog->findChild<QPushButton*>("confirm"));
        ASSERT_TRUE(result.isReady());
        EXPECT_EQ(shopNames(testsupport::waitFor(result)), c.want);
    }
}

TEST(SelectDialogTest, MultiSelectCancelGivesNone)
{
    SelectHost host;
    Shops shops(2);
    // Must be set before the dialog opens, because the loader copies the wrappers when it is
    // called.
    shops.wrappers[0].isSelect = true;
    auto result = selectMany<ShopWrapper>(&host.window, "权益卡", [&] { return answerAt(shops.wrappers); }, nameOf);
    auto* dialog = host.top<MultiSelectDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(checkOf(dialog, 0)->property("selected").toBool()) << "a preselected item shows ticked";
    // Cancelling gives no value even though an item is ticked.
    tapWidget(dialog->findChild<QPushButton*>("cancel"));
    ASSERT_TRUE(result.isReady());
    EXPECT_FALSE(testsupport::waitFor(result).has_value());
}

TEST(SelectDialogTest, RemarkKeepsTwoHundredCharactersAndIsReturnedOnClose)
{
    SelectHost host;
    auto result = MemoInputDialog::ask(&host.window, "老顾客");
    auto* dialog = host.top<MemoInputDialog>();
    ASSERT_NE(dialog, nullptr);
    QPlainTextEdit* editor = dialog->editor();
    // With the old text selected, the insert replaces 老顾客 instead of adding to it, so the 200
    // characters that remain are all from the 250 inserted.
    editor->selectAll();
    editor->insertPlainText(QString(250, QChar(u'备')));
    EXPECT_EQ(editor->toPlainText(), QString(200, QChar(u'备')));
    QTest::keyClicks(editor, "x");
    EXPECT_EQ(editor->toPlainText().size(), 200) << "a full remark takes no more";
    tapWidget(dialog->findChild<QWidget*>("dialogClose"));
    ASSERT_TRUE(result.isReady());
    EXPECT_EQ(testsupport::waitFor(result), QString(200, QChar(u'备')));

    auto back = MemoInputDialog::ask(&host.window, "少冰");
    dialog = host.top<MemoInputDialog>();
    ASSERT_NE(dialog, nullptr);
    // Escape ends the dialog like the close button does: the task gives the text, here still the
    // initial one, and not an empty result.
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(back.isReady());
    EXPECT_EQ(testsupport::waitFor(back), "少冰");
}

TEST(SelectDialogTest, SearchReportsEveryCharacterAndTheSubmit)
{
    std::vector<QString> heard;
    ZeltoSearchOptions o;
    o.hintText = "名称/编号";
    o.value = "可";
    o.onChanged = [&](const QString& t) { heard.push_back(t); };
    ZeltoSearch search(o);
    search.show();
    EXPECT_EQ(search.value(), "可");
    EXPECT_EQ(search.field()->text(), "可");
    search.field()->setFocus();
    // Puts the cursor behind the initial 可 without selecting it, so the typed keys are appended.
    search.field()->end(false);
    QTest::keyClicks(search.field(), "7a");
    QTest::keyClick(search.field(), Qt::Key_Return);
    // The two keys report 可7 and 可7a; Return then reports the unchanged text once more, hence the
    // repeated last entry.
    EXPECT_EQ(heard, (std::vector<QString>{"可7", "可7a", "可7a"}));
}

#include "SelectDialogTest.moc"
