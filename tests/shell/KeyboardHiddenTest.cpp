/*
 * Tests when a text field may bring up the on-screen keyboard. Requests go through a shared
 * messenger, which either swallows them or passes them to a platform object that here just records
 * them. The decision rests on the focused field's hideKeyboard flag: a tap lifts it for one
 * request, after which it is set again. The other tests cover submitting, the clear icon, the
 * silent notifier and the binding used on Android.
 */
#include "kit/icons/IconFont.h"
#include "kit/theme/PlatformUtil.h"
#include "shell/KeyboardHidden.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using shell::InterceptValueNotifier;
using shell::KeyboardHiddenTextField;
using shell::TextInputBinaryMessenger;

namespace {

// Keeps the method names in order of arrival, so a swallowed request shows up as a missing entry.
struct RecordingPlatform : shell::PlatformTextInput {
    void send(const QString& method) override { sent << method; }
    QStringList sent;
};

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The messenger is a single shared instance holding a pointer to this fixture's member, so
        // TearDown() must detach it before the fixture goes.
        TextInputBinaryMessenger::instance().setPlatform(&platform);
        auto* col = new QVBoxLayout(&window);
        plain = new QLineEdit;
        col->addWidget(plain);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Focus takes effect only in the active window, and the messenger's answer depends on
        // which widget has focus.
        QApplication::setActiveWindow(&window);
    }
    void TearDown() override
    {
        TextInputBinaryMessenger::instance().setPlatform(nullptr);
        // The capture widget may be plain, which is destroyed with the window; the pointer must
        // not reach the next test.
        TextInputBinaryMessenger::instance().setScannerCaptureWidget(nullptr);
    }
    // The window owns the field through its layout, so callers never delete it.
    KeyboardHiddenTextField* addField(KeyboardHiddenTextField::Options options = {})
    {
        auto* f = new KeyboardHiddenTextField(std::move(options));
        window.layout()->addWidget(f);
        f->show();
        QCoreApplication::processEvents();
        return f;
    }
    // Stands in for a keyboard request made by the framework; false means the messenger swallowed
    // it.
    bool show() { return TextInputBinaryMessenger::instance().send(QStringLiteral("TextInput.show")); }

    RecordingPlatform platform;
    QWidget window;
    QLineEdit* plain = nullptr;
};

} // namespace

TEST_F(KeyboardTest, MessengerKeepsTheKeyboardFromHiddenFieldsOnly)
{
    auto* field = addField();
    field->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);
    EXPECT_FALSE(show());
    EXPECT_TRUE(platform.sent.isEmpty());

    // Once allowed (the field's own tap), the keyboard shows one time.
    field->focusNode()->hideKeyboard = false;
    // Letting the request through uses up the permission: the flag is true again and the next
    // request fails.
    EXPECT_TRUE(show());
    EXPECT_TRUE(field->focusNode()->hideKeyboard);
    EXPECT_FALSE(show());

    // Other requests pass.
    EXPECT_TRUE(TextInputBinaryMessenger::instance().send(QStringLiteral("TextInput.hide")));

    // A plain field is none of the messenger's business.
    plain->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(show());

    // The scanner's capture field never shows the keyboard.
    TextInputBinaryMessenger::instance().setScannerCaptureWidget(plain);
    EXPECT_FALSE(show());
    // The three entries are the three calls that returned true: the permitted show, the hide, and
    // the show for the plain field. The refused ones left no trace.
    EXPECT_EQ(platform.sent, (QStringList{"TextInput.show", "TextInput.hide", "TextInput.show"}));
}

