// The recharge page and the recharge records page on screen, through the
// simulator: quick keys, gear rows and the gift field, the confirm checks,
// a recharge through a payment page double, and the records' detail and void.
#include "SimFixture.h"
#include "TestSupport.h"
#include "core/Json.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/filters/FilterTimeRange.h"
#include "kit/pickers/ZeltoDateTimePicker.h"
#include "kit/widgets/ZeltoButton.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "member/MemberPaymentOpener.h"
#include "member/RechargeRecordPage.h"
#include "member/VipModel.h"
#include "member/VipRechargeModel.h"
#include "member/VipRechargePage.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using core::Json;
using namespace member::recharge;

class RechargeScreensTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.fullname = QStringLiteral("演示超市一店");
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
        home = new QLabel("home");
        window.navigator()->push(home);
        window.resize(1200, 900);
        window.show();
    }

    void TearDown() override
    {
        member::memberPaymentOpener() = nullptr;
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        QApplication::processEvents();
        SimTest::TearDown();
    }

    QWidget* top() const { return window.navigator()->top(); }
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }
    member::VipWithLevelAssertsRightsCardDTO demoMember()
    {
        auto r = run(member::VipModel::getVipWithLevelScoreRightsCardById(nullptr, QStringLiteral("950001"),
                                                                          QStringLiteral("300001")));
        return r.ok() && r.value() ? *r.value() : member::VipWithLevelAssertsRightsCardDTO{};
    }
    VipRechargePage* openRecharge()
    {
        RechargeDisplay quiet; // no customer display in tests
        auto* page = new VipRechargePage(demoMember(), quiet);
        window.navigator()->push(page);
        page->ensureBuilt();
        EXPECT_TRUE(waitUntil([&] { return page->state().visible().size() == 4; }));
        return page;
    }

    static QDateTime at(const char* text)
    {
        return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    RechargeRecordPage* openRecords(const QDateTime& createdAt)
    {
        auto* page = new RechargeRecordPage(nullptr, createdAt);
        window.navigator()->push(page);
        page->ensureBuilt();
        return page;
    }
    void tapRow(RechargeRecordPage* page, int row)
    {
        QListWidget* rows = page->rows();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(row)).center());
        QApplication::processEvents();
    }
    // Presses "作废" and gives the question it raises.
    kit::CustomDialog* pressVoid(RechargeRecordPage* page)
    {
        EXPECT_NE(page->voidButton(), nullptr);
        if (!page->voidButton())
            return nullptr;
        QTest::mouseClick(page->voidButton(), Qt::LeftButton);
        kit::CustomDialog* dialog = nullptr;
        waitUntil([&] { return (dialog = shownQuestion()) != nullptr; });
        return dialog;
    }
    // The question on screen (an answered one may wait to be deleted).
    kit::CustomDialog* shownQuestion() const
    {
        for (auto* d : window.findChildren<kit::CustomDialog*>())
            if (d->isVisible())
                return d;
        return nullptr;
    }
    static QString dialogText(kit::CustomDialog* dialog)
    {
        QStringList texts;
        for (auto* l : dialog->findChildren<QLabel*>())
            texts << l->text();
        return texts.join('\n');
    }
    void answer(kit::CustomDialog* dialog, int action)
    {
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->actions().at(static_cast<std::size_t>(action)), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return shownQuestion() == nullptr; }));
    }

    kit::MainWindow window;
    QWidget* home = nullptr;
};

