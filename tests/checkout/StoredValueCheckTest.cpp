// The member's stored-value password dialog and SMS check against the
// simulator (texts, the digest sent, refusals, the countdown, nothing secret
// in the log), and the cash box dialog's deposit and take-out.
#include "KeysAtPace.h"
#include "SimFixture.h"

#include "checkout/CashBoxDialog.h"
#include "checkout/StoredValueCheck.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using checkout::SMSDialog;
using checkout::SmsCountdown;
using checkout::StorePayDialog;
using checkout::StorePayRules;
using checkout::StorePayType;

namespace {

// Builds the digest a request is expected to carry: the MD5, as lowercase hex, of one string that
// already holds the prefix and the password with nothing between them. For "100001123456" the
// prefix is 100001 and the typed password 123456.
QString digestOf(const char* profileAndPassword)
{
    return QString::fromLatin1(QCryptographicHash::hash(profileAndPassword, QCryptographicHash::Md5).toHex());
}

} // namespace

// Gives each test a logged-in till and a shown main window with one page on its navigator, so that
// dialogs have a place to open. Helpers find widgets through the window's child tree and requests
// through the simulator, so a test works on what a user would see and what was really sent.
class StoredValueCheckTest : public SimTest {
protected:
    void SetUp() override
    {
        // The base fixture goes up first here and comes down last in TearDown, so the window lives
        // entirely inside the time that the login and the simulator exist.
        SimTest::SetUp();
        loginAs();
        window_.emplace();
        window_->navigator()->push(new QLabel("checkout"));
        window_->resize(1280, 900);
        window_->show();
        // The countdown is one object for the whole process. Without a reset at both ends, a test
        // that sent a code would leave the send button blocked for the next one.
        SmsCountdown::instance().reset();
    }
    void TearDown() override
    {
        SmsCountdown::instance().reset();
        window_.reset();
        SimTest::TearDown();
    }

    // Returns the last T in the window's child tree, or null if there is none, so callers assert
    // on the pointer before using it. Only widgets that descend from the window are found.
    template <class T>
    T* shown()
    {
        QApplication::processEvents();
        // processEvents() alone can leave deleteLater() requests waiting, and a dialog closed
        // earlier in the same test would then still turn up in the search below.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // closed ones go
        const auto all = window_->findChildren<T*>();
        return all.isEmpty() ? nullptr : all.back();
    }
    // Lists the messages of the toast views that exist under the window at this moment; a toast
    // that has already been destroyed is not in the list.
    QStringList toasts() const
    {
        QStringList texts;
        for (auto* toast : window_->findChildren<kit::ZeltoToastView*>())
            texts << toast->spec().message;
        return texts;
    }
    // Searches for a part of a line, so a secret is found even when it is logged in the middle of
    // a longer text.
    bool logged(const QString& text) const
    {
        return std::any_of(logLines.begin(), logLines.end(), [&](const QString& l) { return l.contains(text); });
    }
    // Sends real key events instead of calling setText(), so the field's own input limits apply.
    // Keys add to what the field already holds, which is why callers clear a used field first. The
    // text must be Latin-1.
    static void type(QLineEdit* field, const char* text)
    {
        field->setFocus();
        QTest::keyClicks(field, QString::fromLatin1(text));
    }
    size_t sent(const std::string& path) { return sim().requestsTo("/sale/shopsale/" + path).size(); }
    // Parses the body of the latest request to the path. Callers first wait for the request, or
    // for the dialog's result that follows from it, so that there is one to read.
    core::Json lastSent(const std::string& path) { return testsupport::lastRequestTo(sim(), "/sale/shopsale/" + path).json(); }

    // Held in an optional so that the window is built in SetUp, after the login, and destroyed in
    // TearDown before the base fixture goes.
    std::optional<kit::MainWindow> window_;
};

