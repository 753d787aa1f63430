// Closing a sale bill: the checks before the checkout, the payment ways it
// offers, the hand-over and the new bill, the back end's validation answers,
// the offline save and the reprint of the last bill.
#include "SubmitTestFixture.h"

#include "backend/OfflineMode.h"
#include "localdb/BillDBManager.h"
#include "localdb/DatabaseHelper.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using core::Decimal;
using model::BillType;
using model::GoodsBillDto;
using sale::BillSubmit;
using submittest::goodsLine;
using submittest::way;

namespace {

// One row for getAtypeMessage. The total is kept as text because the bill holds it as text, and
// reversed is the balanceReverse expected afterwards, where an unset flag counts as false.
struct CaptionCase {
    BillType kind;
    const char* total;
    const char* name;
    const char* info;
    bool reversed;
};

// The offered list and the verdict are expected separately, because a store can have ways to offer
// and still have none that can settle a bill.
struct WaysCase {
    const char* what;
    std::vector<long long> types;
    bool offline;
    std::vector<long long> offeredTypes;
    bool usable;
};

// A way without a type becomes -1 instead of being skipped, so the result has one entry per way,
// in the same order, and a missing type shows up in the comparison.
std::vector<long long> typesOf(const std::vector<settings::StorePayway>& ways)
{
    std::vector<long long> out;
    for (const auto& w : ways)
        out.push_back(w.paywayType.value_or(-1));
    return out;
}

} // namespace

TEST(SubmitRules, CaptionsTurnTheBalanceRoundForMoneyPaidBack)
{
    // A return of 10 counts as money paid out although its total is positive. An exchange goes by
    // the sign: 0 still reads as money received, while -0.5 turns both captions and sets the
    // reverse flag. A goods transfer gets empty captions.
    const CaptionCase cases[] = {
        {BillType::SaleBill, "10", "收款金额：", "收款信息：", false},
        {BillType::SaleBackBill, "10", "付款金额：", "付款信息：", true},
        {BillType::SaleChangeBill, "0", "收款金额：", "收款信息：", false},
        {BillType::SaleChangeBill, "-0.5", "付款金额：", "付款信息：", true},
        {BillType::GoodsTrans, "10", "", "", false},
    };
    for (const auto& c : cases) {
        GoodsBillDto bill;
        bill.currencyBillTotal = QString::fromLatin1(c.total);
        const auto captions = sale::getAtypeMessage(bill, c.kind);
        EXPECT_EQ(captions.at("afullnameCation"), QString::fromUtf8(c.name)) << c.total;
        EXPECT_EQ(captions.at("atypeTotalCation"), QString::fromUtf8(c.info)) << c.total;
        // getAtypeMessage returns the captions and also writes balanceReverse into the bill it is
        // given, so the flag is read from the bill after the call.
        EXPECT_EQ(bill.balanceReverse.value_or(false), c.reversed) << c.total;
    }
}

TEST(SubmitRules, ExceptionDetailRowsJoinNamePropertiesAndMessage)
{
    model::BillSaveExceptionDetailDTO blank;
    model::BillSaveExceptionDetailDTO noProps;
    noProps.pfullname = QStringLiteral("可乐");
    noProps.message = QStringLiteral("库存不足");
    model::BillSaveExceptionDetailDTO full = noProps;
    full.propValues = QStringLiteral("红色");
    // A blank text so far gets no line break before the next row.
    EXPECT_EQ(sale::createSaveExceptionMessage({blank, noProps}), QStringLiteral("  可乐  库存不足"));
    // Name, properties and message are joined by single spaces, and missing properties keep their
    // place: that is why the first row has two spaces between name and message, and the second has
    // 红色 between them.
    EXPECT_EQ(sale::createSaveExceptionMessage({noProps, full}), QStringLiteral("可乐  库存不足\n可乐 红色 库存不足"));
    EXPECT_EQ(sale::createSaveExceptionMessage({}), QString());

    model::BillSaveResultDto answer;
    // This exception carries only detail rows, neither a title nor a message, so the entry has to
    // fall back to the general failure title.
    model::BillSaveExceptionDto untitled;
    untitled.detailList = std::vector<model::BillSaveExceptionDetailDTO>{full};
    answer.exceptionInfo = std::vector<model::BillSaveExceptionDto>{untitled};
    const auto entries = sale::saveExceptionEntries(answer);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].title, QStringLiteral("保存失败，请联系管理员！"));
    EXPECT_EQ(entries[0].detail, QStringLiteral("可乐 红色 库存不足"));
}

