// Paying from a member's stored value on the real screens against the
// simulator: the normal sale page with a demo member, the checkout opened
// with its total button ("收银"), the stored-value way it preselects, and
// the real password and SMS dialogs typed into. The demo members: 王芳
// (13800000001) has the payment password 123456, principal 500 and gift 50;
// 李强 (13800000002) has no password and principal 100 without a total.
//
// And the back end's save exceptions: its validation or save answering
// ERROR or CONFIRM with an exception list, shown over the checkout and over
// the sale page (quick scan pay), each entry expandable, and the bill saved
// only after "继续".
#include "SaleScreensFixture.h"

#include "backend/EncryptionTool.h"
#include "checkout/StoredValueCheck.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "member/VipSearchDialogs.h"
#include "sale/ExceptionItemWidget.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using checkout::SMSDialog;
using checkout::StorePayDialog;

class StoredValueScreensTest : public SaleScreensFixture {
protected:
    void SetUp() override
    {
        SaleScreensFixture::SetUp();
        checkout::SmsCountdown::instance().reset();
    }
    void TearDown() override
    {
        checkout::SmsCountdown::instance().reset();
        SaleScreensFixture::TearDown();
    }

    // The store takes cash, scan pay and stored value, and wants stored-value
    // payments proven: by the payment password (0) or an SMS code (1).
    void storeWants(long long passwordType)
    {
        testsupport::saveDemoStore({testsupport::demoPayway("W1", "P1", 0, "现金"),
                                    testsupport::demoPayway("W2", "P2", 2, "聚合支付"),
                                    testsupport::demoPayway("W3", "P3", 3, "储值")});
        settings::StoreInfo store = *settings::SpTool::getStoreInfo();
        store.openStoreValuePassword = true;
        store.passwordType = passwordType;
        store.storedMoneyAtypeId = QStringLiteral("A900");
        store.storedMoneyAtypeName = QStringLiteral("会员储值");
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
    }
    static constexpr int kStoredValueLine = 2;