// The confirm field and the reset link exclude each other: setting and resetting ask for the
// password twice, while checking asks once and offers the link.
TEST_F(StoredValueCheckTest, EachModeShowsItsTexts)
{
    struct Case {
        StorePayType mode;
        const char* title;
        const char* hint;
        bool confirmField;
    };
    const Case cases[] = {
        {StorePayType::setPwd, "请设置储值支付密码", "请输入6位支付密码", true},
        {StorePayType::validPwd, "请输入储值支付密码", "请输入6位支付密码", false},
        {StorePayType::resetPwd, "重置支付密码", "请输入6位新密码", true},
    };
    for (const Case& c : cases) {
        auto* dialog = new StorePayDialog(c.mode, "950001", "13800000001");
        auto result = dialog->show(&*window_);
        QApplication::processEvents();
        EXPECT_EQ(dialog->titleArea()->findChild<QLabel*>()->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(dialog->firstField()->placeholderText(), QString::fromUtf8(c.hint));
        EXPECT_EQ(dialog->secondField()->isVisible(), c.confirmField);
        EXPECT_EQ(dialog->resetLink()->isVisible(), !c.confirmField);
        dialog->closeDialog();
        // Waits for the closed dialog's task to end, so that one case is finished before the next
        // opens its own dialog.
        testsupport::waitFor(result);
    }
}

TEST_F(StoredValueCheckTest, AFieldHoldsAtMostSixDigits)
{
    auto result = StorePayDialog::showStorePageValid(&*window_, "950001", "13800000001");
    auto* dialog = shown<StorePayDialog>();
    ASSERT_NE(dialog, nullptr);
    // The letter is refused and takes up no place, so 1 and 2 are followed by 3 to 6; then the
    // field is full and 7, 8 and 9 are dropped.
    type(dialog->firstField(), "12a3456789");
    EXPECT_EQ(dialog->firstField()->text(), "123456");
    dialog->closeDialog();
    // Closing without a passed check gives no value at all, not false.
    EXPECT_EQ(testsupport::waitFor(result), std::nullopt);
}

TEST_F(StoredValueCheckTest, BadEntriesAreRefusedWithoutARequest)
{
    struct Case {
        StorePayType mode;
        const char* first;
        const char* second;
        const char* error;
    };
    // The third case pairs a good first entry with a five-digit second one. The entries differ
    // too, yet the format message is expected, so the six-digit rule is applied before the two are
    // compared.
    const Case cases[] = {
        {StorePayType::validPwd, "12345", "", "无效的密码(密码是6位数字密码)"},
        {StorePayType::setPwd, "123456", "654321", "或两次密码不一致"},
        {StorePayType::setPwd, "123456", "12345", "无效的密码(密码是6位数字密码)"},
    };
    for (const Case& c : cases) {
        auto* dialog = new StorePayDialog(c.mode, "950001", "13800000001");
        auto result = dialog->show(&*window_);
        QApplication::processEvents();
        type(dialog->firstField(), c.first);
        if (dialog->secondField()->isVisible())
            type(dialog->secondField(), c.second);
        // Enter submits only from the last field of the mode; in the first of two fields it merely
        // moves on.
        QTest::keyClick(dialog->rules().hasConfirm() ? dialog->secondField() : dialog->firstField(), Qt::Key_Return);
        EXPECT_EQ(dialog->errorLine()->text(), QString::fromUtf8(c.error));
        // A refusal empties the first field and puts the focus back there, so the next attempt can
        // be typed at once, and the task stays open.
        EXPECT_TRUE(dialog->firstField()->text().isEmpty());
        EXPECT_TRUE(dialog->firstField()->hasFocus());
        EXPECT_FALSE(result.isReady());
        dialog->closeDialog();
        testsupport::waitFor(result);
    }
    // Both paths are added up after all cases, so one stray request of either kind in any of them
    // fails the test.
    EXPECT_EQ(sent("baseInfo/validVipPassword") + sent("baseInfo/updateVipPassword"), 0u);
}

TEST_F(StoredValueCheckTest, ASetPasswordIsSentAsItsDigestAndThenChecks)
{
    auto set = StorePayDialog::showStorePageSet(&*window_, "950002");
    auto* dialog = shown<StorePayDialog>();
    ASSERT_NE(dialog, nullptr);
    type(dialog->firstField(), "123456");
    QTest::keyClick(dialog->firstField(), Qt::Key_Return); // on to the confirm field
    type(dialog->secondField(), "123456");
    QTest::keyClick(dialog->secondField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return set.isReady(); }));
    // The digest covers the prefix 100001 and the password together, so a digest of 123456 alone
    // would not match.
    const QString digest = digestOf("100001123456");
    // The set dialog answers with the digest it sent, not with the password as typed.
    EXPECT_EQ(testsupport::waitFor(set), std::optional<QString>(digest));
    const core::Json body = lastSent("baseInfo/updateVipPassword");
    EXPECT_EQ(body["vipCardId"], "950002");
    EXPECT_EQ(body["password"], digest.toStdString());
    EXPECT_FALSE(logged(digest));
    // This search also catches the joined text 100001123456, since that contains the password.
    EXPECT_FALSE(logged("123456"));

    struct Case {
        const char* typed;
        std::optional<bool> answer;
        const char* error;
    };
    // Both checks use the card whose password was set above. The wrong one comes first, to show
    // that a refusal does not spoil the later correct check. An empty answer stands for a dialog
    // that had to be closed by hand.
    const Case checks[] = {{"654321", std::nullopt, "密码错误请重输"}, {"123456", true, ""}};
    for (const Case& c : checks) {
        auto check = StorePayDialog::showStorePageValid(&*window_, "950002", "13800000002");
        auto* valid = shown<StorePayDialog>();
        ASSERT_NE(valid, nullptr);
        type(valid->firstField(), c.typed);
        QTest::keyClick(valid->firstField(), Qt::Key_Return); // sends at once
        // A right password ends the task and a wrong one shows the error line. The task is asked
        // first because a finished dialog may already be deleted, and the short circuit then keeps
        // its error line from being touched.
        ASSERT_TRUE(waitUntil([&] { return check.isReady() || !valid->errorLine()->isHidden(); }));
        if (!c.answer) {
            EXPECT_EQ(valid->errorLine()->text(), QString::fromUtf8(c.error));
            EXPECT_TRUE(valid->firstField()->text().isEmpty());
            valid->closeDialog();
        }
        EXPECT_EQ(testsupport::waitFor(check), c.answer);
    }
}

