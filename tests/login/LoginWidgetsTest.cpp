/*
 * Drives the login page and its dialogs with clicks and typed text, then checks what is shown,
 * what the page's form holds and which requests reached the simulator. Tests on LoginPageTest
 * share one pattern: SetUp builds the window, open() pushes a new page into it, and the test works
 * through the page's accessors, with settle() for queued events and waitUntil() for answers that
 * take time. The tests on single widgets build them directly, without a page. Some slots are
 * process-wide, such as the home page factory, the quit handler and the URL launcher, so a test
 * that fills one empties it again at its end.
 */
#include "KeysAtPace.h"
#include "LoginSimFixture.h"
#include "WindowInput.h"

#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/dialogs/ZeltoPopWindow.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/fields/FocusTextField.h"
#include "kit/icons/IconFont.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/PlatformUtil.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "login/CompanySelect.h"
#include "login/LoginPage.h"
#include "login/LoginSelectTab.h"
#include "login/SafeTipWidget.h"
#include "login/StoreSelector.h"
#include "login/TapLabel.h"
#include "login/ZeltoCheckCode.h"

#include <QPointer>
#include <QSet>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace logintest;
using login::LoginPage;

namespace {

// Types text the way a cashier would (also what key events cannot spell).
void type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    // insert() writes at the cursor and replaces only a selection, so text already in the field
    // stays. A caller that wants a fresh value has to clear or select the old one first.
    edit->insert(text);
}

// One pass can queue further events, for example a layout after a show, so several passes are
// made. It doesn't wait for time to pass: a server answer or a closing dialog needs waitUntil() or
// qWaitFor().
void settle(int rounds = 10)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

// A login screen in the till's window, sized like the till's screen.
class LoginPageTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        // The screen sizes are set before the window and any page exist, so that nothing is built
        // with another test's scale.
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        kit::ZeltoScreenUtil::init(QSizeF(1920, 1080));
        // The notice would open over every new page and take the clicks meant for it. The one test
        // about the notice switches it on again itself.
        LoginPage::setShowPrivacyNotice(false);
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);
    }
    void TearDown() override
    {
        // The window goes first, and the pages inside it with it, while the simulator still
        // stands. The events left over are then handled by settle() before SimTest takes down its
        // part.
        window.reset();
        LoginPage::setShowPrivacyNotice(true);
        settle();
        SimTest::TearDown();
    }
    LoginPage* open()
    {
        auto* page = new LoginPage;
        window->navigator()->push(page);
        window->show();
        // EXPECT and not ASSERT, because an ASSERT macro returns without a value and can't be used
        // in a function that returns a pointer.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
        return page;
    }
    std::unique_ptr<kit::MainWindow> window;
};

} // namespace

TEST_F(LoginPageTest, RendersAtTheTillsScreenSize)
{
    // Pictures of both tabs for a reviewer: the window's size, a drawing in
    // them (not one flat colour), and different for the two tabs.
    const auto colours = [](const QImage& image) {
        // Looks at every second pixel both ways and stops adding at 64 colours, so the answer is
        // never above 64. The checks for at least 64 below therefore mean that the cap was
        // reached.
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width() && seen.size() < 64; x += 2)
                seen.insert(image.pixel(x, y));
        return int(seen.size());
    };
    auto* page = open();
    // Invokes tapped() directly instead of sending a mouse event, so the place and size of the tab
    // item play no part here.
    page->tab()->passwordItem()->tapped();
    settle();
    const QImage account = window->grab().toImage();
    // grab() delivers device pixels, so this size holds with a device pixel ratio of 1; a ratio of
    // 2 would give 3840 x 2160.
    EXPECT_EQ(account.size(), QSize(1920, 1080));
    EXPECT_GE(colours(account), 64) << "blank";
    EXPECT_TRUE(account.save(testsupport::artefactDir() + QStringLiteral("/login-screen-1920x1080.png")));
    page->tab()->phoneItem()->tapped();
    settle();
    const QImage phone = window->grab().toImage();
    EXPECT_EQ(phone.size(), QSize(1920, 1080));
    EXPECT_GE(colours(phone), 64) << "blank";
    EXPECT_TRUE(phone != account) << "the tabs differ";
    EXPECT_TRUE(phone.save(testsupport::artefactDir() + QStringLiteral("/login-screen-phone-1920x1080.png")));
}