TEST(SubmitRules, PaymentWaysOfferedOnlineAndOffline)
{
    // Type 2 is scan pay and type 3 stored value. Offline both are taken out, so {2, 3, 0} leaves
    // {0}. Online nothing is taken out, yet {3, 3} is offered and still not usable, because stored
    // value alone cannot carry a checkout.
    const WaysCase cases[] = {
        {"online keeps every way", {2, 3, 0}, false, {2, 3, 0}, true},
        {"offline drops scan pay and stored value", {2, 3, 0}, true, {0}, true},
        {"offline with only scan pay and stored value", {2, 3}, true, {}, false},
        {"online with only stored value", {3, 3}, false, {3, 3}, false},
        {"no ways", {}, false, {}, false},
    };
    for (const auto& c : cases) {
        std::vector<settings::StorePayway> ways;
        for (long long t : c.types)
            ways.push_back(way("W", "P", t));
        const auto chosen = sale::choosePayways(ways, c.offline);
        EXPECT_EQ(typesOf(chosen.offered), c.offeredTypes) << c.what;
        EXPECT_EQ(chosen.usable(), c.usable) << c.what;
    }
    // A reference way without id is no usable way.
    std::vector<settings::StorePayway> noId{way("W", "P", 0)};
    // The same type 0 way is usable in the table above, so taking away its id is the one thing
    // that can turn the verdict here.
    noId[0].id.reset();
    EXPECT_FALSE(sale::choosePayways(noId, false).usable());
}

TEST(SubmitRules, BackFillCopiesTheSavedIdentityIntoBothBills)
{
    GoodsBillDto saved, bill;
    bill.vchcode = QStringLiteral("OLD");
    // Without an answer the bill must keep the code it had. Clearing it here would lose the bill's
    // identity after a failed submit.
    sale::backFillBillAfterSubmit(std::nullopt, saved, bill);
    EXPECT_EQ(bill.vchcode, QStringLiteral("OLD"));

    model::PayResult answer;
    answer.resultDTO = model::BillSaveResultDto::fromMap(core::Json{
        {"vchcode", "7000000001"}, {"billNumber", "XS-1"}, {"invoiceSign", "N"}});
    sale::backFillBillAfterSubmit(answer, saved, bill);
    // Both the saved copy and the page's bill must carry the new identity. If only one were
    // filled, the two would name different bills.
    for (const GoodsBillDto* b : {&saved, &bill}) {
        EXPECT_EQ(b->vchcode, QStringLiteral("7000000001"));
        EXPECT_EQ(b->number, QStringLiteral("XS-1"));
        EXPECT_EQ(b->date, QString()); // the answer had no date
        EXPECT_EQ(b->invoiceSign, QStringLiteral("N"));
    }

    // The save answer as it comes over the wire: an absent or null bill date
    // gives the empty text, never no date.
    struct Case {
        const char* what;
        const char* answer;
        const char* date;
    } cases[] = {
        {"no date", R"({"resultDTO":{"vchcode":"7000000002"}})", ""},
        {"null date", R"({"resultDTO":{"vchcode":"7000000002","billDate":null}})", ""},
        {"a date", R"({"resultDTO":{"vchcode":"7000000002","billDate":"2026-12-15 10:00:00"}})", "2026-12-15 10:00:00"},
    };
    for (const auto& c : cases) {
        GoodsBillDto s, b;
        // The bill starts with an older date so that an empty result proves the date was
        // overwritten. Had it started empty, a skipped assignment would pass unnoticed.
        b.date = QStringLiteral("2026-12-01 08:00:00");
        sale::backFillBillAfterSubmit(model::PayResult::fromJson(core::Json::parse(c.answer)), s, b);
        EXPECT_EQ(b.date, QString::fromUtf8(c.date)) << c.what;
        EXPECT_EQ(s.date, QString::fromUtf8(c.date)) << c.what;
        // The date must also leave as a text: with no date in the answer the bill serialises ""
        // and not null.
        EXPECT_EQ(b.toJson()["date"], c.date) << c.what;
    }
}

