// The exchange goods bill that the sale tools make for the points exchange,
// through the back-end simulator.
#include "SimFixture.h"
#include "member/CreditsExchangeRules.h"
#include "member/CreditsModel.h"
#include "sale/CreditsExchangeBillTools.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"

#include <QApplication>
#include <QWidget>

using core::Json;
using member::CreditsExchangeOutcome;

class CreditsExchangeBillToolsTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("600001");
        store.ktypeName = QStringLiteral("门店仓");
        store.btypeId = QStringLiteral("500001");
        store.ownerId = QStringLiteral("200009");
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
        sale::installCreditsExchangeBill();
        page.resize(800, 600);
        page.show();
    }
    void TearDown() override
    {
        member::creditsExchangeHooks() = {};
        SimTest::TearDown();
    }

    member::CreditsExchangeState loaded()
    {
        member::VipWithLevelAssertsRightsCardDTO vip;
        vip.vip = member::Vip{};
        vip.vip->id = QStringLiteral("950001");
        vip.ssVipAsserts = member::VipAsserts{};
        vip.ssVipAsserts->availableScore = 1000;
        member::CreditsExchangeState s(vip);
        auto first = run(member::CreditsModel::getPromotionCreditsList(nullptr, 1, 0, {}, {}));
        EXPECT_TRUE(first.ok() && first.value());
        if (first.ok() && first.value())
            s.receive(s.request(), *first.value());
        return s;
    }
    static int indexOf(const member::CreditsExchangeState& s, const char* key)
    {
        for (std::size_t i = 0; i < s.items().size(); ++i)
            if (s.items()[i].promotionPtypeId == QString::fromLatin1(key))
                return static_cast<int>(i);
        return -1;
    }

    QWidget page;
};

TEST_F(CreditsExchangeBillToolsTest, GoodsGoWithTheirBill)
{
    auto s = loaded();
    const int goods = indexOf(s, "PP880001");
    ASSERT_GE(goods, 0);
    const auto out = run(member::runCreditsExchange(&page, s, goods));
    ASSERT_EQ(out.kind, CreditsExchangeOutcome::Kind::Done) << out.message.toStdString();
    const Json body = testsupport::lastRequestTo(sim(), "/sale/shopsale/promotion/exchangeCreditsGoods").json();
    const Json& bill = body["goodsBill"];
    ASSERT_TRUE(bill.is_object());
    EXPECT_FALSE(bill["vchcode"].get<std::string>().empty());
    EXPECT_EQ(bill["memo"], "积分兑换");
    EXPECT_EQ(bill["vipCardId"], "950001");
    EXPECT_EQ(bill["storeManagerId"], "200009");
    EXPECT_EQ(bill["postState"], "PROCESS_COMPLETED");
    ASSERT_EQ(bill["outDetail"].size(), 1u);
    const Json& line = bill["outDetail"][0];
    EXPECT_EQ(line["ptypeId"], "500002");
    EXPECT_EQ(line["ktypeId"], "600001");
    EXPECT_EQ(line["memo"], "促销：积分兑换");
    EXPECT_EQ(core::Decimal::parseOr0(core::lenient::textOf(line["currencyTotal"]).value_or(QString())), core::Decimal(0));
}

TEST_F(CreditsExchangeBillToolsTest, AComboTheBackEndDoesNotKnowIsNotExchanged)
{
    auto s = loaded();
    member::PromotionCreditsEntity unknown;
    unknown.list = std::vector<member::PromotionCreditsDTO>{member::PromotionCreditsDTO::fromMap(Json::parse(
        R"({"creditsName":"套餐","ptypeGroup":2,"ptypeId":"899999","price":9,"preferential":"90",
            "promotionPtypeId":"PP880007"})"))};
    s.refresh();
    s.receive(s.request(), unknown);
    const auto out = run(member::runCreditsExchange(&page, s, 0));
    EXPECT_EQ(out.kind, CreditsExchangeOutcome::Kind::Abandoned);
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/promotion/exchangeCreditsGoods").empty());
    EXPECT_EQ(s.availableScore(), 1000);
}