TEST_F(LoginPageTest, InputRowsAreTheKitsFieldsWithTheirHintsAndLimits)
{
    auto* page = open();
    struct Row {
        QString hint;
        int maxLength;
        bool digitsOnly;
        QLineEdit::EchoMode echo;
    };
    // The order is part of the check: row i is compared with fields[i], so a new input row has to
    // be added here at the same position as in inputRows().
    const std::vector<Row> rows = {
        {QStringLiteral("公司名"), 100, false, QLineEdit::Normal},
        {QStringLiteral("账号"), 200, false, QLineEdit::Normal},
        {QStringLiteral("密码"), 200, false, QLineEdit::Password},
        {QStringLiteral("请输入验证码"), 4, true, QLineEdit::Normal},
        {QStringLiteral("手机号"), 11, true, QLineEdit::Normal},
        {QStringLiteral("验证码"), 6, true, QLineEdit::Normal},
    };
    const std::vector<kit::FocusTextField*> fields = page->inputRows();
    // The loop indexes fields by the size of rows, so a shorter list has to end the test here.
    ASSERT_EQ(fields.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        kit::FocusTextField* field = fields[i];
        const Row& row = rows[i];
        ASSERT_NE(field, nullptr) << i;
        EXPECT_EQ(field->input()->placeholderText(), row.hint);
        EXPECT_EQ(field->input()->echoMode(), row.echo) << row.hint.toStdString();
        // Typed text passes the row's formatters: letters are dropped where
        // only digits go, and the text stops at the row's length.
        field->input()->setFocus();
        field->input()->clear();
        // 240 characters, more than the longest limit of 200, so every row has to cut the text.
        field->input()->insert(QStringLiteral("1a").repeated(120));
        // The filter comes before the cut. For the mobile row 120 ones are left of the 240
        // characters, and the first 11 are kept; cutting first would leave "1a1a1a1a1a1" and only
        // 6 digits.
        const QString expected = (row.digitsOnly ? QStringLiteral("1").repeated(120) : QStringLiteral("1a").repeated(120))
                                     .left(row.maxLength);
        EXPECT_EQ(field->value(), expected) << row.hint.toStdString();
    }
    // The company row keeps 100 characters, which is "1a" 50 times.
    EXPECT_EQ(page->form()->company, QStringLiteral("1a").repeated(50)) << "edits reach the form";
    EXPECT_EQ(page->form()->mobile, QStringLiteral("1").repeated(11));
}

TEST_F(LoginPageTest, PrivacyBoxIsTheKitsCheckBoxWithTheSquareIcons)
{
    auto* page = open();
    kit::ZeltoCheckBox* box = page->privacyBox();
    // Asks for shownWidget() at each call, so it reads the icon of the present state. A widget
    // that is no icon, or an icon without a name, gives an empty string and fails the comparison
    // instead of crashing.
    const auto shownIcon = [box] {
        auto* icon = dynamic_cast<kit::ZeltoIconFont*>(box->shownWidget());
        return icon && icon->name() ? kit::ZeltoIconFont::nameOf(*icon->name()) : QString();
    };
    EXPECT_FALSE(box->value());
    EXPECT_EQ(shownIcon(), QStringLiteral("square"));
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(page->form()->privacyCheck);
    EXPECT_TRUE(box->value());
    EXPECT_EQ(shownIcon(), QStringLiteral("squarecheck"));
    // The words beside the box flip the same value as the box, so this tap takes back the tick set
    // by the click above.
    page->privacyText()->tapped();
    settle();
    EXPECT_FALSE(box->value());
}