TEST_F(StoredValueCheckTest, ARefusedSetDoesNotCountAsAPassword)
{
    // The HTTP status is 200 and the inner message speaks of success, but the outer code is 500.
    // The outer code has to decide, or the dialog would close with a password the server never
    // stored.
    backendsim::Fault refused;
    refused.status = 200;
    refused.body = R"({"code":500,"message":"设置失败","data":{"message":"设置成功"}})";
    sim().setFault("/sale/shopsale/baseInfo/updateVipPassword", refused);
    auto set = StorePayDialog::showStorePageSet(&*window_, "950002");
    auto* dialog = shown<StorePayDialog>();
    ASSERT_NE(dialog, nullptr);
    type(dialog->firstField(), "123456");
    type(dialog->secondField(), "123456");
    QTest::keyClick(dialog->secondField(), Qt::Key_Return);
    waitUntil([&] { return sent("baseInfo/updateVipPassword") == 1; });
    QApplication::processEvents();
    EXPECT_FALSE(set.isReady()); // still open
    dialog->closeDialog();
    EXPECT_EQ(testsupport::waitFor(set), std::nullopt);
}

TEST_F(StoredValueCheckTest, TheSmsCodeIsSentOnceAndChecked)
{
    auto check = SMSDialog::showSMSDialog(&*window_, "13800000001", QStringLiteral("短信验证"));
    auto* dialog = shown<SMSDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleArea()->findChild<QLabel*>()->text(), "短信验证");
    EXPECT_EQ(dialog->sendButton()->text(), "获取验证码");
    // With no code sent there is nothing to compare with, so submit() refuses and shows the
    // invalid-code toast.
    EXPECT_FALSE(dialog->submit()); // nothing sent yet
    EXPECT_TRUE(toasts().contains(SMSDialog::kInvalid));

    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton); // at once again: nothing
    waitUntil([&] { return toasts().contains("0 发送成功"); });
    ASSERT_EQ(sent("bill/sendSMS"), 1u);
    // The dialog makes up the code and sends it along in the request, which is where the test can
    // read what the member would receive.
    const QString code = QString::fromStdString(lastSent("bill/sendSMS")["code"].get<std::string>());
    EXPECT_TRUE(QRegularExpression("^\\d{6}$").match(code).hasMatch());
    EXPECT_FALSE(logged(code));
    EXPECT_EQ(dialog->sendButton()->text(), "重获验证码60");

    // Picks a code that is wrong for certain: 000000, or 111111 in the one case where 000000 is
    // the real code.
    type(dialog->codeField(), "000000" == code ? "111111" : "000000");
    EXPECT_FALSE(dialog->submit());
    // A wrong code leaves the dialog open with its digits still in the field; they must go before
    // the right code is typed.
    dialog->codeField()->clear();
    type(dialog->codeField(), code.toLatin1().constData());
    EXPECT_TRUE(dialog->submit());
    EXPECT_TRUE(testsupport::waitFor(check));
}