TEST_F(RechargeScreensTest, KeysRowsAndTheGiftField)
{
    VipRechargePage* page = openRecharge();
    QTest::mouseClick(page->quickKey(false, 1), Qt::LeftButton);
    EXPECT_EQ(page->amountField()->text(), QStringLiteral("200"));
    ASSERT_EQ(page->gearList()->count(), 3); // 300, 200, 100

    QTest::mouseClick(page->quickKey(true, 2), Qt::LeftButton);
    EXPECT_EQ(page->giftField()->text(), QStringLiteral("50"));

    // The next gear up: the amount reaches it, the gift follows the gear.
    page->gearList()->setCurrentRow(0);
    emit page->gearList()->itemClicked(page->gearList()->item(0));
    EXPECT_EQ(page->amountField()->text(), QStringLiteral("300"));
    EXPECT_EQ(page->giftField()->text(), QStringLiteral("30"));
    EXPECT_FALSE(page->giftField()->isEnabled());
    EXPECT_FALSE(page->quickKey(true, 0)->isEnabled());

    // Typing keeps whole numbers; a leading zero goes.
    page->amountField()->clear();
    QTest::keyClicks(page->amountField(), "0012");
    EXPECT_EQ(page->amountField()->text(), QStringLiteral("12"));
    EXPECT_FALSE(page->state().currentGear()); // 12 is below the gear
    EXPECT_TRUE(page->giftField()->isEnabled());
    EXPECT_EQ(page->giftField()->text(), QStringLiteral("0"));
}

TEST_F(RechargeScreensTest, ConfirmChecksThenRechargesThroughThePaymentPage)
{
    VipRechargePage* page = openRecharge();
    std::optional<member::MemberPaymentRequest> asked;
    member::memberPaymentOpener() = [&asked](QWidget*, member::MemberPaymentRequest request) -> QCoro::Task<bool> {
        asked = request;
        model::PaymentDto cash;
        cash.atypeId = QStringLiteral("AT1");
        cash.paywayId = QStringLiteral("PW1");
        cash.paywayType = 0;
        cash.paywayFullname = QStringLiteral("现金");
        cash.currencyAtypeTotal = request.due.toQString();
        std::vector<model::PaymentDto> lines{cash};
        member::PostOnce once;
        const auto answer = co_await member::commitMemberPayment(nullptr, request, once, lines, std::nullopt, request.memo);
        co_return answer.recorded();
    };

    run(page->confirm());
    EXPECT_TRUE(toasts().contains(QStringLiteral("充值金额必须大于0")));
    EXPECT_FALSE(asked);

    QTest::mouseClick(page->quickKey(false, 0), Qt::LeftButton);
    page->state().memo = QStringLiteral("生日充值");
    run(page->confirm());
    ASSERT_TRUE(asked);
    EXPECT_TRUE(asked->recharge);
    ASSERT_EQ(asked->rows.size(), 4u);
    EXPECT_EQ(asked->rows[3].first, QStringLiteral("充值后余额"));
    EXPECT_EQ(asked->rows[3].second, QStringLiteral("￥650")); // 100 on a balance of 550
    const auto posted = sim().requestsTo("/sale/member/vipRecharge/recharge");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].json()["rechargeMoney"], 100);
    EXPECT_EQ(posted[0].json()["memo"], "生日充值");
    // Back on the page: the member again, the amounts at 0, the memo emptied.
    EXPECT_TRUE(waitUntil([&] { return page->amountField()->text() == QStringLiteral("0"); }));
    EXPECT_TRUE(page->state().memo.isEmpty());
}