TEST_F(LoginPageTest, PrivacyNoticeOpensWithEveryLoginScreenAndATapOutsideKeepsIt)
{
    LoginPage::setShowPrivacyNotice(true);
    // Two rounds, because agreeing in the first must not keep the notice away from the next login
    // page.
    for (int opening = 1; opening <= 2; ++opening) {
        open();
        // A QPointer turns null when the notice is deleted, so the checks after a tap can tell a
        // deleted notice from a hidden one without touching freed memory.
        QPointer<login::SafeTipWidget> tip;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // A notice from the first round may still be among the children after closing, so
                // only a visible one counts.
                for (auto* shown : window->findChildren<login::SafeTipWidget*>())
                    if (shown->isVisible())
                        tip = shown;
                return !tip.isNull();
            },
            3000))
            << "opening " << opening;
        // A tap on the dimmed barrier, well outside the notice.
        QWidget* barrier = tip->parentWidget() ? tip->parentWidget()->parentWidget() : nullptr;
        // The barrier is found as the notice's grandparent. If the dialog's nesting changes, this
        // lookup has to change too, or the click below lands on another widget.
        ASSERT_NE(barrier, nullptr);
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
        settle();
        ASSERT_TRUE(tip) << "opening " << opening;
        EXPECT_TRUE(tip->isVisible()) << "a tap outside does not close it";
        tip->agreeButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tip || !tip->isVisible(); }, 3000)) << "同意 closes it";
        // Takes the login page off the navigator, so the second round starts from a newly pushed
        // one.
        window->navigator()->pop();
        settle();
    }
}

// No user is saved beforehand here. RememberedPasswordIsClearedByTheFirstEdit covers the other
// start, where loginAs() runs first and the page opens with the account block.
TEST_F(LoginPageTest, FirstStartOpensThePhoneTab)
{
    auto* page = open();
    EXPECT_TRUE(page->phoneBlock()->isVisible());
    EXPECT_FALSE(page->accountBlock()->isVisible());
    EXPECT_FALSE(page->loginButton()->isEnabled());
    EXPECT_FALSE(page->privacyBox()->value());
    EXPECT_FALSE(page->offlineRow()->isVisible());
    EXPECT_TRUE(page->versionLabel()->text().startsWith(QStringLiteral("Brelmont 版本 V")));
}

TEST_F(LoginPageTest, OfflineSwitchOnlyOnTheAccountTabAndItsFlagStays)
{
    auto* page = open();
    page->tab()->passwordItem()->tapped();
    settle();
    ASSERT_TRUE(page->offlineRow()->isVisible());
    QTest::mouseClick(page->offlineSwitch(), Qt::LeftButton);
    EXPECT_TRUE(backend::OfflineMode::isOffline());
    EXPECT_TRUE(page->offlineSwitch()->value());
    EXPECT_EQ(page->offlineSwitch()->iconName(), QStringLiteral("kai_1"));
    // Leaving the account tab hides the row but must not touch the choice: both the process-wide
    // OfflineMode and the page's form still say offline afterwards.
    page->tab()->phoneItem()->tapped();
    settle();
    EXPECT_FALSE(page->offlineRow()->isVisible());
    EXPECT_TRUE(backend::OfflineMode::isOffline());
    EXPECT_TRUE(page->form()->offLine);
}