TEST_F(StoredValueCheckTest, TheCountdownRunsOnAcrossDialogs)
{
    SmsCountdown& c = SmsCountdown::instance();
    c.start();
    // Ticks are given by hand so that no real time has to pass: 60 less 20 leaves the 40 that the
    // new dialog's button must show.
    for (int i = 0; i < 20; ++i)
        c.tick();
    // No title is passed, so the dialog falls back on its password-reset title.
    auto check = SMSDialog::showSMSDialog(&*window_, "13800000001");
    auto* dialog = shown<SMSDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleArea()->findChild<QLabel*>()->text(), "重置支付密码");
    EXPECT_EQ(dialog->sendButton()->text(), "重获验证码40");
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    EXPECT_EQ(sent("bill/sendSMS"), 0u); // not yet
    // The remaining 40 ticks bring the count to zero, and the dialog that is already open must
    // offer sending again.
    for (int i = 0; i < 40; ++i)
        c.tick();
    EXPECT_EQ(dialog->sendButton()->text(), "获取验证码");
    EXPECT_TRUE(c.maySend());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(testsupport::waitFor(check));
}

// A reply with both Result and Message is shown as the two joined by a blank. If Result is
// missing, or the reply is no XML, the text is shown unchanged.
TEST(SmsReply, TheReplyIsShownAsTheGatewayMeantIt)
{
    EXPECT_EQ(checkout::smsReplyText("<r><Result>0</Result><Message>OK</Message></r>"), "0 OK");
    EXPECT_EQ(checkout::smsReplyText("<r><Message>OK</Message></r>"), "<r><Message>OK</Message></r>");
    EXPECT_EQ(checkout::smsReplyText("发送成功"), "发送成功");
    // The entity points at a local file, whose content must not end up in the text shown.
    const QString entity = R"(<!DOCTYPE r [<!ENTITY x SYSTEM "file:///etc/passwd">]><r><Result>&x;</Result><Message>m</Message></r>)";
    EXPECT_FALSE(checkout::smsReplyText(entity).contains("root:"));
}

// Adds a saved cash register and store, whose ids the bookings must carry, and replaces the cash
// drawer with a counter. The window and login come from the base fixture, whose TearDown is used
// as it is.
class CashBoxDialogTest : public StoredValueCheckTest {
protected:
    void SetUp() override
    {
        StoredValueCheckTest::SetUp();
        settings::StoreCashier cashier;
        cashier.id = QStringLiteral("400001");
        ASSERT_TRUE(run(settings::SpTool::saveCashierInfo(cashier)));
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
    }
    checkout::CashBoxDialog* openDialog()
    {
        // Takes the till's real services and swaps only the drawer, so bookings still travel to
        // the simulator.
        checkout::CashBoxDialog::Services s = checkout::CashBoxDialog::Services::fromTill();
        s.openDrawer = [this](QObject*) -> QCoro::Task<void> {
            ++drawers;
            co_return;
        };
        auto* dialog = new checkout::CashBoxDialog(s);
        result = dialog->show(&*window_);
        QApplication::processEvents();
        return dialog;
    }
    int drawers = 0;
    // Kept in the fixture so that the task outlives openDialog(); each call replaces the one
    // before.
    std::optional<QCoro::Task<QVariant>> result;
};