// The records page opened on 14 December: the last three days, the demo
// recharges 974001 (valid) and 974002 (voided).
TEST_F(RechargeScreensTest, RecordsDetailAndVoid)
{
    testsupport::waitFor(settings::SpTool::savePermission(Json{{"shopsalerechargeRecordinvalidate", true}}));
    window.resize(1920, 1080);
    RechargeRecordPage* page = openRecords(at("2026-12-14 09:30:00"));
    ASSERT_TRUE(waitUntil([&] { return page->detail().has_value(); }));
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(QDir(testsupport::artefactDir()).filePath(QStringLiteral("recharge-records-1920x1080.png"))));
    EXPECT_EQ(page->timeRange()->startText(), QStringLiteral("2026-12-12 00:00:00"));
    EXPECT_EQ(page->timeRange()->endText(), QStringLiteral("2026-12-15 00:00:00"));
    ASSERT_EQ(page->list().rows.size(), 2u);
    EXPECT_FALSE(page->loadMoreButton()->isVisible());
    const QStringList texts = page->detailTexts();
    EXPECT_EQ(texts.at(0), QStringLiteral("充值时间:"));
    EXPECT_EQ(texts.at(1), QStringLiteral("2026-12-13 10:15:00"));
    EXPECT_EQ(texts.at(3), QStringLiteral("赠金 ￥50\n积分 100\n优惠券 [满减券]x1\n商品 [可乐]x2瓶"));
    ASSERT_NE(page->voidButton(), nullptr);

    // "作废" asks first, naming the record; "取消" sends nothing.
    kit::CustomDialog* question = pressVoid(page);
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(dialogText(question).contains(QStringLiteral("2026-12-13 10:15:00")));
    EXPECT_TRUE(dialogText(question).contains(QStringLiteral("13800000001")));
    EXPECT_TRUE(dialogText(question).contains(QStringLiteral("￥")));
    answer(question, 0);
    ASSERT_TRUE(waitUntil([&] { return !page->voiding(); }));
    EXPECT_TRUE(sim().requestsTo("/sale/member/vipRecharge/invalidateRechargeRecord").empty());

    answer(pressVoid(page), 1);
    ASSERT_TRUE(waitUntil([&] { return page->list().rows[0].isVoided(); }));
    EXPECT_EQ(testsupport::lastRequestTo(sim(), "/sale/member/vipRecharge/invalidateRechargeRecord").json()["recordId"], "974001");
    EXPECT_TRUE(page->rows()->item(0)->text().contains(QStringLiteral("已作废")));
    EXPECT_EQ(page->voidButton(), nullptr);
    EXPECT_TRUE(page->detailTexts().contains(QStringLiteral("已作废")));
    EXPECT_TRUE(toasts().contains(QStringLiteral("作废成功")));

    // The voided demo record offers no void, whatever the right.
    tapRow(page, 1);
    ASSERT_TRUE(waitUntil([&] { return page->detail() && page->detail()->id == QStringLiteral("974002"); }));
    EXPECT_EQ(page->voidButton(), nullptr);

    // A range that holds nothing empties both sides.
    ASSERT_TRUE(page->timeRange()->pickEnd(at("2026-12-12 00:00:00")));
    QTest::mouseClick(page->searchButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->list().rows.empty(); }));
    EXPECT_EQ(page->detailTexts(), QStringList{QStringLiteral("暂无数据")});
    const Json sent = testsupport::lastRequestTo(sim(), "/sale/member/vipRecharge/getRechargeRecordList").json();
    EXPECT_EQ(sent["startTime"], "2026-12-12 00:00:00");
    EXPECT_EQ(sent["endTime"], "2026-12-12 00:00:00");
}

// The filter bar is the kit's: the ends are picked with the date-time picker,
// a start after the end is refused, and the start reaches back 30 days at most.
TEST_F(RechargeScreensTest, TheRangeIsPickedWithinItsLimits)
{
    RechargeRecordPage* page = openRecords(at("2026-12-14 09:30:00"));
    ASSERT_TRUE(waitUntil([&] { return !page->list().rows.empty(); }));
    const auto searches = sim().requestsTo("/sale/member/vipRecharge/getRechargeRecordList").size();

    EXPECT_FALSE(page->timeRange()->pickStart(at("2026-12-15 00:00:01")));
    EXPECT_TRUE(toasts().contains(QStringLiteral("开始时间不可以大于结束时间，请重新选择!")));
    EXPECT_EQ(page->timeRange()->startText(), QStringLiteral("2026-12-12 00:00:00"));
    EXPECT_EQ(page->startTimeText, QStringLiteral("2026-12-12 00:00:00"));
    EXPECT_EQ(sim().requestsTo("/sale/member/vipRecharge/getRechargeRecordList").size(), searches);

    // A tap on the start opens the picker from 15 November (30 days before
    // the latest date, 15 December) to the end.
    QTest::mouseClick(page->timeRange()->startField(), Qt::LeftButton);
    kit::ZeltoDateTimePicker* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = window.findChild<kit::ZeltoDateTimePicker*>()) != nullptr; }));
    kit::ZeltoDatePickerCustom* date = picker->datePicker();
    EXPECT_EQ(date->values(core::DateType::Month), (QList<int>{11, 12}));
    date->turn(core::DateType::Month, 0);
    EXPECT_EQ(date->values(core::DateType::Day).first(), 15);
}