// The cashier types the password key by key into the real field, then taps
// "离线登录" with the pointer, on the switch or on its words: the first tap
// turns offline login on, the next one off again.
TEST_F(LoginPageTest, TheFirstTapOnOfflineLoginAfterTypingThePasswordActs)
{
    // The targets are given as functions because the page, and so its widgets, exists only after
    // open().
    const struct {
        const char* what;
        QWidget* (*target)(LoginPage*);
    } cases[] = {
        {"the switch", [](LoginPage* p) -> QWidget* { return p->offlineSwitch(); }},
        {"its words", [](LoginPage* p) -> QWidget* { return p->offlineText(); }},
    };
    auto* page = open();
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // focus check in the loop needs an active window.
    window->activateWindow();
    page->tab()->passwordItem()->tapped();
    settle();
    type(page->companyEdit(), QStringLiteral("演示超市"));
    type(page->userEdit(), QStringLiteral("zhangsan"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ClickSequence(page->pwdEdit()).click();
        // The keys are sent by way of the window and not the field, so the field has to hold the
        // focus before typing starts.
        ASSERT_EQ(QApplication::focusWidget(), page->pwdEdit());
        // In the second round the field still holds "demo123" from the first. Selecting it lets
        // the typed keys replace it instead of adding to it.
        page->pwdEdit()->selectAll();
        testsupport::KeysAtPace(window.get()).type(QStringLiteral("demo123"), testsupport::KeysAtPace::kPersonGapMs, true);
        ASSERT_EQ(page->form()->pwd, QStringLiteral("demo123"));
        // Each round has to begin with offline login off. The second tap at the end of a round
        // restores that for the next one.
        ASSERT_FALSE(page->form()->offLine);

        QWidget* target = c.target(page);
        ASSERT_TRUE(target->isVisible());
        testsupport::ClickSequence(target).click();
        EXPECT_TRUE(page->form()->offLine) << "the first tap did nothing";
        EXPECT_TRUE(backend::OfflineMode::isOffline());
        EXPECT_TRUE(page->offlineSwitch()->value());
        testsupport::ClickSequence(target).click();
        EXPECT_FALSE(page->form()->offLine);
        EXPECT_FALSE(backend::OfflineMode::isOffline());
        EXPECT_FALSE(page->offlineSwitch()->value());
    }
}

TEST_F(LoginPageTest, TypingEnablesTheButtonAndThePasswordEyeFollowsOwnText)
{
    auto* page = open();
    page->tab()->passwordItem()->tapped();
    // Three blanks count as no company. User and password are filled in, so the company alone
    // keeps the button disabled.
    type(page->companyEdit(), QStringLiteral("   "));
    type(page->userEdit(), QStringLiteral("zhangsan"));
    type(page->pwdEdit(), QStringLiteral("d"));
    settle();
    EXPECT_FALSE(page->loginButton()->isEnabled());
    EXPECT_TRUE(page->eyeButton()->isVisible());
    // Clears the blanks first, since type() would otherwise put the name next to them.
    page->companyEdit()->clear();
    type(page->companyEdit(), QStringLiteral("演示超市"));
    settle();
    // The privacy box has not been ticked at this point, so the button depends on the filled
    // fields and not on the consent.
    EXPECT_TRUE(page->loginButton()->isEnabled());
    EXPECT_EQ(page->pwdEdit()->echoMode(), QLineEdit::Password);
}

TEST_F(LoginPageTest, RememberedPasswordIsClearedByTheFirstEdit)
{
    // Has to run before open(), so that the new page finds a saved user to fill its fields from.
    loginAs();
    auto* page = open();
    ASSERT_TRUE(page->accountBlock()->isVisible());
    EXPECT_EQ(page->companyEdit()->text(), QStringLiteral("演示超市"));
    EXPECT_EQ(page->pwdEdit()->text(), QStringLiteral("demo123"));
    // A remembered password gets no eye button, so it can't be made readable on the screen. The
    // button comes only with text typed by the user.
    EXPECT_FALSE(page->eyeButton()->isVisible());
    page->pwdEdit()->setFocus();
    page->pwdEdit()->end(false);
    // One Backspace at the end would normally leave "demo12". The remembered text has to go as a
    // whole, so that no part of it can be kept and shown.
    QTest::keyClick(page->pwdEdit(), Qt::Key_Backspace);
    settle();
    EXPECT_EQ(page->pwdEdit()->text(), QString());
    EXPECT_FALSE(page->eyeButton()->isVisible());
    type(page->pwdEdit(), QStringLiteral("ab"));
    settle();
    EXPECT_TRUE(page->eyeButton()->isVisible());
}

TEST_F(LoginPageTest, CheckCodeRowAppearsWithTheFourthWrongPassword)
{
    auto* page = open();
    page->tab()->passwordItem()->tapped();
    // Counts wrong passwords on the form itself, without any login request. Three are still
    // tolerated, and the fourth brings up the row.
    for (int i = 0; i < 3; ++i)
        page->form()->errorPwdCountAdd(1);
    settle();
    EXPECT_FALSE(page->checkCodeRow()->isVisible());
    page->form()->errorPwdCountAdd(1);
    settle();
    ASSERT_TRUE(page->checkCodeRow()->isVisible());
    EXPECT_EQ(page->checkCodePicture()->code(), page->form()->checkCode);
    const QString before = page->form()->checkCode;
    int tries = 0;
    // A new code is drawn at random and may equal the old one, so a single click proves nothing.
    // The loop clicks until the code differs, 20 times at most.
    while (page->form()->checkCode == before && tries++ < 20)
        QTest::mouseClick(page->checkCodePicture(), Qt::LeftButton);
    EXPECT_NE(page->checkCodePicture()->code(), before);
}

TEST_F(LoginPageTest, SmsButtonCountsDownAfterTheCodeWasSent)
{
    auto* page = open();
    // With no mobile number the click must neither send a request nor start the countdown.
    QTest::mouseClick(page->smsButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(requestsTo("/app/sendCode/"), 0u);
    EXPECT_FALSE(page->countdown()->running());

    type(page->mobileEdit(), QStringLiteral("13800138000"));
    QTest::mouseClick(page->smsButton(), Qt::LeftButton);
    // The countdown starts only once the request has been answered, so this waits instead of
    // settling.
    ASSERT_TRUE(waitUntil([&] { return page->countdown()->running(); }));
    EXPECT_EQ(sim().requestsTo("/app/sendCode/13800138000").size(), 1u);
    // Until the first tick the button keeps its text and stays enabled, even though the countdown
    // is running.
    EXPECT_EQ(page->smsButton()->text(), QStringLiteral("获取验证码"));
    EXPECT_TRUE(page->smsButton()->isEnabled());
    // Ticks by hand instead of waiting for the timer; the first tick already shows 59 seconds.
    page->countdown()->tick();
    EXPECT_EQ(page->smsButton()->text(), QStringLiteral("已发送59s"));
    EXPECT_FALSE(page->smsButton()->isEnabled());
}

TEST_F(LoginPageTest, DemoAccountReachesTheStoreChoiceAndTheHomeScreen)
{
    QWidget* home = nullptr;
    // The factory keeps a reference to the local variable home, so it must be emptied before this
    // function returns. Storing the pointer lets the test recognise its own widget as the top
    // page.
    login::setHomePageFactory([&home] { return home = new QWidget; });
    auto* page = open();
    page->tab()->passwordItem()->tapped();
    type(page->companyEdit(), QStringLiteral("演示超市"));
    type(page->userEdit(), QStringLiteral("zhangsan"));
    type(page->pwdEdit(), QStringLiteral("demo123"));
    QTest::mouseClick(page->privacyBox(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(page->form()->privacyCheck);
    QTest::mouseClick(page->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return window->findChild<login::StoreSelector*>() != nullptr; }));
    auto* selector = window->findChild<login::StoreSelector*>();
    // The selector appears before its store details are loaded. The cashier field is filled last,
    // so text in it means that both fields can be read.
    ASSERT_TRUE(waitUntil([&] { return !selector->cashierFieldText().isEmpty(); }));
    EXPECT_EQ(selector->storeFieldText(), QStringLiteral("演示超市一店"));
    EXPECT_EQ(selector->cashierFieldText(), QStringLiteral("一号收银台"));
    QTest::mouseClick(selector->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return home && window->navigator()->topPage() == home; }));
    // Saving the choice records the login exactly once. Cancelling records none, as the phone
    // login test below checks.
    EXPECT_EQ(requestsTo("/sale/shopsale/shiftchanges/insertLoginRecord"), 1u);
    login::setHomePageFactory({});
}