    // Two bottles rung up, then the member of this phone chosen on the
    // page's member panel and the bill priced for the member (`total`).
    void saleTo(const char* phone, const char* total)
    {
        openNormal();
        ringUp();
        tap(normal->memberPanel());
        auto* search = routeShown<member::SearchVipDialog>();
        ASSERT_NE(search, nullptr) << "no member search";
        QTest::keyClicks(search->phoneField(), QString::fromLatin1(phone));
        QTest::keyClick(search->phoneField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] {
            return page->business().vip && page->business().vip->vip->phone == QString::fromLatin1(phone);
        }));
        ASSERT_TRUE(waitUntil([&] { return page->business().goodsBillDto.currencyBillTotal == QLatin1String(total); }))
            << page->business().goodsBillDto.currencyBillTotal.toStdString();
    }
    // "收银": the checkout, paying the whole bill from the stored value.
    checkout::CheckoutDialog* openCheckout()
    {
        tap(normal->totalButton());
        checkout::CheckoutDialog* shown = checkoutShown();
        if (!shown)
            return nullptr;
        const checkout::AtypeInfoBean& line = shown->rules().paymentList.at(kStoredValueLine);
        EXPECT_TRUE(line.isSelected) << "the stored value is not preselected";
        EXPECT_EQ(line.total, page->business().goodsBillDto.currencyBillTotalValue());
        return shown;
    }
    void confirmCheckout(checkout::CheckoutDialog* open)
    {
        ASSERT_NE(open, nullptr);
        tap(open->panel()->keypad()->key(QStringLiteral("确定")));
    }
    // The store wanting this proof, two bottles sold to the member of this
    // phone, the checkout opened and its "确定" pressed: the check shows.
    void submitStoredValue(long long passwordType, const char* phone, const char* total)
    {
        storeWants(passwordType);
        ASSERT_NO_FATAL_FAILURE(saleTo(phone, total));
        dialog = openCheckout();
        ASSERT_NE(dialog, nullptr);
        confirmCheckout(dialog);
    }
    // `cancel` pressed on the check `shown`: the checkout stays open with
    // nothing sent, and its next "确定" asks again with a new check.
    template <class Check>
    Check* cancelAndSubmitAgain(Check* shown, QWidget* cancel)
    {
        tap(cancel);
        EXPECT_TRUE(waitUntil([&] { return !window->navigator()->contains(shown); })) << "the check stayed";
        EXPECT_TRUE(checkoutOpen());
        EXPECT_EQ(sent("validationGoodsBill"), 0u);
        confirmCheckout(dialog);
        return routeShown<Check>();
    }
    // The bill is settled: a new one on the page, the checkout gone.
    bool settled()
    {
        return waitUntil([&] { return lines().empty() && !checkoutOpen(); }, 10000);
    }

    static void typeInto(QLineEdit* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    static void enter(QLineEdit* field) { QTest::keyClick(field, Qt::Key_Return); }
    static QString titleOf(kit::BaseCommonDialog* dialog)
    {
        auto* label = dialog ? dialog->titleArea()->findChild<QLabel*>() : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    }
    static QString digestOf(const QString& password)
    {
        const QByteArray text = (QStringLiteral("100001") + password).toUtf8(); // the demo company's profile
        return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
    }
    bool logged(const QString& text) const
    {
        return std::any_of(logLines.begin(), logLines.end(), [&](const QString& l) { return l.contains(text); });
    }
    size_t passwordCalls(const char* call) { return sim().requestsTo(std::string("/sale/shopsale/baseInfo/") + call).size(); }
    // The codes the simulator was asked to text to this phone, in order.
    QStringList smsSentTo(const char* phone)
    {
        QStringList codes;
        sim().withStore([&](backendsim::Store& s) {
            for (const auto& row : s.query("SELECT code FROM sim_sms WHERE phone = ? ORDER BY rowid", {std::string(phone)}))
                codes << QString::fromStdString(row["code"].get<std::string>());
        });
        return codes;
    }
    // The SMS check on top: a code sent by its own button, then typed.
    void passSms(SMSDialog* sms, const char* phone)
    {
        ASSERT_NE(sms, nullptr) << "no SMS check";
        const qsizetype before = smsSentTo(phone).size();
        tap(sms->sendButton());
        ASSERT_TRUE(waitUntil([&] { return smsSentTo(phone).size() > before; })) << "no code sent";
        const QString code = smsSentTo(phone).back();
        typeInto(sms->codeField(), code);
        tap(sms->confirmButton());
        EXPECT_FALSE(logged(code)) << "the SMS code reached the log";
    }
    // The stored-value payment of the saved bill as the till sent it.
    core::Json storedValuePayment(const core::Json& saveBody)
    {
        for (const core::Json& p : saveBody["goodsBill"]["payment"])
            if (p["paywayType"] == 3)
                return p;
        return core::Json();
    }

    checkout::CheckoutDialog* dialog = nullptr;
};

// 王芳 pays 5.40 (her rights card takes 10 %): principal 500 of 550 gives
// 4.91 paid in and 0.49 of gift.
TEST_F(StoredValueScreensTest, TheRightPasswordSavesTheBillWithItsStoredValuePayment)
{
    ASSERT_NO_FATAL_FAILURE(submitStoredValue(0, "13800000001", "5.04"));

    // A wrong password is refused in the dialog; nothing is saved.
    StorePayDialog* password = routeShown<StorePayDialog>();
    ASSERT_NE(password, nullptr) << "no password dialog";
    EXPECT_EQ(titleOf(password), "请输入储值支付密码");
    EXPECT_TRUE(password->resetLink()->isVisible());
    typeInto(password->firstField(), QStringLiteral("654321"));
    enter(password->firstField());
    ASSERT_TRUE(waitUntil([&] { return password->errorLine()->isVisible(); }));
    EXPECT_EQ(password->errorLine()->text(), "密码错误请重输");
    EXPECT_TRUE(password->firstField()->text().isEmpty());
    EXPECT_EQ(passwordCalls("validVipPassword"), 1u);

    // "取消": the checkout stays, and its next "确定" asks again.
    password = cancelAndSubmitAgain(password, buttonShown(QStringLiteral("取消")));
    ASSERT_NE(password, nullptr) << "a new submit did not ask again";

    typeInto(password->firstField(), QStringLiteral("123456"));
    tap(password->confirmButton());
    ASSERT_TRUE(settled()) << "the bill was not saved after the right password";
    EXPECT_EQ(paidBills(), 1u);
    EXPECT_EQ(testsupport::lastRequestTo(sim(), "/sale/shopsale/baseInfo/validVipPassword").json()["password"],
              digestOf(QStringLiteral("123456")).toStdString());

    const core::Json save = testsupport::lastRequestTo(sim(), "/sale/shopsale/bill/submitGoodsBill").json();
    const core::Json paid = storedValuePayment(save);
    ASSERT_TRUE(paid.is_object()) << save["goodsBill"]["payment"].dump();
    EXPECT_EQ(paid["currencyAtypeTotal"], "4.58");
    EXPECT_EQ(paid["posCurrencyAtypeTotal"], "5.04");
    EXPECT_EQ(paid["atypeId"], "A900");
    EXPECT_EQ(paid["accountDetailType"], "ADVANCE_ACCOUNTS");
    EXPECT_EQ(save["storedValue"], "4.58");
    EXPECT_EQ(save["giveStoredValue"], "0.46");
    EXPECT_EQ(save["goodsBill"]["vipCardId"], "950001");
    EXPECT_EQ(drawers(), 0u); // no cash taken
    EXPECT_FALSE(logged(QStringLiteral("123456")));
    EXPECT_FALSE(logged(digestOf(QStringLiteral("123456"))));
}

