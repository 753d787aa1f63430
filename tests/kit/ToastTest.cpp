#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/AppColorHelper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextLayout>
#include <QTextOption>
#include <QTest>
#include <gtest/gtest.h>

#include "KitMessageCatcher.h"

using namespace kit;

namespace {

struct ToastFixture : ::testing::Test {
    QWidget window;
    void SetUp() override
    {
        ZeltoToast::resetDarkModeForTests();
        WidgetUtil::setDarkModeForTests(std::nullopt);
        window.resize(1000, 800);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        WidgetUtil::setDarkModeForTests(std::nullopt);
        ZeltoToast::resetDarkModeForTests();
    }
    // Waits until `ms` after `clock` started. The toast tests check how a toast
    // changes over time, so they wait fixed times on purpose.
    static void waitUntil(const QElapsedTimer& clock, int ms)
    {
        while (clock.elapsed() < ms)
            QTest::qWait(5);
    }
};

} // namespace

TEST_F(ToastFixture, FadesInHoldsFadesOutAndIsGoneAtTwoSeconds)
{
    // Opacity over time: linear 0 -> 0.7 in 500 ms, 0.7 for a second, back to 0 in 500 ms.
    const auto expected = [](qint64 t) {
        if (t < 500)
            return 0.7 * double(t) / 500;
        if (t < 1500)
            return 0.7;
        return 0.7 * double(2000 - std::min<qint64>(t, 2000)) / 500;
    };
    QElapsedTimer clock;
    clock.start();
    QPointer<ZeltoToastView> toast = ZeltoToast::show(&window, "已保存");
    ASSERT_TRUE(toast);
    EXPECT_LT(toast->opacity(), 0.1);
    for (int at : {250, 800, 1300, 1750}) {
        waitUntil(clock, at);
        ASSERT_TRUE(toast) << at;
        const double seen = toast->opacity();
        const qint64 now = clock.elapsed();
        // Compare with the curve at the moment of reading, allowing the loop's
        // timers to run up to 400 ms late on a busy machine (a sanitized
        // build beside other test programs).
        const double a = expected(now), b = expected(std::max<qint64>(0, now - 400));
        EXPECT_GE(seen, std::min(a, b) - 0.05) << "at " << now << " ms";
        EXPECT_LE(seen, std::max(a, b) + 0.05) << "at " << now << " ms";
    }
    waitUntil(clock, 2400);
    EXPECT_FALSE(toast) << "removed at 2 s";
}

TEST_F(ToastFixture, TwoToastsOneSecondApartOverlapForOneSecond)
{
    QElapsedTimer clock;
    clock.start();
    QPointer<ZeltoToastView> first = ZeltoToast::show(&window, "一");
    waitUntil(clock, 1000);
    QPointer<ZeltoToastView> second = ZeltoToast::show(&window, "二");
    waitUntil(clock, 1500);
    EXPECT_TRUE(first && second);
    EXPECT_EQ(first->cardGeometry().center(), second->cardGeometry().center()) << "same place, one over the other";
    waitUntil(clock, 2150);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    waitUntil(clock, 3150);
    EXPECT_FALSE(second);
}

TEST_F(ToastFixture, AToastRemovedEarlyStartsNoFadeOut)
{
    // The window a toast lies on closes halfway through the fade-in: the toast
    // goes with it, and its hold and fade-out never run on what is gone. A
    // toast on another window lives its own two seconds untouched.
    const kittest::KitMessageCatcher messages;
    auto* other = new QWidget;
    other->resize(400, 300);
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other));
    QElapsedTimer clock;
    clock.start();
    QPointer<ZeltoToastView> gone = ZeltoToast::show(other, "x");
    QPointer<ZeltoToastView> stays = ZeltoToast::show(&window, "y");
    ASSERT_TRUE(gone && stays);
    ASSERT_EQ(gone->window(), other);
    waitUntil(clock, 100);
    delete other;
    EXPECT_FALSE(gone) << "removed with its window";
    // Fixed waits on purpose: past the moment the fade-out would have started.
    waitUntil(clock, 1700);
    EXPECT_TRUE(stays) << "the other toast is left alone";
    waitUntil(clock, 2200);
    EXPECT_FALSE(stays);
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.messages().join('\n').toStdString();
}

TEST_F(ToastFixture, KindsColoursAndPlaces)
{
    QPointer<ZeltoToastView> empty = ZeltoToast::show(&window, "");
    QPointer<ZeltoToastView> success = ZeltoToast::showSuccess(&window, "");
    EXPECT_FALSE(empty->hasIcon());
    EXPECT_TRUE(success->hasIcon());
    EXPECT_EQ(success->cardGeometry().height(), 36 + 30) << "the icon alone, no space for a text";
    EXPECT_EQ(empty->cardColor(), QColor::fromRgba(0xDD000000u));
    EXPECT_EQ(empty->cardColor().alpha(), 0xDD) << "black at 87 %, not opaque";
    EXPECT_EQ(empty->contentColor(), QColor(Qt::white));
    EXPECT_NEAR(empty->cardGeometry().center().y(), 400, 1);

    const QString longMessage = "存在多个扫码支付方式，请使用收银功能在结算界面选择后扫码";
    QPointer<ZeltoToastView> bottom = ZeltoToast::showMsg(&window, longMessage);
    EXPECT_EQ(bottom->spec().message, longMessage);
    EXPECT_EQ(bottom->cardColor(), QColor(Qt::black));
    EXPECT_EQ(bottom->cardGeometry().bottom() + 1, 800 - 160) << "20 % of the height above the bottom";
    EXPECT_LE(bottom->cardGeometry().width(), 1000 - 24);
    QPointer<ZeltoToastView> centre = ZeltoToast::showMsg(&window, "x", ToastGravity::CENTER);
    EXPECT_NEAR(centre->cardGeometry().center().y(), 400 - 80, 1) << "10 % above the centre";
    EXPECT_EQ(toString(ToastGravity::BOTTOM), "ToastGravity.BOTTOM");
    EXPECT_EQ(toString(ToastType::SUCCESS), "_ToastType.SUCCESS");
}