class SubmitTest : public submittest::SubmitFixture {};

TEST_F(SubmitTest, ChecksBeforeSettlingDropZeroLinesFirstAndRefuse)
{
    // checkNextStep removes lines from the bill it is given, so linesLeft is counted on that bill
    // after the call, for refused bills as well as for passed ones.
    struct Case {
        const char* what;
        std::vector<model::GoodsDetailDto> lines;
        bool ways;
        bool passes;
        QString toast;
        bool alert;
        size_t linesLeft;
    };
    // The order of the checks shows in the lines left. In the second row the zero quantity line
    // goes first, then 1 × -0.01 is refused, which leaves 1 line. In the last row the zero line is
    // gone too before the missing ways raise the alert. A price of exactly 0 is allowed.
    const Case cases[] = {
        {"only zero quantities", {goodsLine("500001", "0", "2"), goodsLine("500002", "0", "3")}, true, false,
         BillSubmit::kNoGoods, false, 0},
        {"a line below 0", {goodsLine("500001", "1", "-0.01"), goodsLine("500002", "0", "3")}, true, false,
         BillSubmit::kNegativePrice, false, 1},
        {"a line of exactly 0 passes", {goodsLine("500001", "1", "0"), goodsLine("500002", "2", "1")}, true, true,
         QString(), false, 2},
        {"no payment ways", {goodsLine("500001", "1", "2"), goodsLine("500002", "0", "3")}, false, false, QString(), true,
         1},
    };
    for (const auto& c : cases) {
        // The screen is shared by all the cases and only ever appends, so its records are emptied
        // before each one.
        screen_.toasts.clear();
        screen_.alerts.clear();
        // No payment ways means a store without a list at all (nullopt), not a store with an empty
        // one.
        setWays(c.ways ? std::optional<std::vector<settings::StorePayway>>({way("W1", "P1", 0)}) : std::nullopt);
        GoodsBillDto bill;
        bill.outDetail = c.lines;
        EXPECT_EQ(run(submit_->checkNextStep(bill)), c.passes) << c.what;
        EXPECT_EQ(bill.outDetail.size(), c.linesLeft) << c.what;
        EXPECT_EQ(screen_.toasts, c.toast.isEmpty() ? QStringList() : QStringList{c.toast}) << c.what;
        // This has to be an ASSERT: the content of the first alert is read right after it, which
        // would be out of bounds on an empty list.
        ASSERT_EQ(screen_.alerts.size(), c.alert ? 1u : 0u) << c.what;
        if (c.alert) {
            EXPECT_EQ(screen_.alerts[0].content, BillSubmit::kNoAccount);
        }
    }
}

TEST_F(SubmitTest, AnExchangeNeedsBothSidesInThatOrder)
{
    GoodsBillDto bill;
    // With both sides empty, the incoming side is the one reported, and it is the only message.
    EXPECT_FALSE(run(submit_->checkNextStepChange(bill)));
    EXPECT_EQ(screen_.toasts, QStringList{"换入商品为空"});

    // With the incoming side filled, the check reaches the outgoing line, whose price of -1 is
    // refused with the same text as in a plain sale.
    bill.inDetail = {goodsLine("500001", "1", "2")};
    bill.outDetail = {goodsLine("500002", "1", "-1")};
    EXPECT_FALSE(run(submit_->checkNextStepChange(bill)));
    EXPECT_EQ(screen_.toasts.last(), BillSubmit::kNegativePrice);
}

