// What a scanner's code means where the keyboard is: the lookup from a
// focused widget to the declaration that decides, and a code at a scanner's
// pace into a refusing field and into a code field of a plain window.
#include "kit/hotkeys/ScannedCode.h"

#include "KeysAtPace.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/hotkeys/ScanDetector.h"

#include <QApplication>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using kit::ScannedCode;
using testsupport::KeysAtPace;

namespace {

// Gives the enum a readable form, so a failed comparison prints two words and not two numbers.
const char* wordFor(ScannedCode use)
{
    switch (use) {
    case ScannedCode::typed:
        return "typed";
    case ScannedCode::refused:
        return "refused";
    case ScannedCode::scanned:
        return "scanned";
    }
    // Reached only by a value outside the three enumerators, since each of them returns above.
    return "?";
}

// A window with a screen in it that sends its codes to a scan, a box beside
// it, and a second window whose parent is the screen (a dialog of its own).
struct Scene {
    QWidget window;
    QWidget* screen = nullptr;
    QWidget* box = nullptr;
    // Must stay declared after window. Members are destroyed in reverse order, so the dialog goes
    // first and leaves its parent's child list. The other way round, window would delete screen,
    // and screen would delete this member as its child.
    QWidget dialog;
    QStringList scanned;

    Scene()
    {
        auto* column = new QVBoxLayout(&window);
        screen = new QWidget(&window);
        box = new QWidget(&window);
        column->addWidget(screen);
        column->addWidget(box);
        // Each layout belongs to the widget it is built on and needs no variable; add() later
        // fetches it through layout(), which would be null without this.
        new QVBoxLayout(screen);
        new QVBoxLayout(box);
        // The callback holds this scene's address, so the scene has to stay where it was built.
        kit::sendCodesToScan(screen, [this](const QString& code) { scanned << code; });
        // Qt::Window keeps the dialog a window of its own although the screen is its parent. That
        // makes it the case where the parent chain leads to a scanning screen but the code must
        // not go there.
        dialog.setParent(screen, Qt::Window);
        new QVBoxLayout(&dialog);
    }
    // The target needs a layout already, as screen, box and dialog have. The new widget belongs to
    // that target, so the scene frees it.
    template <class W>
    W* add(QWidget* into)
    {
        auto* w = new W(into);
        into->layout()->addWidget(w);
        return w;
    }
};

} // namespace

// Each case builds one focused widget in a new scene and asks codeUseOf what a code would mean
// there. The expected results set an order: a widget's own declaration wins over its container's,
// and with neither, the kind of field decides. Fields that take typing then refuse codes, while a
// button or a read-only field counts as typed.
TEST(ScannedCodeLookup, TheNearestDeclarationOrTheFieldsKindDecides)
{
    struct Case {
        const char* name;
        // Builds the focused widget in the scene; returns it.
        std::function<QWidget*(Scene&)> make;
        // Compared as a word through wordFor().
        ScannedCode expected;
    };
    const Case cases[] = {
        {"a plain text field declared nowhere", [](Scene& s) { return s.add<QLineEdit>(s.box); }, ScannedCode::refused},
        {"an amount field (validator) declared nowhere",
         [](Scene& s) {
             auto* e = s.add<QLineEdit>(s.box);
             // The field owns its validator, so both go with the scene.
             e->setValidator(new QDoubleValidator(e));
             return e;
         },
         ScannedCode::refused},
        {"a spin box", [](Scene& s) { return s.add<QSpinBox>(s.box); }, ScannedCode::refused},
        {"a text box", [](Scene& s) { return s.add<QPlainTextEdit>(s.box); }, ScannedCode::refused},
        {"a read-only field shows, takes nothing",
         [](Scene& s) {
             auto* e = s.add<QLineEdit>(s.box);
             // The same kind of field without this line is refused, as the first case shows; being
             // read-only is what changes the answer.
             e->setReadOnly(true);
             return e;
         },
         ScannedCode::typed},
        {"a button", [](Scene& s) { return s.add<QPushButton>(s.box); }, ScannedCode::typed},
        {"a code field",
         [](Scene& s) {
             auto* e = s.add<QLineEdit>(s.box);
             kit::declareCodes(e, ScannedCode::typed);
             return e;
         },
         ScannedCode::typed},
        {"a code field declared on its container",
         [](Scene& s) {
             // The field says nothing for itself, so the declaration one level up applies to it.
             kit::declareCodes(s.box, ScannedCode::typed);
             return s.add<QLineEdit>(s.box);
         },
         ScannedCode::typed},
        {"a field in a refusing board, itself a code field",
         [](Scene& s) {
             kit::declareCodes(s.box, ScannedCode::refused);
             auto* e = s.add<QLineEdit>(s.box);
             // Both levels are declared and they disagree: the field's own typed beats the box's
             // refused.
             kit::declareCodes(e, ScannedCode::typed);
             return e;
         },
         ScannedCode::typed},
        {"a button in a refusing board",
         [](Scene& s) {
             // With no declaration a button is typed, so the refused expected here can only come
             // from the box.
             kit::declareCodes(s.box, ScannedCode::refused);
             return s.add<QPushButton>(s.box);
         },
         ScannedCode::refused},
        {"a quantity field on a scanning screen", [](Scene& s) { return s.add<QLineEdit>(s.screen); },
         ScannedCode::scanned},
        {"the screen's own code field",
         [](Scene& s) {
             auto* e = s.add<QLineEdit>(s.screen);
             // Without this line the answer would be scanned, as for the quantity field in the
             // case before.
             kit::declareCodes(e, ScannedCode::typed);
             return e;
         },
         ScannedCode::typed},
        {"a field of a dialog window over the screen", [](Scene& s) { return s.add<QLineEdit>(&s.dialog); },
         ScannedCode::refused},
        {"a field whose declaration was taken back",
         [](Scene& s) {
             auto* e = s.add<QLineEdit>(s.box);
             kit::declareCodes(e, ScannedCode::typed);
             // Taking the declaration back leaves the field as if it had never had one, so the
             // default for a text field, refused, returns.
             kit::undeclareCodes(e);
             return e;
         },
         ScannedCode::refused},
        {"the window with nothing focused, its screen shown", [](Scene& s) { return &s.window; }, ScannedCode::scanned},
        {"the window with nothing focused, its screen hidden",
         [](Scene& s) {
             // A child hidden explicitly stays hidden when its window is shown later, so the
             // screen is still hidden at the lookup.
             s.screen->hide();
             return &s.window;
         },
         ScannedCode::typed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case keeps declarations made on the box from reaching the next
        // case.
        Scene scene;
        QWidget* focused = c.make(scene);
        // Shown before the lookup, because the answer for the bare window depends on whether its
        // screen is visible.
        scene.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.window));
        const kit::CodeUse use = kit::codeUseOf(focused);
        EXPECT_STREQ(wordFor(use.use), wordFor(c.expected));
        // A scanned result has to bring the callback to call. Calling it must land in this scene's
        // list, which proves that it is the one the screen registered.
        if (use.use == ScannedCode::scanned) {
            ASSERT_TRUE(use.onCode);
            use.onCode(QStringLiteral("6900000000028"));
            EXPECT_EQ(scene.scanned, QStringList{QStringLiteral("6900000000028")});
        }
    }
}