TEST_F(ToastFixture, DarkModeIsReadOncePerRun)
{
    WidgetUtil::setDarkModeForTests(true);
    QPointer<ZeltoToastView> dark = ZeltoToast::showInfo(&window, "i");
    EXPECT_EQ(dark->cardColor(), QColor::fromRgba(0xFFE0E0E0u));
    EXPECT_EQ(dark->contentColor(), QColor::fromRgba(0xFF2F2F2Fu));
    WidgetUtil::setDarkModeForTests(false);
    QPointer<ZeltoToastView> later = ZeltoToast::showError(&window, "e");
    EXPECT_EQ(later->cardColor(), QColor::fromRgba(0xFFE0E0E0u)) << "the platform switching does not change later toasts";
}

TEST_F(ToastFixture, AToastNeverTakesInput)
{
    auto* below = new QWidget(&window);
    below->setGeometry(window.rect());
    below->show();
    below->lower();
    QPointer<ZeltoToastView> toast = ZeltoToast::show(&window, "over it");
    EXPECT_EQ(window.childAt(toast->cardGeometry().center()), below);
}

// Every character of a message lies inside the card, wherever the card
// falls on the pixel grid: the message laid out as the toast draws it, in
// the room the toast gives it, needs no more lines than that room holds.
TEST_F(ToastFixture, TheWholeMessageFitsItsCard)
{
    const QStringList messages{
        "还未选择任何USB打印机", "打印失败，请检查usb连接", "打印失败，请检查蓝牙连接", "未找到对应商品条码", "已保存", "USB",
        "存在多个扫码支付方式，请使用收银功能在结算界面选择后扫码存在多个扫码支付方式，请使用收银功能在结算界面选择后扫码"};
    for (const int width : {1000, 1001, 1023, 1280, 1366, 1919, 1920}) {
        window.resize(width, 800);
        QCoreApplication::processEvents();
        ASSERT_EQ(window.width(), width);
        for (const QString& message : messages) {
            for (const bool icon : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1 wide, %2%3").arg(width).arg(message, icon ? " with an icon" : "").toStdString());
                QPointer<ZeltoToastView> toast =
                    icon ? ZeltoToast::showError(&window, message) : ZeltoToast::show(&window, message);
                ASSERT_TRUE(toast);
                const QRectF room = toast->textRect();
                EXPECT_TRUE(QRectF(toast->rect()).contains(room));

                QTextOption option(Qt::AlignHCenter | Qt::AlignTop);
                option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                QTextLayout layout(message, ZeltoToastView::messageFont());
                layout.setTextOption(option);
                layout.beginLayout();
                double height = 0;
                int laidOut = 0;
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    line.setLineWidth(room.width());
                    height += line.height();
                    laidOut += line.textLength();
                }
                layout.endLayout();
                EXPECT_EQ(laidOut, message.size());
                EXPECT_LE(height, room.height() + 0.5) << "a line falls below the card";
                delete toast;
            }
        }
    }
}

namespace {

// A widget that has something to say as it goes, as a field that checks
// what was typed when it loses the keyboard to its window's end.
class SaysSomethingAsItGoes : public QWidget {
public:
    using QWidget::QWidget;
    ~SaysSomethingAsItGoes() override
    {
        if (!raised)
            say(this);
    }
    static void say(QWidget* from)
    {
        raised = true;
        toast = ZeltoToast::showError(from, QStringLiteral("该商品按件盘点，盘点数量不能有小数"));
        shownOn = toast ? toast->parentWidget() : nullptr;
    }
    static inline bool raised = false;
    static inline QPointer<ZeltoToastView> toast;
    static inline const QWidget* shownOn = nullptr;
};

int toastsAlive()
{
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<ZeltoToastView*>(w))
            ++n;
    return n;
}

} // namespace

// A toast raised while its window is being destroyed shows nowhere and
// crashes nothing: not on the half-destroyed window, not on a window that
// only looks active for a moment longer.
TEST(ToastOverAGoingWindow, ShowsNowhereAndCrashesNothing)
{
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget* content)> make;
    };
    const Case cases[] = {
        {"the till's window, its page's route ending as the window goes",
         [](QWidget* content) {
             auto* w = new MainWindow;
             const QPointer<QWidget> page(content);
             w->navigator()->push(content).then([page](const QVariant&) {
                 if (page)
                     SaysSomethingAsItGoes::say(page);
             });
             return w;
         }},
        {"the till's window, its page going with it",
         [](QWidget* content) {
             auto* w = new MainWindow;
             w->navigator()->push(content).then([](const QVariant&) {});
             return w;
         }},
        {"a plain window",
         [](QWidget* content) {
             auto* w = new QWidget;
             content->setParent(w);
             return w;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaysSomethingAsItGoes::raised = false;
        SaysSomethingAsItGoes::shownOn = nullptr;
        auto* content = new SaysSomethingAsItGoes;
        QWidget* window = c.make(content);
        window->resize(800, 600);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        content->show();
        QCoreApplication::processEvents();
        ASSERT_EQ(toastsAlive(), 0);

        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_TRUE(SaysSomethingAsItGoes::raised);
        EXPECT_EQ(SaysSomethingAsItGoes::shownOn, nullptr) << "shown over a window that was going";
        EXPECT_TRUE(SaysSomethingAsItGoes::toast.isNull());
        EXPECT_EQ(toastsAlive(), 0);
    }
}