// The answer of that save is lost; the next "确定" finds the bill saved and
// names it with the total the cashier saw, 5.04, not the 4.58 paid in
// without the gift part.
TEST_F(StoredValueScreensTest, ABillFoundSavedIsNamedWithTheTotalTheCashierSaw)
{
    ASSERT_NO_FATAL_FAILURE(submitStoredValue(0, "13800000001", "5.04"));
    StorePayDialog* password = routeShown<StorePayDialog>();
    ASSERT_NE(password, nullptr) << "no password dialog";
    sim().setFault("/sale/shopsale/bill/submitGoodsBill", testsupport::answerDropped());
    typeInto(password->firstField(), QStringLiteral("123456"));
    tap(password->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return sent("submitGoodsBill") == 1u && !dialog->submitting(); }));
    ASSERT_TRUE(checkoutOpen());
    const core::Json save = testsupport::lastRequestTo(sim(), "/sale/shopsale/bill/submitGoodsBill").json();
    ASSERT_EQ(save["storedValue"], "4.58");

    confirmCheckout(dialog);
    const QString told = dialogShown(QStringLiteral("单据已保存"));
    EXPECT_TRUE(told.contains(QStringLiteral("（¥5.04）"))) << told.toStdString();
    tap(buttonShown(QStringLiteral("知道了")));
    EXPECT_TRUE(settled());
    EXPECT_EQ(sent("submitGoodsBill"), 1u);
    EXPECT_EQ(paidBills(), 1u);
}

// 李强 has no password: the checkout has him set one, and setting it counts
// as the check for this checkout.
TEST_F(StoredValueScreensTest, AMemberWithoutAPasswordSetsOneAndPays)
{
    ASSERT_NO_FATAL_FAILURE(submitStoredValue(0, "13800000002", "5.32"));

    StorePayDialog* set = routeShown<StorePayDialog>();
    ASSERT_NE(set, nullptr) << "no set-password dialog";
    EXPECT_EQ(titleOf(set), "请设置储值支付密码");
    EXPECT_TRUE(set->secondField()->isVisible());
    // "取消" leaves the checkout open and the next "确定" asks again.
    set = cancelAndSubmitAgain(set, buttonShown(QStringLiteral("取消")));
    ASSERT_NE(set, nullptr) << "a new submit did not ask again";

    typeInto(set->firstField(), QStringLiteral("246810"));
    enter(set->firstField()); // on to the confirm field
    EXPECT_TRUE(set->secondField()->hasFocus());
    typeInto(set->secondField(), QStringLiteral("246810"));
    enter(set->secondField());
    ASSERT_TRUE(settled()) << "the bill was not saved after the password was set";

    const QString digest = digestOf(QStringLiteral("246810"));
    ASSERT_EQ(passwordCalls("updateVipPassword"), 1u);
    const core::Json update = testsupport::requestTo(sim(), "/sale/shopsale/baseInfo/updateVipPassword", 0).json();
    EXPECT_EQ(update["vipCardId"], "950002");
    EXPECT_EQ(update["password"], digest.toStdString());
    EXPECT_EQ(passwordCalls("validVipPassword"), 0u);
    EXPECT_TRUE(toastShown(QStringLiteral("支付密码设置成功")));
    // His record has no total: the balance is his principal, which pays all.
    const core::Json save = testsupport::lastRequestTo(sim(), "/sale/shopsale/bill/submitGoodsBill").json();
    EXPECT_EQ(storedValuePayment(save)["currencyAtypeTotal"], "5.32");
    EXPECT_EQ(save["storedValue"], "5.32");
    EXPECT_EQ(paidBills(), 1u);
    EXPECT_FALSE(logged(digest));
}

