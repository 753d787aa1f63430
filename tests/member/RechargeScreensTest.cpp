// The recharge page and the recharge records page on screen, through the
// simulator: quick keys, gear rows and the gift field, the confirm checks,
// a recharge through a payment page double, and the records' detail and void.
#include "SimFixture.h"
#include "core/Json.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "member/MemberPaymentOpener.h"
#include "member/RechargeRecordPage.h"
#include "member/VipModel.h"
#include "member/VipRechargePage.h"
#include "settings/SpTool.h"

#include <QApplication>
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
        QCoro::waitFor(settings::SpTool::saveStoreInfo(store));
        home = new QLabel("home");
        window.navigator()->push(home);
        window.resize(1200, 900);
        window.show();
    }

    void TearDown() override
    {
        member::memberPaymentOpener() = nullptr;
        while (window.navigator()->depth() > 1)
            window.navigator()->pop();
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
        co_return co_await request.commit(lines, std::nullopt, request.memo);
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

TEST_F(RechargeScreensTest, RecordsDetailAndVoid)
{
    QCoro::waitFor(settings::SpTool::savePermission(Json{{"shopsalerechargeRecordinvalidate", true}}));
    auto* page = new RechargeRecordPage;
    window.navigator()->push(page);
    page->ensureBuilt();
    page->setFilter(QStringLiteral("2026-12-01 00:00:00"), QStringLiteral("2026-12-31 00:00:00"), QString());
    run(page->search());
    ASSERT_TRUE(waitUntil([&] { return page->detail().has_value(); }));
    ASSERT_EQ(page->list().rows.size(), 2u);
    EXPECT_FALSE(page->loadMoreButton()->isVisible());
    const QStringList texts = page->detailTexts();
    EXPECT_EQ(texts.at(0), QStringLiteral("充值时间:"));
    EXPECT_EQ(texts.at(1), QStringLiteral("2026-12-13 10:15:00"));
    EXPECT_EQ(texts.at(3), QStringLiteral("赠金 ￥50\n积分 100\n优惠券 [满减券]x1\n商品 [可乐]x2瓶"));
    ASSERT_NE(page->voidButton(), nullptr);

    // A void declined at the confirmation sends nothing.
    run(page->invalidate(false));
    EXPECT_TRUE(sim().requestsTo("/sale/member/vipRecharge/invalidateRechargeRecord").empty());
    run(page->invalidate(true));
    EXPECT_TRUE(page->list().rows[0].isVoided());
    EXPECT_TRUE(page->rows()->item(0)->text().contains(QStringLiteral("已作废")));
    EXPECT_EQ(page->voidButton(), nullptr);
    EXPECT_TRUE(page->detailTexts().contains(QStringLiteral("已作废")));
    EXPECT_TRUE(toasts().contains(QStringLiteral("作废成功")));

    // The voided demo record offers no void, whatever the right.
    page->select(QStringLiteral("974002"));
    ASSERT_TRUE(waitUntil([&] { return page->detail() && page->detail()->id == QStringLiteral("974002"); }));
    EXPECT_EQ(page->voidButton(), nullptr);

    // A search that finds nothing empties both sides.
    page->setFilter(QStringLiteral("2020-01-01 00:00:00"), QStringLiteral("2020-01-02 00:00:00"), QString());
    run(page->search());
    EXPECT_TRUE(page->list().rows.empty());
    EXPECT_EQ(page->detailTexts(), QStringList{QStringLiteral("暂无数据")});
}

TEST_F(RechargeScreensTest, WithoutTheRightThereIsNoVoid)
{
    QCoro::waitFor(settings::SpTool::savePermission(Json{{"shopsalerechargeRecordinvalidate", false}}));
    auto* page = new RechargeRecordPage;
    window.navigator()->push(page);
    page->ensureBuilt();
    page->setFilter(QStringLiteral("2026-12-01 00:00:00"), QStringLiteral("2026-12-31 00:00:00"), QString());
    run(page->search());
    ASSERT_TRUE(waitUntil([&] { return page->detail().has_value(); }));
    EXPECT_EQ(page->voidButton(), nullptr);
}