TEST_F(LoginPageTest, BackKeyQuitsInsteadOfClosingTheScreen)
{
    int quits = 0;
    // Replaces the real quit with a counter, so the test process keeps running.
    login::setQuitHandlerForTests([&quits] { ++quits; });
    auto* page = open();
    page->handleBack();
    EXPECT_EQ(quits, 1);
    login::setQuitHandlerForTests({});
}

TEST(CompanySelect, FirstIsPreselectedAndConfirmHandsOverTheSelection)
{
    kit::ScreenAdapter::setup(QSize(1920, 1080));
    std::vector<login::LoginCompany> companies(3);
    companies[0].companyName = QStringLiteral("演示超市");
    companies[1].companyName = QStringLiteral("演示便利店");
    // companies[2] has no name and can still be chosen.
    std::optional<login::LoginCompany> chosen;
    // The callback copies the company into chosen, which stays empty until the confirm button is
    // clicked.
    login::CompanySelect select(companies, [&chosen](const login::LoginCompany& c) { chosen = c; });
    select.show();
    EXPECT_EQ(select.selectedIndex(), 0);
    EXPECT_EQ(select.rowText(2), QString());

    // The round check mark is the kit's check box with "roundcheckfill".
    const auto mark = [&select](int i) { return dynamic_cast<kit::ZeltoCheckBox*>(select.checkMark(i)); };
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(mark(i), nullptr);
        auto* icon = dynamic_cast<kit::ZeltoIconFont*>(mark(i)->shownWidget());
        ASSERT_TRUE(icon && icon->name());
        // The icon is the same on every row, selected or not; what tells the rows apart is the
        // value of the mark.
        EXPECT_EQ(*icon->name(), kit::ZeltoIconNames::roundcheckfill);
        EXPECT_EQ(mark(i)->value(), i == 0);
    }

    QTest::mouseClick(select.row(1), Qt::LeftButton);
    EXPECT_EQ(select.selectedIndex(), 1);
    EXPECT_TRUE(mark(1)->value());
    EXPECT_FALSE(mark(0)->value());
    // A tap on the mark of the selected row must not clear it: like a radio button, one row always
    // stays selected.
    QTest::mouseClick(select.checkMark(1), Qt::LeftButton);
    EXPECT_EQ(select.selectedIndex(), 1);
    QTest::mouseClick(select.checkMark(0), Qt::LeftButton);
    EXPECT_EQ(select.selectedIndex(), 0) << "a tap on a mark selects its row";
    QTest::mouseClick(select.row(1), Qt::LeftButton);
    EXPECT_FALSE(chosen.has_value()); // nothing until "确定"
    QTest::mouseClick(select.confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->companyName, QStringLiteral("演示便利店"));

    QTest::mouseClick(select.row(2), Qt::LeftButton);
    QTest::mouseClick(select.confirmButton(), Qt::LeftButton);
    // The earlier confirm left a name in chosen, so a missing name proves that the second confirm
    // handed over the third company as it is.
    EXPECT_FALSE(chosen->companyName.has_value());
}