TEST_F(StoredValueScreensTest, AStoreThatChoosesSmsAsksForTheTextedCode)
{
    ASSERT_NO_FATAL_FAILURE(submitStoredValue(1, "13800000001", "5.04"));

    SMSDialog* sms = routeShown<SMSDialog>();
    ASSERT_NE(sms, nullptr) << "no SMS check";
    EXPECT_EQ(titleOf(sms), "短信验证");
    EXPECT_EQ(routeShown<StorePayDialog>(0), nullptr); // no password asked
    // "确定" before a code was sent, and "取消": nothing is saved.
    tap(sms->confirmButton());
    EXPECT_TRUE(toastShown(SMSDialog::kInvalid));
    sms = cancelAndSubmitAgain(sms, sms->cancelButton());
    ASSERT_NE(sms, nullptr) << "a new submit did not ask again";
    // A wrong code is refused; the texted one passes.
    tap(sms->sendButton());
    ASSERT_TRUE(waitUntil([&] { return smsSentTo("13800000001").size() == 1; }));
    const QString wrong = smsSentTo("13800000001")[0] == "000000" ? QStringLiteral("111111") : QStringLiteral("000000");
    typeInto(sms->codeField(), wrong);
    tap(sms->confirmButton());
    EXPECT_TRUE(window->navigator()->contains(sms));
    sms->codeField()->clear();
    checkout::SmsCountdown::instance().reset(); // the minute before a new code is up
    passSms(sms, "13800000001");
    ASSERT_TRUE(settled()) << "the bill was not saved after the SMS check";
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/sendSMS").size(), 2u);
    EXPECT_EQ(passwordCalls("validVipPassword"), 0u);
    EXPECT_TRUE(storedValuePayment(testsupport::lastRequestTo(sim(), "/sale/shopsale/bill/submitGoodsBill").json()).is_object());
    EXPECT_EQ(paidBills(), 1u);
}

// "重置密码" in the password dialog: the SMS check, then a new password;
// the checkout stays open and its next "确定" takes the new password.
TEST_F(StoredValueScreensTest, APasswordResetThroughSmsIsUsedByTheNextSubmit)
{
    ASSERT_NO_FATAL_FAILURE(submitStoredValue(0, "13800000001", "5.04"));
    StorePayDialog* password = routeShown<StorePayDialog>();
    ASSERT_NE(password, nullptr);

    tap(password->resetLink());
    SMSDialog* sms = routeShown<SMSDialog>();
    ASSERT_NE(sms, nullptr) << "the reset link opened no SMS check";
    EXPECT_EQ(titleOf(sms), "重置支付密码");
    passSms(sms, "13800000001");
    ASSERT_TRUE(waitUntil([&] { return password->rules().mode == checkout::StorePayType::resetPwd; }));
    EXPECT_EQ(titleOf(password), "重置支付密码");
    EXPECT_EQ(password->firstField()->placeholderText(), "请输入6位新密码");
    EXPECT_TRUE(password->secondField()->isVisible());
    EXPECT_FALSE(password->resetLink()->isVisible());

    typeInto(password->firstField(), QStringLiteral("135790"));
    typeInto(password->secondField(), QStringLiteral("135790"));
    enter(password->secondField());
    ASSERT_TRUE(waitUntil([&] { return !window->navigator()->contains(password); }));
    EXPECT_EQ(testsupport::lastRequestTo(sim(), "/sale/shopsale/baseInfo/updateVipPassword").json()["password"],
              digestOf(QStringLiteral("135790")).toStdString());
    QApplication::processEvents();
    EXPECT_TRUE(checkoutOpen()) << "a reset went on with the payment";
    EXPECT_EQ(sent("validationGoodsBill"), 0u);

    // The old password no longer passes; the new one does.
    confirmCheckout(dialog);
    password = routeShown<StorePayDialog>();
    ASSERT_NE(password, nullptr) << "the next submit did not ask for the password";
    typeInto(password->firstField(), QStringLiteral("123456"));
    enter(password->firstField());
    ASSERT_TRUE(waitUntil([&] { return password->errorLine()->isVisible(); }));
    typeInto(password->firstField(), QStringLiteral("135790"));
    enter(password->firstField());
    ASSERT_TRUE(settled()) << "the new password did not pay";
    EXPECT_EQ(paidBills(), 1u);
}