TEST_F(SubmitTest, TheCheckoutGetsThePageBillAndEveryWayAndASavedBillMakesWayForANewOne)
{
    setLines({goodsLine("500001", "2", "2.5")});
    checkout_.answer = [](sale::CheckoutRequest&) { return false; }; // closed without saving
    run(submit_->doSubmit());
    ASSERT_EQ(checkout_.requests.size(), 1u);
    // This reference points into the double's request vector. The next doSubmit appends to that
    // vector and may move its elements, so nothing may read through it after that call.
    const sale::CheckoutRequest& r = checkout_.requests[0];
    // The checkout works on its own copy: nothing from outside changes
    // what it takes money for. Closed without saving, the copy comes back.
    ASSERT_NE(r.bill, nullptr);
    EXPECT_NE(r.bill.get(), &sale_->goodsBillDto);
    EXPECT_EQ(typesOf(r.payways), (std::vector<long long>{0, 2, 3}));
    ASSERT_TRUE(sale_->goodsBillDto.vchcode.has_value());
    // Copied out as a plain text, because the second submit clears the code on the page's bill and
    // the two have to be compared afterwards.
    const QString code = *sale_->goodsBillDto.vchcode;
    EXPECT_EQ(sale_->goodsBillDto.outDetail.size(), 1u); // closed: the bill stays as it was

    std::optional<QString> settledCode;
    // The code is read while the checkout is open. Returning true reports the bill as saved, which
    // lets the page go on to a new one.
    checkout_.answer = [&settledCode](sale::CheckoutRequest& r) {
        settledCode = r.bill->vchcode;
        return true;
    };
    // A manual discount is set so that the reset can be seen: a new bill that kept the 3 would
    // take it off the next customer's total.
    sale_->manualPreferentialTotal = Decimal(3);
    run(submit_->doSubmit());
    ASSERT_EQ(checkout_.requests.size(), 2u);
    EXPECT_EQ(settledCode, code) << "the same bill goes again";
    EXPECT_TRUE(sale_->goodsBillDto.outDetail.empty());
    EXPECT_FALSE(sale_->goodsBillDto.vchcode.has_value());
    EXPECT_EQ(sale_->manualPreferentialTotal, Decimal(0));
    // The notice about bills to be synchronised belongs to the offline save, so a sale closed
    // online must not raise it.
    EXPECT_EQ(screen_.syncDialogs, 0);
}

TEST_F(SubmitTest, WithoutAUsableWayTheCheckoutStaysShutAndTheBillKeepsItsCode)
{
    struct Case {
        const char* what;
        bool offline;
        std::vector<settings::StorePayway> ways;
    };
    // Each row has payment ways, but none that can settle the bill: offline both types are dropped
    // and nothing is left, online the stored value way stays on offer and does not count as
    // usable.
    const Case cases[] = {
        {"offline, only scan pay and stored value", true, {way("W2", "P2", 2), way("W3", "P3", 3)}},
        {"online, only stored value", false, {way("W3", "P3", 3)}},
    };
    for (const auto& c : cases) {
        // The mode and the ways are in place before the page is loaded again, and the line is
        // added after that, so each case submits a bill with one line under its own settings.
        backend::OfflineMode::setOffline(c.offline);
        setWays(c.ways);
        sale_->loadData();
        setLines({goodsLine("500001", "1", "2")});
        screen_.errorToasts.clear();
        run(submit_->doSubmit());
        EXPECT_EQ(screen_.errorToasts, QStringList{BillSubmit::kBadPayways}) << c.what;
        // The requests are not cleared between the cases, so this holds for the whole run so far:
        // the checkout has not been opened once.
        EXPECT_TRUE(checkout_.requests.empty()) << c.what;
        EXPECT_TRUE(sale_->goodsBillDto.vchcode.has_value()) << c.what;
    }
}

