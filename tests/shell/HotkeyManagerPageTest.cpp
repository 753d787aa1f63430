/*
 * Tests hotkey recording at three levels: the editor's rules alone, the settings page driven by
 * mouse and keys over a shown window, and the home that registers the hotkeys. Editor cases feed a
 * combination to record() and compare the verdict, the clashing action and the resulting map. The
 * page fixture stores its settings before opening the page, then selects a box, presses a key and
 * answers the question a clash opens. Edits stay in the page until it is confirmed, so boxes and
 * stored settings are read separately. Hotkey registration and the global navigator are shared
 * between tests and are reset around them.
 */
#include "StoreFixture.h"

#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "settings/SpTool.h"
#include "HomeBody.h"
#include "shell/home/HomeFrame.h"
#include "shell/hotkeys/HotkeyEditor.h"
#include "shell/hotkeys/HotkeyKeyBox.h"
#include "shell/hotkeys/HotkeyManagerPage.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QCoro/QCoroTask>

using settings::HotKey;
using settings::HotkeyType;
using shell::HotkeyEditor;

namespace {

HotKey hk(const char* key, QStringList modifiers) { return HotKey::make(QString::fromLatin1(key), modifiers); }

void settleEvents()
{
    // Handling one event can post another, so the queue is run repeatedly. Ten passes are a fixed
    // bound; no condition is waited for.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(HotkeyEditor, AdmitsOnlyValidCombinationsAndFindsClashes)
{
    const HotKey altS = hk("keyS", {"alt"});
    const HotKey altDigit1 = hk("digit1", {"alt"});
    // The last two fields go together: other names the action that already holds the key, and
    // stays empty for Invalid and Set.
    struct Case {
        const char* what;
        HotkeyType type;
        HotKey recorded;
        HotkeyEditor::Verdict verdict;
        std::optional<HotkeyType> other;
    } cases[] = {
        {"Shift+A", HotkeyType::saveDraft, hk("keyA", {"shift"}), HotkeyEditor::Verdict::Invalid, {}},
        {"Alt+Control+A", HotkeyType::saveDraft, hk("keyA", {"alt", "control"}), HotkeyEditor::Verdict::Invalid, {}},
        {"Alt+F1", HotkeyType::saveDraft, hk("f1", {"alt"}), HotkeyEditor::Verdict::Invalid, {}},
        {"another modifier", HotkeyType::saveDraft, hk("keyS", {"control"}), HotkeyEditor::Verdict::Set, {}},
        {"keypad twin", HotkeyType::saveDraft, hk("numpad1", {"alt"}), HotkeyEditor::Verdict::Clash, HotkeyType::orderMemo},
        {"same key", HotkeyType::getDraft, hk("keyS", {"alt"}), HotkeyEditor::Verdict::Clash, HotkeyType::selectGoods},
        {"same identifier", HotkeyType::getDraft, [&] { HotKey k = hk("keyQ", {"control"}); k.identifier = altS.identifier; return k; }(),
         HotkeyEditor::Verdict::Clash, HotkeyType::selectGoods},
        {"its own combination", HotkeyType::selectGoods, altS, HotkeyEditor::Verdict::Set, {}},
    };
    // A new editor per case keeps a combination set by one case from clashing in the next.
    // saveDraft starts empty, while orderMemo holds Alt+1, so Alt with numpad1 clashes although
    // its key code differs from digit1.
    for (const auto& c : cases) {
        HotkeyEditor editor({{HotkeyType::selectGoods, altS}, {HotkeyType::saveDraft, std::nullopt}, {HotkeyType::orderMemo, altDigit1}});
        // A copy, because record() may change the editor's own map.
        const auto before = editor.map();
        const auto r = editor.record(c.type, c.recorded);
        EXPECT_EQ(r.verdict, c.verdict) << c.what;
        EXPECT_EQ(r.other, c.other) << c.what;
        // A refused recording must leave the action as it was, so its label is compared with that
        // of an editor rebuilt from the earlier map. getDraft has no entry in that map, hence
        // keyLabel() here and not at().
        if (c.verdict == HotkeyEditor::Verdict::Set)
            EXPECT_EQ(editor.map().at(c.type)->keyCode, c.recorded.keyCode) << c.what;
        else
            EXPECT_EQ(editor.keyLabel(c.type), HotkeyEditor(before).keyLabel(c.type)) << c.what;
    }
}

TEST(HotkeyEditor, ClashTextNamesTheKeyAndTheOtherAction)
{
    EXPECT_EQ(HotkeyEditor::clashText(hk("numpad1", {"alt"}), HotkeyType::orderMemo),
              QStringLiteral("快捷键[Alt+1]已被[备注]占用,覆盖将清空[备注]的快捷键,取消将取消本次设置"));
}

namespace {

// The page open over a shown window, with the default hotkeys stored and
// Alt+1 given to 备注.
class HotkeyPage : public StoreTest {
protected:
    kit::MainWindow window;
    // The bottom page. Depth is 1 with it alone, 2 with the hotkey page open and 3 with the clash
    // question above that; question() and TearDown() count on these numbers.
    QWidget* home = new QWidget;
    QCoro::Task<void> opened;
    // Turns true once the awaited showHotkeyManagerPage() has finished, and goes back to false in
    // openPage().
    bool closed = false;

    void SetUp() override
    {
        StoreTest::SetUp();
        kit::HotkeyManager::resetForTests();
        kit::ZeltoScreenUtil::resetForTests();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        kit::Navigator::setGlobal(window.navigator());
        window.navigator()->push(home);
        window.resize(1920, 1080);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        // Saving is awaited before the page opens, so the page finds these settings. Just
        // orderMemo is assigned here; the Alt+S of selectGoods and Alt+G of saveDraft that the
        // tests expect come from the defaults of SettingDto.
        settings::SettingDto s;
        s.hotkeyMap[HotkeyType::orderMemo] = hk("digit1", {"alt"});
        testsupport::waitFor(settings::SpTool::saveSetting(s));
        openPage();
        ASSERT_NE(page(), nullptr);
    }
    void openPage()
    {
        closed = false;
        // The fixture is passed as a parameter because a coroutine copies its parameters into its
        // frame. A captured pointer would live in the temporary lambda, which is gone by the time
        // the coroutine resumes.
        opened = [](HotkeyPage* self) -> QCoro::Task<void> {
            co_await shell::showHotkeyManagerPage(self->home);
            self->closed = true;
        }(this);
        settleEvents();
    }
    void TearDown() override
    {
        // Closes whatever lies above home, and also stops when pop() refuses, so a page that will
        // not go cannot hang the test.
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        settleEvents();
        kit::HotkeyManager::resetForTests();
        // The navigator belongs to the window, a member destroyed after TearDown(), so the global
        // pointer is cleared first.
        kit::Navigator::setGlobal(nullptr);
        StoreTest::TearDown();
    }
    // The open page (a closed one may linger until its deferred deletion).
    shell::HotkeyManagerPage* page() const { return qobject_cast<shell::HotkeyManagerPage*>(window.navigator()->top()); }
    // Needs the hotkey page on top: while the clash question is open page() is null, so answer the
    // question before reading a box.
    shell::HotkeyKeyBox* box(HotkeyType t) const { return page()->keyBox(t); }
    void tap(QWidget* w)
    {
        // A fatal assertion in a helper returns from that helper alone; the calling test runs on.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        settleEvents();
    }
    void record(HotkeyType t, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        // A tap toggles the selection, so the box must be unselected on entry. The tests that
        // record repeatedly rely on each recording ending with the box deselected.
        tap(box(t));
        ASSERT_TRUE(box(t)->isSelected());
        QTest::keyClick(box(t), key, modifiers);
        settleEvents();
    }
    // The clash question, while it is open over the page.
    kit::CustomDialog* question() const
    {
        return window.navigator()->depth() == 3 ? window.navigator()->top()->findChild<kit::CustomDialog*>() : nullptr;
    }
    // Index 0 overrides and index 1 cancels. The question must be open, as its pointer is used
    // unchecked.
    QAbstractButton* answer(int i) const
    {
        return question()->findChild<QAbstractButton*>(QStringLiteral("action%1").arg(i));
    }
    // Collects every toast view still under the window, including those of earlier steps.
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }
    // Reads the saved settings through a temporary editor, independent of what the open page
    // shows.
    static QString storedLabel(HotkeyType t)
    {
        return HotkeyEditor(settings::SpTool::getSetting().hotkeyMap).keyLabel(t);
    }
};

} // namespace

TEST_F(HotkeyPage, ShowsTheElevenActionsWithTheirKeys)
{
    EXPECT_EQ(box(HotkeyType::selectGoods)->label(), QStringLiteral("Alt+S"));
    EXPECT_EQ(box(HotkeyType::orderMemo)->label(), QStringLiteral("Alt+1"));
    // Walks the list of types itself, so a type added there without a box on the page fails here.
    for (auto t : settings::kHotkeyTypes)
        EXPECT_NE(box(t), nullptr);
    // A second tap on the selected box deselects it.
    tap(box(HotkeyType::getDraft));
    tap(box(HotkeyType::getDraft));
    EXPECT_FALSE(box(HotkeyType::getDraft)->isSelected());
}

TEST_F(HotkeyPage, AnInvalidCombinationIsRefusedWithAToast)
{
    const std::pair<Qt::Key, Qt::KeyboardModifiers> presses[] = {
        {Qt::Key_A, Qt::ShiftModifier}, {Qt::Key_A, Qt::AltModifier | Qt::ControlModifier}, {Qt::Key_F1, Qt::AltModifier}};
    for (const auto& [key, modifiers] : presses) {
        // Toasts of the previous press would still be counted, and the check below expects exactly
        // one. findChildren() returns its own list, so deleting views does not disturb the loop.
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            delete t;
        record(HotkeyType::saveDraft, key, modifiers);
        EXPECT_EQ(toasts(), QStringList{QStringLiteral("录入的快捷键不合法")}) << key;
        EXPECT_EQ(box(HotkeyType::saveDraft)->label(), QStringLiteral("Alt+G")) << key;
        EXPECT_FALSE(box(HotkeyType::saveDraft)->isSelected()) << key;
    }
}

TEST_F(HotkeyPage, AClashAsksAndOverrideMovesTheKey)
{
    // The keypad modifier makes this the keypad's 1, which must still clash with the Alt+1 stored
    // for the main row.
    record(HotkeyType::saveDraft, Qt::Key_1, Qt::AltModifier | Qt::KeypadModifier);
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->titleLabel()->property("plainText").toString(), QStringLiteral("快捷键冲突"));
    EXPECT_EQ(question()->descLabel()->property("plainText").toString(),
              QStringLiteral("快捷键[Alt+1]已被[备注]占用,覆盖将清空[备注]的快捷键,取消将取消本次设置"));
    EXPECT_EQ(answer(0)->text().trimmed(), QStringLiteral("覆盖"));
    tap(answer(0));
    EXPECT_EQ(box(HotkeyType::saveDraft)->label(), QStringLiteral("Alt+1"));
    EXPECT_EQ(box(HotkeyType::orderMemo)->label(), QString());
    EXPECT_FALSE(box(HotkeyType::saveDraft)->isSelected());
    // Nothing is stored before "确定".
    EXPECT_EQ(storedLabel(HotkeyType::orderMemo), QStringLiteral("Alt+1"));
}