// ---- the back end's save exceptions

namespace {

// An answer of the validation or the save carrying two exceptions, the
// first with detail rows.
std::string exceptionAnswer(const char* resultType, const char* message)
{
    core::Json detail = core::Json::array();
    detail.push_back({{"pfullname", "雪碧 500ml"}, {"propValues", ""}, {"message", "库存不足"}});
    core::Json exceptions = core::Json::array();
    exceptions.push_back({{"message", message}, {"detailList", detail}});
    exceptions.push_back({{"message", nullptr}, {"detailList", core::Json::array()}});
    core::Json data = {{"resultType", resultType}, {"message", message}, {"exceptionInfo", exceptions}};
    return core::Json({{"code", 200}, {"message", ""}, {"data", data}}).dump();
}

struct SaveExceptionCase {
    const char* call;       // the bill call that answers with exceptions
    const char* resultType;
    const char* button;     // what the cashier presses
    bool saved;
};

std::ostream& operator<<(std::ostream& out, const SaveExceptionCase& c)
{
    return out << c.call << ' ' << c.resultType << ' ' << c.button;
}

} // namespace

class SaveExceptionScreensTest : public SaleScreensFixture {
protected:
    void answerWithExceptions(const char* call, const char* resultType)
    {
        const char* message = std::string(resultType) == "ERROR" ? "商品库存不足" : "存在低于成本价销售的商品，是否继续？";
        sim().setFault(std::string("/sale/shopsale/bill/") + call, {200, exceptionAnswer(resultType, message), 0, 1});
        title_ = QString::fromUtf8(message);
    }
    // The dialog titled with the answer's message, its list shown and the
    // first entry's details opened with its "展开".
    kit::CustomDialog* exceptionDialogShown()
    {
        kit::CustomDialog* found = nullptr;
        waitUntil([&] {
            for (auto* d : window->findChildren<kit::CustomDialog*>())
                if (d->isVisible() && d->titleLabel() && d->titleLabel()->property("plainText") == title_)
                    found = d;
            return found != nullptr;
        });
        if (!found)
            return nullptr;
        const auto entries = found->findChildren<sale::ExceptionItemWidget*>();
        EXPECT_EQ(entries.size(), 2);
        if (entries.size() == 2) {
            EXPECT_EQ(entries[0]->titleLabel()->text(), title_);
            EXPECT_EQ(entries[1]->titleLabel()->text(), "保存失败，请联系管理员！");
            EXPECT_EQ(entries[1]->toggle(), nullptr); // no details, no toggle
            EXPECT_FALSE(entries[0]->details()->isVisible());
            tap(entries[0]->toggle());
            EXPECT_TRUE(entries[0]->details()->isVisible());
            EXPECT_EQ(entries[0]->toggle()->text(), "收起");
            EXPECT_TRUE(static_cast<QLabel*>(entries[0]->details())->text().contains("雪碧 500ml  库存不足"));
        }
        return found;
    }
    QString title_;
};

class CheckoutSaveExceptionsTest : public SaveExceptionScreensTest,
                                   public ::testing::WithParamInterface<SaveExceptionCase> {};