// The checkout's offline path: the bill is stored before the cashier hears
// it is, and what is stored has its lines even though the page empties the
// same bill right after.
TEST_F(SubmitTest, OfflineTheBillIsStoredWithItsLinesBeforeTheCashierIsTold)
{
    backend::OfflineMode::setOffline(true);
    setLines({goodsLine("500001", "2", "2.5"), goodsLine("500002", "1", "4")});
    // The double plays the offline checkout: it saves the copy it was handed and passes the result
    // on, so a failed save counts as a checkout closed without saving.
    checkout_.answer = [this](sale::CheckoutRequest& r) {
        EXPECT_EQ(typesOf(r.payways), (std::vector<long long>{0}));
        return submit_->saveOfflineBill(*r.bill);
    };
    const QString profile = settings::SpTool::getLoginUser().profileId.value_or(QString());
    // Reads the bills back from the profile's local database at each call, so it can be asked both
    // while the dialog shows and after the submit.
    auto storedBills = [&] {
        QSqlDatabase db = localdb::DatabaseHelper::instance().database(profile);
        return localdb::BillDBManager::selectSaleBill(db, profile).value();
    };
    size_t storedWhenTold = 0;
    // The count is taken at the moment the cashier is told. If the dialog came before the save, it
    // would be 0 here, even though the bill is found later.
    screen_.onSyncDialog = [&] { storedWhenTold = storedBills().size(); };
    run(submit_->doSubmit());

    EXPECT_EQ(screen_.syncDialogs, 1);
    EXPECT_EQ(storedWhenTold, 1u);
    const auto stored = storedBills();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].outDetail.size(), 2u);
    EXPECT_TRUE(sale_->goodsBillDto.outDetail.empty()); // the page went on to a new bill

    EXPECT_TRUE(screen_.errorToasts.isEmpty());

    // A store that cannot be opened: the cashier sees why, is not told the
    // bill was saved, and the bill stays on the page.
    EXPECT_FALSE(sale::OfflineBillSaver::save(stored[0], QStringLiteral("../x")).ok());
    // The database is closed before its file is removed, since an open connection could keep the
    // file in use or go on working with it, and the next save would then not meet the folder.
    localdb::DatabaseHelper::instance().close();
    const QString file = localdb::DatabaseHelper::filePath(profile);
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file)); // a folder where the file should be
    setLines({goodsLine("500001", "1", "2")});
    run(submit_->doSubmit());
    // Exactly one message: the direct call of the saver above reports through its result, so the
    // toast comes from the submit. The scripted answer from the first half is still in place and
    // runs the save again.
    ASSERT_EQ(screen_.errorToasts.size(), 1);
    EXPECT_TRUE(screen_.errorToasts[0].startsWith(BillSubmit::kOfflineSaveFailed));
    // Still 1 from the first bill, so the failed save has not told the cashier that anything was
    // stored.
    EXPECT_EQ(screen_.syncDialogs, 1);
    EXPECT_EQ(sale_->goodsBillDto.outDetail.size(), 1u);
}

TEST_F(SubmitTest, ReturnPaymentWaysComeFromTheBackEndOrAreRefused)
{
    const auto ways = run(submit_->getPaywayList(QStringLiteral("7000000001"), QStringLiteral("SaleBackBill"),
                                                 QStringLiteral("SaleNormal")));
    ASSERT_TRUE(ways.has_value());
    EXPECT_FALSE(ways->storePaywayList.empty());
    EXPECT_TRUE(screen_.errorToasts.isEmpty());

    // A copy of the store in use with only its id changed, so the refusal that follows can come
    // from nothing but the id.
    settings::StoreInfo unknown = *settings::SpTool::getStoreInfo();
    unknown.otypeId = QStringLiteral("399999");
    run(settings::SpTool::saveStoreInfo(unknown));
    EXPECT_FALSE(run(submit_->getPaywayList(QStringLiteral("7000000001"), QStringLiteral("SaleBackBill"),
                                            QStringLiteral("SaleNormal")))
                     .has_value());
    EXPECT_EQ(screen_.errorToasts, QStringList{"无支付方式或支付方式获取失败！"});
}