TEST(LoginSelectTab, TapsAlwaysReportAndAbsentMeansPassword)
{
    QList<bool> reported;
    kit::TextStyle selected{.color = QColor(0x22, 0x88, 0xFC), .fontSize = 32};
    kit::TextStyle normal{.color = QColor(0x33, 0x33, 0x33), .fontSize = 28};
    // With no starting value the tab counts as the password tab, so phoneSelected() is false and
    // the password item has the selected colour.
    login::LoginSelectTab tab(std::nullopt, selected, normal, [&reported](bool v) { reported << v; });
    EXPECT_FALSE(tab.phoneSelected());
    EXPECT_EQ(tab.passwordItem()->palette().color(QPalette::WindowText), *selected.color);
    EXPECT_EQ(tab.phoneItem()->palette().color(QPalette::WindowText), *normal.color);
    tab.passwordItem()->tapped();
    tab.passwordItem()->tapped();
    tab.phoneItem()->tapped();
    // false stands for password and true for phone. The second tap on the password item changes
    // nothing and is reported all the same.
    EXPECT_EQ(reported, (QList<bool>{false, false, true}));
    EXPECT_EQ(tab.phoneItem()->palette().color(QPalette::WindowText), *selected.color);
}

TEST(ZeltoCheckCode, LaysOutEveryCharacterAndItsDots)
{
    login::ZeltoCheckCode code(QStringLiteral("0123"), 50, 120, 40);
    // random(n) answers n - 1: the largest values every draw may take.
    const auto layout = code.makeLayout([](int n) { return n - 1; });
    ASSERT_EQ(layout.painterData.size(), 4u);
    EXPECT_EQ(layout.painterData[0].text, QStringLiteral("0"));
    int advance = 0;
    for (const auto& g : layout.painterData) {
        // Each character starts where the one before it ended plus a gap of 3, so widths of 20
        // would give x = 0, 23, 46 and 69.
        EXPECT_EQ(g.x, advance);
        advance += g.width + 3;
        EXPECT_EQ(g.font.pixelSize(), 29);
        EXPECT_EQ(g.font.weight(), QFont::Black);
        EXPECT_EQ(g.color, QColor(254, 254, 254));
        EXPECT_GE(g.y, 0);
    }
    // The characters are centred as a block, with the gap after the last one counted in. Four
    // widths of 20 add up to 92, which gives an offset of (120 - 92) / 2 = 14.
    EXPECT_DOUBLE_EQ(layout.offsetX, (120 - advance) / 2.0);
    ASSERT_EQ(layout.dotData.size(), 50u);
    // Even the largest draws keep the dots within the 120 x 40 box: 114 + 5 = 119 and 34 + 5 = 39.
    EXPECT_EQ(layout.dotData[0].x, 114);
    EXPECT_EQ(layout.dotData[0].y, 34);
    EXPECT_EQ(layout.dotData[0].dotWidth, 5);

    // random(n) answering 0: a character taller than its random height sits at 0.
    const auto low = code.makeLayout([](int) { return 0; });
    for (const auto& g : low.painterData) {
        EXPECT_EQ(g.y, 0);
        // The smallest draw gives the larger font, 38 pixels against 29 with the largest draws, so
        // the size shrinks as the draw grows.
        EXPECT_EQ(g.font.pixelSize(), 38);
    }
}