TEST_P(CheckoutSaveExceptionsTest, TheCashierSeesTheExceptionsAndDecides)
{
    const SaveExceptionCase& c = GetParam();
    openNormal();
    ringUp();
    answerWithExceptions(c.call, c.resultType);
    tap(normal->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    tap(dialog->panel()->wayButton(0)); // cash, the whole amount
    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));

    ASSERT_NE(exceptionDialogShown(), nullptr) << "no dialog with the exceptions over the checkout";
    tap(buttonShown(QString::fromUtf8(c.button)));
    if (c.saved) {
        ASSERT_TRUE(waitUntil([&] { return lines().empty() && !checkoutOpen(); }, 10000)) << "not saved after 继续";
        EXPECT_EQ(paidBills(), 1u);
        EXPECT_EQ(testsupport::lastRequestTo(sim(), "/sale/shopsale/bill/submitGoodsBill").json()["goodsBill"]["confirm"], true);
        EXPECT_TRUE(waitUntil([&] { return drawers() == 1u; })) << paper().dump().toStdString();
    } else {
        ASSERT_TRUE(waitUntil([&] { return !dialog->submitting(); }));
        EXPECT_TRUE(checkoutOpen());
        EXPECT_EQ(paidBills(), 0u);
        EXPECT_FALSE(lines().empty());
        EXPECT_EQ(drawers(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CheckoutSaveExceptionsTest,
    ::testing::Values(SaveExceptionCase{"validationGoodsBill", "ERROR", "确定", false},
                      SaveExceptionCase{"validationGoodsBill", "CONFIRM", "取消", false},
                      SaveExceptionCase{"validationGoodsBill", "CONFIRM", "继续", true},
                      SaveExceptionCase{"submitGoodsBill", "ERROR", "确定", false},
                      SaveExceptionCase{"submitGoodsBill", "CONFIRM", "取消", false},
                      SaveExceptionCase{"submitGoodsBill", "CONFIRM", "继续", true}));

// Quick scan pay validates the bill on the sale page itself: its dialogs
// show over the page, and only "继续" goes on to the payment code.
TEST_F(SaveExceptionScreensTest, QuickScanPayShowsTheExceptionsOverTheSalePage)
{
    openNormal();
    ringUp();
    const SaveExceptionCase cases[] = {{"validationGoodsBill", "ERROR", "确定", false},
                                       {"validationGoodsBill", "CONFIRM", "取消", false},
                                       {"validationGoodsBill", "CONFIRM", "继续", true}};
    for (const SaveExceptionCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        answerWithExceptions(c.call, c.resultType);
        const size_t validations = sent("validationGoodsBill");
        altKey(Qt::Key_F);
        ASSERT_NE(exceptionDialogShown(), nullptr) << "no dialog with the exceptions over the page";
        EXPECT_EQ(sent("validationGoodsBill"), validations + 1);
        tap(buttonShown(QString::fromUtf8(c.button)));
        if (c.saved) {
            ASSERT_TRUE(testsupport::scanPaymentCode(window.get(), QStringLiteral("13456789011")))
                << "no payment code asked after 继续";
            ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the payment";
            EXPECT_EQ(paidBills(), 1u);
        } else {
            ASSERT_TRUE(waitUntil([&] { return !normal->scanPay().running(); }));
            EXPECT_EQ(sent("payOrderAndSaveBill"), 0u);
            EXPECT_FALSE(lines().empty());
        }
    }
}

// The alert without exceptions: a sale in a store without payment ways.
TEST_F(SaveExceptionScreensTest, ASaleWithoutPaymentWaysIsStoppedByAnAlert)
{
    testsupport::saveDemoStore({});
    openNormal();
    ringUp();
    tap(normal->totalButton());
    QPointer<kit::CustomDialog> alert;
    ASSERT_TRUE(waitUntil([&] {
        for (auto* d : window->findChildren<kit::CustomDialog*>())
            if (d->isVisible() && d->descLabel() && d->descLabel()->property("plainText") == "没有配置账户")
                alert = d;
        return alert != nullptr;
    })) << "no alert";
    EXPECT_TRUE(alert->findChildren<sale::ExceptionItemWidget*>().isEmpty());
    tap(buttonShown(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return !alert || !alert->isVisible(); }));
    EXPECT_FALSE(checkoutOpen());
    EXPECT_EQ(sent("validationGoodsBill"), 0u);
}