namespace {

// A code at a scanner's pace into a field of a plain window, as a keyboard
// sends it: a refusing field keeps what was typed and its Enter submits
// nothing; a code field takes the code and its Enter.
class ScannedCodeKeysTest : public ::testing::Test {
protected:
    QWidget window;
    QLineEdit* amount = nullptr;
    QLineEdit* code = nullptr;
    int amountEnters = 0;
    // One entry for each Enter, holding the field's text at that moment.
    QStringList codeEnters;

    void SetUp() override
    {
        auto* column = new QVBoxLayout(&window);
        amount = new QLineEdit(&window);
        code = new QLineEdit(&window);
        // The lookup gives an undeclared text field the same answer; declaring it here keeps these
        // tests apart from that default.
        kit::declareCodes(amount, ScannedCode::refused);
        kit::declareCodes(code, ScannedCode::typed);
        column->addWidget(amount);
        column->addWidget(code);
        QObject::connect(amount, &QLineEdit::returnPressed, [this] { ++amountEnters; });
        // Reading the text inside the handler checks the order too: an Enter that came before the
        // last digit would record a shortened code.
        QObject::connect(code, &QLineEdit::returnPressed, [this] { codeEnters << code->text(); });
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QApplication::processEvents();
    }
    // The detector is reached by static calls and can still hold keys when a test ends early. They
    // are handed over while the window and its fields still exist.
    void TearDown() override { kit::ScanDetector::handOver(); }
    QStringList toasts() const
    {
        QStringList texts;
        // Searches all levels below the window, so it does not matter which child a toast was put
        // on.
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            texts << t->spec().message;
        return texts;
    }
};

} // namespace

TEST_F(ScannedCodeKeysTest, ARefusingFieldKeepsWhatWasTypedAndACodeFieldTakesTheCode)
{
    KeysAtPace keys(&window);
    amount->setFocus();
    keys.type(QStringLiteral("12"), KeysAtPace::kPersonGapMs, true);
    // Keys can be held back until their pace rules out a code, so the 12 must have arrived before
    // the scan starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return amount->text() == QStringLiteral("12"); }, 2000));

    keys.scan(QStringLiteral("6900000000028"));
    // None of the 13 digits may stay, and the 12 typed before them must not be lost with them.
    EXPECT_EQ(amount->text(), QStringLiteral("12"));
    EXPECT_EQ(amountEnters, 0) << "the code's Enter submitted the field";
    // Looks for the message among all toasts, so others on the window do not disturb the check.
    EXPECT_TRUE(toasts().contains(kit::kCodeRefused)) << toasts().join(u'|').toStdString();

    // The person's keys after it go on as typed, Enter too.
    keys.type(QStringLiteral("3"), KeysAtPace::kPersonGapMs, true);
    keys.enter(KeysAtPace::kPersonGapMs, true);
    // The 3 lands behind the 12, so the refused code left neither text nor a moved cursor behind.
    EXPECT_EQ(amount->text(), QStringLiteral("123"));
    // Exactly one: the person's Enter counts and the scanner's earlier one does not.
    EXPECT_EQ(amountEnters, 1);

    code->setFocus();
    keys.scan(QStringLiteral("6900000000059"));
    // The list has a single entry with the full code, so the field got all digits first and then
    // one Enter.
    EXPECT_EQ(codeEnters, QStringList{QStringLiteral("6900000000059")});
}