TEST_F(SubmitTest, ValidationAnswersAreShownAndOnlySuccessOrContinueGoOn)
{
    // Sets the page's lines, then validates a copy, as the checkout does, so the bill type is set
    // on the copy and the page's bill stays without the change.
    auto validate = [&](std::vector<model::GoodsDetailDto> lines) {
        setLines(std::move(lines));
        GoodsBillDto copy = sale_->goodsBillDto;
        copy.vchtype = QStringLiteral("SaleBill");
        return run(submit_->onLineSubmitBill(copy));
    };
    EXPECT_EQ(validate({goodsLine("500001", "2", "2.5")}), sale::ValidationOutcome::Proceed);
    // The amount sent is the bill's total, 2 × 2.5 = 5, as a text without trailing zeros.
    EXPECT_EQ(lastSent("validationGoodsBill")["payMoney"], "5");

    // Short of stock: the alert with the exceptions, and nothing saved.
    sim().exec("INSERT INTO sim_stock(profile_id, ptype_id, sku_id, qty) VALUES('100001', '500001', '0', 1)");
    // The row above leaves 1 in stock while the line asks for 2.
    EXPECT_EQ(validate({goodsLine("500001", "2", "2.5")}), sale::ValidationOutcome::Stopped);
    ASSERT_EQ(screen_.alerts.size(), 1u);
    EXPECT_EQ(screen_.alerts[0].title, QStringLiteral("商品库存不足"));
    ASSERT_EQ(screen_.alerts[0].entries.size(), 1u);
    EXPECT_EQ(screen_.alerts[0].entries[0].title, QStringLiteral("商品库存不足"));
    EXPECT_EQ(screen_.alerts[0].entries[0].detail, QStringLiteral("商品500001  库存不足"));
    EXPECT_EQ(sent("submitGoodsBill") + sent("payOrderAndSaveBill"), 0u);

    // Sold below cost: the cashier decides.
    for (bool go : {false, true}) {
        screen_.continueAnswer = go;
        // Price 3 against cost 4. The same bill is validated in both rounds, so only the cashier's
        // answer decides between Stopped and Proceed.
        EXPECT_EQ(validate({goodsLine("500003", "1", "3", "4")}),
                  go ? sale::ValidationOutcome::Proceed : sale::ValidationOutcome::Stopped);
    }
    ASSERT_EQ(screen_.confirms.size(), 2u);
    EXPECT_EQ(screen_.confirms[0].title, QStringLiteral("存在低于成本价销售的商品，是否继续？"));

    // Any other answer: the first exception's message; without exceptions
    // the answer's own message.
    const std::string path = "/sale/shopsale/bill/validationGoodsBill";
    // The request itself succeeds, with code 200 outside and inside. The refusal is only in
    // resultType, so checking the codes alone would let the sale go on.
    sim().setFault(path, {200, R"({"code":200,"message":"成功","data":{"resultType":"INIOVER","message":"期初未结束",)"
                               R"("exceptionInfo":[{"message":"请先完成期初"}]}})", 0, 1});
    EXPECT_EQ(validate({goodsLine("500002", "1", "1")}), sale::ValidationOutcome::Stopped);
    sim().setFault(path, {200, R"({"code":200,"message":"成功","data":{"resultType":"OTHER","message":"未知结果"}})", 0, 1});
    EXPECT_EQ(validate({goodsLine("500002", "1", "1")}), sale::ValidationOutcome::Stopped);
    // The first answer has both messages, and the exception's one wins over 期初未结束. The second has
    // no exceptions and shows its own.
    EXPECT_EQ(screen_.errorToasts, (QStringList{"请先完成期初", "未知结果"}));
}

TEST_F(SubmitTest, TheLastBillIsReprintedWhenThereIsOne)
{
    QStringList printed;
    // The printer is replaced by a coroutine that notes the code. Its captures live in the
    // function object that submit_ holds, so it must not be swapped while a print is running.
    submit_->printBillByVchcode = [&](QObject*, QString code) -> QCoro::Task<void> {
        printed << code;
        co_return;
    };
    // "0E-8" is zero written as a decimal with eight places. Comparing the text with "0" would
    // miss it and try to print a bill that does not exist.
    for (const char* none : {"", "0", "0E-8"}) {
        ASSERT_TRUE(run(settings::SpTool::saveLastVchCode(QString::fromLatin1(none))));
        run(submit_->doBeforeBill());
    }
    EXPECT_EQ(screen_.toasts, (QStringList{"不存在上单", "不存在上单", "不存在上单"}));
    ASSERT_TRUE(run(settings::SpTool::saveLastVchCode(QStringLiteral("7000000001"))));
    run(submit_->doBeforeBill());
    // Exactly one entry, which also proves that the three rounds without a last bill printed
    // nothing.
    EXPECT_EQ(printed, QStringList{"7000000001"});
}