TEST(ZeltoCheckCode, BoxIsAtLeastTheNominalWidth)
{
    login::ZeltoCheckCode code(QStringLiteral("0123"), 50, 120, 40);
    QFont f = code.font();
    f.setPixelSize(25);
    f.setWeight(QFont::Black);
    // The box is measured with as many eights as the code has characters, not with the code's own
    // digits, so its width doesn't change from one code to the next of the same length.
    const int measure = int(std::ceil(QFontMetricsF(f).horizontalAdvance(QStringLiteral("8888"))));
    // The nominal width is a lower limit: a text of 70 pixels still gets 120, and one of 130 gets
    // 130.
    EXPECT_EQ(code.boxSize(), QSize(std::max(120, measure), 40));
    login::ZeltoCheckCode longCode(QStringLiteral("0123456789"), 50, 120, 40);
    EXPECT_GT(longCode.boxSize().width(), 120);
}

TEST(SafeTipWidget, LinksOpenTheBrowserOnTheWindowsRoad)
{
    // Pins the platform, so the links take the Windows way on whatever system the test runs.
    kit::ScopedPlatform windows(kit::Platform::Windows);
    QList<QUrl> opened;
    // Collects the addresses instead of opening a browser. The list keeps the order of the calls,
    // so the first entry belongs to the privacy link.
    login::setUrlLauncherForTests([&opened](const QUrl& u) { opened << u; });
    login::SafeTipWidget tip;
    tip.activateLink(QStringLiteral("privacy"));
    tip.activateLink(QStringLiteral("service"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].toString().endsWith(QStringLiteral("/Agreement/qxrappprivate.html")));
    EXPECT_TRUE(opened[1].toString().endsWith(QStringLiteral("/Agreement/index.html")));
    EXPECT_TRUE(tip.notice()->text().contains(QStringLiteral("《隐私条款》")));
    login::setUrlLauncherForTests({});

    int quits = 0;
    login::setQuitHandlerForTests([&quits] { ++quits; });
    tip.quitButton()->click();
    EXPECT_EQ(quits, 1);
    login::setQuitHandlerForTests({});
}