TEST_F(CashBoxDialogTest, DepositAndTakeOutAreBookedWithTheirSign)
{
    struct Case {
        const char* typed;
        bool takeOut;
        double amount;
        long long type;
    };
    // The sign and the type go together: taking out 50 is booked as -50 with type 1, deposits stay
    // positive with type 0. "007" shows that leading zeros do not matter.
    const Case cases[] = {{"50", true, -50, 1}, {"007", false, 7, 0}, {"12.5", false, 12.5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* dialog = openDialog();
        // Emptied first, so that the typed digits are not added to a text the field may open with.
        dialog->field()->setText(QString());
        type(dialog->field(), c.typed);
        QTest::mouseClick(c.takeOut ? dialog->takeOutButton() : dialog->depositButton(), Qt::LeftButton);
        waitUntil([&] { return result->isReady(); });
        const core::Json body = lastSent("cashbox/insertPayment");
        EXPECT_EQ(body["amount"].get<double>(), c.amount);
        EXPECT_EQ(body["paymentType"], c.type);
        EXPECT_EQ(body["cashierId"], "400001");
        EXPECT_EQ(body["etypeId"], "200001");
        EXPECT_EQ(body["otypeId"], "300001");
        // The dialog closes with the amount as typed, without sign.
        EXPECT_EQ(core::Decimal::parseOr0(testsupport::waitFor(std::move(*result)).toString()), core::Decimal::parseOr0(c.typed));
    }
    // One opening for each of the three bookings, whichever way the money went.
    EXPECT_EQ(drawers, 3);
}

TEST_F(CashBoxDialogTest, NothingIsBookedWithoutAmountOrCashRegister)
{
    auto* dialog = openDialog();
    dialog->field()->setText("0");
    QTest::mouseClick(dialog->depositButton(), Qt::LeftButton);
    EXPECT_TRUE(toasts().contains("请输入金额"));
    QTest::mouseClick(dialog->changeButton(), Qt::LeftButton); // the drawer only
    // A count of one also shows that the refused deposit before it did not open the drawer.
    EXPECT_EQ(drawers, 1);
    // Saves an empty register, so that the 20 entered next is a good amount and only the missing
    // register can stop the booking.
    ASSERT_TRUE(run(settings::SpTool::saveCashierInfo(settings::StoreCashier())));
    dialog->field()->setText("20");
    QTest::mouseClick(dialog->depositButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(sent("cashbox/insertPayment"), 0u);
    EXPECT_FALSE(result->isReady());
    dialog->closeDialog();
}

// The password may come from a card reader, typed as a scanner types: the
// dialog opens with the keyboard in its first box, so the code and its
// Enter need no tap first.
TEST_F(StoredValueCheckTest, ThePasswordBoxTakesACodeWithNoTapFirst)
{
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // checks below would fail without this wait.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&*window_));
    struct Case {
        const char* name;
        StorePayType mode;
    };
    const Case cases[] = {{"check", StorePayType::validPwd}, {"set", StorePayType::setPwd}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new StorePayDialog(c.mode, "950002", "13800000002");
        auto result = dialog->show(&*window_);
        ASSERT_EQ(shown<StorePayDialog>(), dialog);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), dialog->firstField()) << "the dialog opened without the keyboard in its box";
        // The keys are handed the window and not a field, so they reach the first box only if the
        // dialog put the focus there itself.
        testsupport::KeysAtPace keys(&*window_);
        keys.scan(QStringLiteral("123456"));
        // The check's answer comes later: what was typed is still there.
        ASSERT_EQ(dialog->firstField()->text(), "123456") << "the code went nowhere";
        if (c.mode == StorePayType::validPwd) {
            // Sent at once: the check's request is under way.
            ASSERT_TRUE(waitUntil([&] { return sent("baseInfo/validVipPassword") == 1u; }));
            EXPECT_EQ(lastSent("baseInfo/validVipPassword")["password"], digestOf("100001123456").toStdString());
            ASSERT_TRUE(waitUntil([&] { return result.isReady() || !dialog->errorLine()->isHidden(); }));
        } else {
            EXPECT_EQ(QApplication::focusWidget(), dialog->secondField()) << "Enter did not lead on to the confirm box";
        }
        // In set mode only the first box has been filled, so the dialog is still open here. A
        // check that was refused is closed the same way.
        if (!result.isReady())
            dialog->closeDialog();
        ASSERT_TRUE(waitUntil([&] { return result.isReady(); }));
    }
}