TEST_F(KeyboardTest, TapShowsTheKeyboardUnlessTheFieldSaysNo)
{
    auto* field = addField();
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_EQ(platform.sent.count("TextInput.show"), 1);
    EXPECT_TRUE(field->focusNode()->hideKeyboard);

    platform.sent.clear();
    // Refusing the keyboard must not refuse the focus: the tapped field still gets it, but no
    // request is sent.
    auto* quiet = addField({.showKeyboardOnTap = [] { return false; }});
    QTest::mouseClick(quiet, Qt::LeftButton);
    EXPECT_TRUE(platform.sent.isEmpty());
    EXPECT_TRUE(quiet->hasFocus());

    int taps = 0;
    // A tap handler of its own takes the place of the keyboard request, so the tap is counted and
    // nothing is sent.
    auto* custom = addField({.onTap = [&taps] { ++taps; }});
    QTest::mouseClick(custom, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(platform.sent.isEmpty());
}

TEST_F(KeyboardTest, WindowMetricsChangeHidesTheKeyboardAgain)
{
    auto* field = addField();
    field->focusNode()->hideKeyboard = false;
    // The flag was lifted but no request used it, so it is the size change alone that sets it
    // again.
    window.resize(window.width() + 10, window.height() + 10);
    QCoreApplication::processEvents();
    EXPECT_TRUE(field->focusNode()->hideKeyboard);
}

TEST_F(KeyboardTest, SubmitHandsTheTextOverBeforeClearing)
{
    QStringList submitted;
    // With the order reversed the handler would receive an empty string instead of the thirteen
    // digits.
    auto* field = addField({.onSubmitted = [&submitted](const QString& t) { submitted << t; }, .clearOnSubmit = true});
    field->setFocus();
    QTest::keyClicks(field, "6901234567890");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(submitted, QStringList{"6901234567890"});
    EXPECT_EQ(field->text(), QString());
}

TEST_F(KeyboardTest, ClearIconOnlyWithFocusAndText)
{
    auto* field = addField({.showClearButton = true});
    field->setFocus();
    QCoreApplication::processEvents();
    // Focus without text is not enough; the icon appears after typing, goes when focus leaves and
    // returns with it, as the text is kept.
    EXPECT_FALSE(field->clearButtonShown());
    QTest::keyClicks(field, "12");
    EXPECT_TRUE(field->clearButtonShown());
    // The icon is the icon set's "shanchu_2" at 18, not a drawing of the field's own.
    ASSERT_EQ(field->actions().size(), 1);
    // QPixmap has no comparison by content, so both sides are turned into images.
    EXPECT_EQ(field->actions()[0]->icon().pixmap(QSize(18, 18), 2.0).toImage(),
              kit::IconFont::pixmap(kit::IconNames::shanchu_2, 18).toImage());
    plain->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(field->clearButtonShown());
    field->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(field->clearButtonShown());
    // The field keeps its focus here, so it is the emptied text that hides the icon.
    field->onCancel();
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(field->clearButtonShown());

    auto* without = addField();
    without->setFocus();
    QTest::keyClicks(without, "12");
    EXPECT_FALSE(without->clearButtonShown());
}

TEST(InterceptValueNotifier, ValueWithoutNotifyCallsNoListener)
{
    InterceptValueNotifier<int> n(1);
    int calls = 0;
    n.addListener([&calls] { ++calls; });
    n.setValueWithoutNotify(2);
    EXPECT_EQ(n.value(), 2);
    EXPECT_EQ(calls, 0);
    // One call, not two: the silent change to 2 is not delivered late along with this one.
    n.setValue(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(KeyboardTest, FocusGainedOnItsOwnShowsNoKeyboardOffTheWindowsRoad)
{
    // The platform is switched before the binding is initialised, and the binding must be
    // installed before the field takes focus.
    kit::ScopedPlatform android(kit::Platform::Android);
    shell::TextInputBinding::ensureInitialized();
    ASSERT_TRUE(shell::TextInputBinding::installed());
    auto* field = addField();
    field->setFocus(); // a program or a scan, not a tap
    QCoreApplication::processEvents();
    ASSERT_TRUE(field->hasFocus());
    EXPECT_TRUE(platform.sent.isEmpty());
    // A tap shows it once; the next automatic request is swallowed again.
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_EQ(platform.sent.count("TextInput.show"), 1);
    // Focus leaves and returns without a tap. The count staying at 1 shows that the tap's
    // permission did not outlast its own request.
    plain->setFocus();
    field->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(platform.sent.count("TextInput.show"), 1);
}