TEST_F(HotkeyPage, CancellingOrDismissingTheClashKeepsBoth)
{
    // The first round taps the cancel button, the second presses Escape. The second can start from
    // the same state because the first must change neither key.
    for (int viaBackKey = 0; viaBackKey < 2; ++viaBackKey) {
        record(HotkeyType::saveDraft, Qt::Key_1, Qt::AltModifier);
        ASSERT_NE(question(), nullptr);
        if (viaBackKey)
            QTest::keyClick(question(), Qt::Key_Escape);
        else
            tap(answer(1));
        settleEvents();
        EXPECT_EQ(question(), nullptr);
        EXPECT_EQ(box(HotkeyType::saveDraft)->label(), QStringLiteral("Alt+G")) << viaBackKey;
        EXPECT_EQ(box(HotkeyType::orderMemo)->label(), QStringLiteral("Alt+1")) << viaBackKey;
    }
}

TEST_F(HotkeyPage, ConfirmStoresAndRegistersCancelDropsTheChanges)
{
    std::vector<HotkeyType> runs;
    kit::HotkeyManager::registerAllHotkey();
    kit::HotkeyManager::registerCallback(HotkeyType::saveDraft, [&](HotkeyType t) { runs.push_back(t); });

    record(HotkeyType::saveDraft, Qt::Key_S, Qt::ControlModifier);
    tap(page()->cancelButton());
    ASSERT_TRUE(closed);
    EXPECT_EQ(storedLabel(HotkeyType::saveDraft), QStringLiteral("Alt+G"));

    // The cancelled page is gone, so the change is recorded afresh on a new one, which starts from
    // the stored Alt+G.
    openPage();
    record(HotkeyType::saveDraft, Qt::Key_S, Qt::ControlModifier);
    tap(page()->confirmButton());
    EXPECT_TRUE(closed);
    EXPECT_EQ(storedLabel(HotkeyType::saveDraft), QStringLiteral("Ctrl+S"));
    // The new combination works at once, the old one no more.
    QTest::keyClick(home, Qt::Key_G, Qt::AltModifier);
    QTest::keyClick(home, Qt::Key_S, Qt::ControlModifier);
    // One entry proves both halves: Alt+G added nothing and Ctrl+S ran the callback once, although
    // the callback was registered before the combination changed.
    EXPECT_EQ(runs, std::vector{HotkeyType::saveDraft});
}