// "作废" acts only on the record whose detail was loaded for the row chosen:
// while the next detail is on its way, or after its load failed (the earlier
// detail stays shown), there is nothing to void.
TEST_F(RechargeScreensTest, TheVoidActsOnlyOnTheDetailLoadedForTheChosenRow)
{
    testsupport::waitFor(settings::SpTool::savePermission(Json{{"shopsalerechargeRecordinvalidate", true}}));
    for (int amount : {10, 20}) {
        Json body{{"vipId", "950003"}, {"rechargeMoney", amount},
                  {"payment", Json::array({Json{{"currencyAtypeTotal", std::to_string(amount)}, {"paywayFullname", "现金"}}})}};
        ASSERT_TRUE(run(VipRechargeModel::recharge(nullptr, body)).value().done);
    }
    RechargeRecordPage* page = openRecords(QDateTime::currentDateTime());
    page->valueController()->setFocus();
    QTest::keyClicks(page->valueController(), QStringLiteral("13800000003"));
    QTest::keyClick(page->valueController(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return page->list().rows.size() == 2 && page->detail() && page->mayVoidShown(); }));
    const QString first = *page->list().rows[0].id;
    const QString second = *page->list().rows[1].id;
    EXPECT_EQ(page->detail()->id, first);
    const std::string detailPath = "/sale/member/vipRecharge/getRechargeRecordDetail";

    // The next detail is on its way: the first one stays shown, not voidable.
    sim().setFault(detailPath, {500, R"({"message":"服务异常"})", 400, 1});
    const auto asked = sim().requestsTo(detailPath).size();
    const auto told = ui_.ui.toasts.size();
    tapRow(page, 1);
    EXPECT_EQ(page->detail()->id, first);
    EXPECT_FALSE(page->mayVoidShown());
    EXPECT_EQ(page->voidButton(), nullptr);
    run(page->invalidate());
    EXPECT_EQ(shownQuestion(), nullptr);

    // Its load failed: still the first one shown, still nothing to void.
    ASSERT_TRUE(waitUntil([&] { return ui_.ui.toasts.size() > told; })); // the failure, reported
    EXPECT_EQ(sim().requestsTo(detailPath).size(), asked + 1);
    EXPECT_FALSE(page->mayVoidShown());
    EXPECT_EQ(page->voidButton(), nullptr);
    EXPECT_EQ(page->detail()->id, first);
    EXPECT_EQ(page->list().selectedId, second);
    run(page->invalidate());
    EXPECT_EQ(shownQuestion(), nullptr);

    // Chosen again and loaded: the void names and acts on the second record.
    tapRow(page, 1);
    ASSERT_TRUE(waitUntil([&] { return page->detail()->id == second && page->mayVoidShown(); }));
    kit::CustomDialog* question = pressVoid(page);
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(dialogText(question).contains(QStringLiteral("￥") + page->list().rows[1].rechargeTotal->toQString()));
    answer(question, 1);
    ASSERT_TRUE(waitUntil([&] { return page->list().rows[1].isVoided(); }));
    EXPECT_EQ(testsupport::lastRequestTo(sim(), "/sale/member/vipRecharge/invalidateRechargeRecord").json()["recordId"],
              second.toStdString());
    EXPECT_FALSE(page->list().rows[0].isVoided());
}

TEST_F(RechargeScreensTest, WithoutTheRightThereIsNoVoid)
{
    testsupport::waitFor(settings::SpTool::savePermission(Json{{"shopsalerechargeRecordinvalidate", false}}));
    RechargeRecordPage* page = openRecords(at("2026-12-14 09:30:00"));
    ASSERT_TRUE(waitUntil([&] { return page->detail().has_value(); }));
    EXPECT_EQ(page->voidButton(), nullptr);
}