TEST_F(LoginPageTest, StoreAndRegisterListsGrowToTheirLimits)
{
    loginAs();
    std::vector<settings::StoreInfo> stores(12);
    for (int i = 0; i < 12; ++i) {
        stores[i].otypeId = QString::number(i + 1);
        stores[i].fullname = QStringLiteral("门店%1").arg(i + 1);
    }
    // The id is taken by value and nothing is captured, so the coroutine owns all it needs even if
    // it resumes after the caller has moved on.
    auto loader = [](QString id) -> QCoro::Task<std::optional<settings::StoreInfo>> {
        settings::StoreInfo s;
        s.otypeId = id;
        s.fullname = QStringLiteral("门店") + id;
        for (int r = 1; r <= 3; ++r) {
            settings::StoreCashier c;
            c.id = id + QString::number(r);
            c.fullname = QStringLiteral("收银机%1").arg(r);
            s.cashiers.push_back(c);
        }
        co_return s;
    };
    auto* page = open();
    auto* selector = new login::StoreSelector(stores, {}, nullptr, loader);
    kit::ZeltoDialog dialog(page);
    dialog.child = selector;
    // show() hands back a task that is kept and awaited at the end. The dialog lives on this
    // function's stack, so it has to be closed and finished before the function returns.
    auto shown = dialog.show();
    settle();
    ASSERT_TRUE(waitUntil([&] { return !selector->model()->loading(); }));
    selector->openStoreList();
    settle();
    ASSERT_NE(selector->openList(), nullptr);
    // Twelve stores need more room than the list may take, so its height stops at 500.
    EXPECT_EQ(selector->openList()->height(), 500);
    kit::ZeltoPopWindow::disMiss();
    selector->openCashierList();
    settle();
    ASSERT_NE(selector->openList(), nullptr);
    // Three registers stay below the limit and get 180, which is 60 a row. At that height twelve
    // stores would need 720.
    EXPECT_EQ(selector->openList()->height(), 180);
    kit::ZeltoPopWindow::disMiss();
    kit::ZeltoDialog::closeDialogOf(selector);
    testsupport::waitFor(std::move(shown));
}

TEST_F(LoginPageTest, PhoneLoginChoosesTheCompanyThenCancelInTheStoreChoiceLogsOut)
{
    auto* page = open();
    type(page->mobileEdit(), QStringLiteral("13800138000"));
    QTest::mouseClick(page->smsButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->countdown()->running(); }));
    type(page->smsEdit(), QString::fromLatin1(backendsim::Simulator::kDemoSmsCode));
    // Ticks the privacy box through its words.
    page->privacyText()->tapped();
    settle();
    ASSERT_TRUE(page->loginButton()->isEnabled());
    QTest::mouseClick(page->loginButton(), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return window->findChild<login::CompanySelect*>() != nullptr; }));
    auto* chooser = window->findChild<login::CompanySelect*>();
    EXPECT_EQ(chooser->selectedIndex(), 0);
    EXPECT_EQ(chooser->rowText(0), QStringLiteral("演示超市"));
    QTest::mouseClick(chooser->confirmButton(), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return window->findChild<login::StoreSelector*>() != nullptr; }));
    // The user is already saved when the store choice appears, so cancelling has something to
    // undo.
    EXPECT_EQ(settings::SpTool::getLoginUser().profileId, QStringLiteral("100001"));
    auto* selector = window->findChild<login::StoreSelector*>();
    QTest::mouseClick(selector->cancelButton(), Qt::LeftButton);
    // A depth of 1 means that only the login page is left on the navigator.
    ASSERT_TRUE(waitUntil([&] { return window->navigator()->depth() == 1; }));
    EXPECT_EQ(window->navigator()->topPage(), page);
    // An absent authorization and an empty one both count as logged out.
    EXPECT_TRUE(settings::SpTool::getLoginUser().authorization.value_or(QString()).isEmpty());
    EXPECT_EQ(requestsTo("/sale/shopsale/shiftchanges/insertLoginRecord"), 0u);
}

TEST_F(LoginPageTest, EmptyStoreListShowsTheAlert)
{
    // Removes the user's stores before the login, so the password is still accepted and only the
    // store list comes back empty.
    sim().exec("DELETE FROM employee_store WHERE etype_id = '200001'");
    auto* page = open();
    page->tab()->passwordItem()->tapped();
    type(page->companyEdit(), QStringLiteral("演示超市"));
    type(page->userEdit(), QStringLiteral("zhangsan"));
    type(page->pwdEdit(), QStringLiteral("demo123"));
    page->privacyText()->tapped();
    QTest::mouseClick(page->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return window->findChild<kit::ZeltoPosAlertDialog*>() != nullptr; }));
    auto* alert = window->findChild<kit::ZeltoPosAlertDialog*>();
    EXPECT_EQ(alert->messageLabel()->text(), QString::fromUtf8(login::kNoStoreMessage));
    // The alert offers no choice, so it has no cancel button at all and the accessor gives null.
    EXPECT_EQ(alert->cancelButton(), nullptr);
}