TEST_F(StoreTest, HomeOwnsTheHotkeysAndOffersTheirSettingsOnlyWhenGranted)
{
    const ScopedSaleBody noSaleScreen;
    kit::HotkeyManager::resetForTests();
    {
        shell::HomeFrame home;
        EXPECT_EQ(shell::HomeMenuDrawer({}).entryCell(QStringLiteral("快捷键设置")), nullptr); // nothing granted
        EXPECT_EQ(kit::HotkeyManager::registeredCount(), 11);
    }
    EXPECT_EQ(kit::HotkeyManager::registeredCount(), 0);
    {
        // A home that goes after its successor came leaves the hotkeys to it.
        auto* earlier = new shell::HomeFrame;
        shell::HomeFrame later;
        // The count must stay at 11 here: if the older home cleared the hotkeys unconditionally on
        // destruction, it would take away those its successor now holds.
        delete earlier;
        EXPECT_EQ(kit::HotkeyManager::registeredCount(), 11);
    }
    EXPECT_EQ(kit::HotkeyManager::registeredCount(), 0);

    // The permission is saved before the drawer is built, in contrast to the ungranted drawer
    // above, which has no such entry.
    testsupport::waitFor(settings::SpTool::savePermission(core::Json::parse(R"({"shopsalehotkeyedit":true})")));
    shell::HomeFrame home;
    shell::HomeMenuDrawer drawer({});
    ASSERT_NE(drawer.entryCell(QStringLiteral("快捷键设置")), nullptr);
    EXPECT_EQ(drawer.entryCell(QStringLiteral("快捷键设置"))->accessibleName(), QStringLiteral("快捷键设置"));
    kit::HotkeyManager::resetForTests();
}
