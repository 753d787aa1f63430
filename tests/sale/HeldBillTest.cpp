// Holding a bill on the back end and taking it back, through the simulator.
#include "SimFixture.h"
#include "NoMemberCalls.h"

#include "model/calls/BillModel.h"
#include "model/calls/BillModelOther.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/ManualPriceUtil.h"
#include "sale/HeldBill.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"

#include <gtest/gtest.h>

using core::Decimal;
using core::Json;
using model::GoodsDetailDto;

namespace {

// Holds sale bills through HeldBill, reads what reached the simulator, and takes the bills back
// into the page. SetUp starts from the back end's hooks and replaces the toast, the opener and the
// member search with ones that record their calls. In a round trip doSaveDraft submits the page's
// bill, lastHeld gives its vchcode, getGoodsBill loads it by that code, and opener.answer hands it
// to doGetDraft. Tests that need another hook set it before they build the HeldBill.
constexpr auto heldNoCards = &testsupport::noMemberCalls;

// Price and quantity come as text, so they reach Decimal without passing through a double. The
// price is set before onQtyChange, so the quantity rule works on a line that already has one.
GoodsDetailDto heldLine(const char* ptypeId, const char* price, const char* qty = "1")
{
    GoodsDetailDto l;
    l.ptypeId = QString::fromLatin1(ptypeId);
    l.unitId = QStringLiteral("u1");
    l.currencyPrice = Decimal::parseOr0(price);
    pricing::GoodsQtyUtil::onQtyChange(l, Decimal::parseOr0(qty));
    return l;
}

// Takes the place of the held-bill list: it returns the preset answer, or no bill while that is
// empty. askedCross stays empty until the list is opened, which tells "never asked" from "asked
// with false".
class Opener : public sale::HeldBillOpener {
public:
    std::optional<model::GoodsBillDto> answer;
    std::optional<bool> askedCross;
    QCoro::Task<std::optional<model::GoodsBillDto>> openHeldBills(bool crossCashBill) override
    {
        askedCross = crossCashBill;
        co_return answer;
    }
};

} // namespace

class HeldBillTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        useStore("300001", "门店一", "600001", "仓库一");
        // This assignment replaces the whole set of hooks, so it has to come before the single
        // ones set below.
        hooks = sale::HeldBillHooks::backend();
        hooks.toast = [this](const QString& t) { toasts << t; };
        hooks.opener = &opener;
        // Finds nobody and only notes the phone, so a retrieved bill ends up without a member
        // whatever phone it carries.
        hooks.findMember = [this](QObject*, QString phone) -> QCoro::Task<std::optional<sale::Member>> {
            searchedPhones << phone;
            co_return std::optional<sale::Member>();
        };
    }
    // Saves the store as the current one. A second call in the middle of a test moves the till to
    // another store, which is how a bill is taken back elsewhere.
    void useStore(const char* otypeId, const char* otypeName, const char* ktypeId, const char* ktypeName)
    {
        settings::StoreInfo store;
        store.otypeId = QString::fromUtf8(otypeId);
        store.otypeFullname = QString::fromUtf8(otypeName);
        store.ktypeId = QString::fromUtf8(ktypeId);
        store.ktypeName = QString::fromUtf8(ktypeName);
        store.btypeId = QStringLiteral("100");
        store.crossCashBill = true;
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
    }
    // A bill with a plain line, a line priced by hand at 0.8 and a gift.
    void fillBill(sale::SaleBusiness& page)
    {
        auto& out = page.goodsBillDto.outDetail;
        out.push_back(heldLine("500001", "10"));
        GoodsDetailDto manual = heldLine("500002", "5", "2");
        // The discount set by hand also marks the line as manually priced; both the mark and the
        // 0.8 have to survive holding and retrieving.
        pricing::ManualPriceUtil::onDiscountChange(manual, Decimal::parseOr0("0.8"));
        out.push_back(manual);
        GoodsDetailDto gift = heldLine("500003", "0");
        gift.gift = true;
        gift.memo = QStringLiteral("赠品");
        out.push_back(gift);
        page.goodsBillDto.tips = QStringLiteral("稍后来取");
        // Put here to be left out: the held bill must go out with an empty preferentialHelp.
        page.goodsBillDto.preferentialHelp.set(QStringLiteral("goodsPromotion"), model::PreferentialDto());
        // This amount belongs to the page and not to goodsBillDto, so a comparison of the bill's
        // JSON does not cover it and the tests check it separately.
        page.manualPreferentialTotal = Decimal(3);
    }
    // Reads the body of the latest submission, so a hold must have been sent before it is called.
    Json lastHeld()
    {
        return Json::parse(testsupport::lastRequestTo(sim(), "/sale/shopsale/bill/submitGoodsBill").body)["goodsBill"];
    }

    // The hooks point at the opener and write to the lists below. Each HeldBill is local to a test
    // body and so is gone before these fields are.
    sale::HeldBillHooks hooks;
    Opener opener;
    QStringList toasts;
    QStringList searchedPhones;
};

TEST_F(HeldBillTest, TheButtonHoldsWithLinesAndRetrievesWithout)
{
    sale::SaleBusiness page(model::BillType::SaleBill, nullptr, heldNoCards());
    sale::HeldBill held(page, hooks);
    EXPECT_EQ(held.draftString(), QStringLiteral("取单"));
    // With no lines the button opens the held bills. The opener has no answer here, so nothing is
    // retrieved, and nothing may be submitted either.
    run(held.doDraft());
    EXPECT_EQ(opener.askedCross, std::optional<bool>(true)); // the store lists every cashier's held bills
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").empty());

    page.goodsBillDto.outDetail.push_back(heldLine("500001", "10"));
    EXPECT_EQ(held.draftString(), QStringLiteral("挂单"));
    // The same call now submits, because the bill has a line, and leaves the page empty, so the
    // next press would retrieve again.
    run(held.doDraft());
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").size(), 1u);
    EXPECT_TRUE(page.goodsBillDto.outDetail.empty());
}

TEST_F(HeldBillTest, AHeldBillIsSavedUnpaidWithoutGiftsAndComesBackInTheCurrentStore)
{
    sale::SaleBusiness page(model::BillType::SaleBill, nullptr, heldNoCards());
    sale::HeldBill held(page, hooks);
    fillBill(page);
    ASSERT_TRUE(run(held.doSaveDraft()));

    const Json sent = lastHeld();
    EXPECT_EQ(sent["payState"], "UnPay");
    EXPECT_EQ(sent["postState"], "UNCONFIRMED");
    EXPECT_EQ(sent["memo"], "稍后来取");
    EXPECT_EQ(sent["preferentialHelp"], Json::object());
    ASSERT_EQ(sent["outDetail"].size(), 2u); // the gift stays behind
    // Compared as decimals, so 0.8 and 0.80 would count as equal. The manual line is still at
    // index 1 because the gift that was dropped came after it.
    EXPECT_EQ(Decimal::parseOr0(sent["outDetail"][1]["discount"].dump()), Decimal::parseOr0("0.8"));
    EXPECT_EQ(sent["outDetail"][1]["manualPrice"], true);
    // Kept now because the page forgets its own code once the bill is held; everything below finds
    // the bill by this one.
    const QString code = QString::fromStdString(sent["vchcode"].get<std::string>());

    // The page starts a new bill without the manual amount.
    EXPECT_TRUE(page.goodsBillDto.outDetail.empty());
    EXPECT_FALSE(page.goodsBillDto.vchcode.has_value());
    EXPECT_EQ(page.manualPreferentialTotal, Decimal(0));

    // The held-bill list of the store shows it.
    const auto heldInFirstStore = [&] {
        Json query = {{"pageIndex", 1}, {"pageSize", 20},
                      {"queryParams", {{"postState", 0}, {"vchtypes", {2000}}, {"otypeId", "300001"}}}};
        auto listed = run(model::BillModelOther::orderBillAllList(nullptr, query));
        // A failed listing would also return false below, so it is reported here and cannot pass
        // for a bill that is merely absent.
        EXPECT_TRUE(listed) << listed.error().message.toStdString();
        return listed && std::any_of(listed.value().begin(), listed.value().end(),
                                     [&](const auto& row) { return row.vchcode == code; });
    };
    EXPECT_TRUE(heldInFirstStore());

    // Taken back in another store: the current store and cashier, the memo as
    // the cashier's note, the manual price kept.
    useStore("300002", "门店二", "600002", "仓库二");
    auto loaded = run(model::BillModel::getGoodsBill(nullptr, code, "SaleBill", "SaleNormal"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->postState, QStringLiteral("UNCONFIRMED"));
    // The bill was held without a member, so one is added with only a phone, to see that
    // retrieving searches by it.
    loaded->vipBillInfo.emplace();
    loaded->vipBillInfo->phone = QStringLiteral("13800000000");
    opener.answer = *loaded;
    run(held.doGetDraft());
    const auto& bill = page.goodsBillDto;
    EXPECT_EQ(bill.vchcode, code);
    EXPECT_EQ(bill.otypeId, QStringLiteral("300002"));
    EXPECT_EQ(bill.ofullname, QStringLiteral("门店二"));
    EXPECT_EQ(bill.ktypeId, QStringLiteral("600002"));
    EXPECT_EQ(bill.kfullname, QStringLiteral("仓库二"));
    EXPECT_EQ(bill.createEtypeId, QStringLiteral("200001"));
    // The note makes a round trip: tips goes out as memo, and on the way back memo returns to tips
    // and is left empty.
    EXPECT_EQ(bill.tips, QStringLiteral("稍后来取"));
    EXPECT_EQ(bill.memo, QString());
    EXPECT_EQ(searchedPhones, QStringList{QStringLiteral("13800000000")});
    EXPECT_FALSE(page.vip); // nobody has that phone
    ASSERT_EQ(bill.outDetail.size(), 2u);
    EXPECT_TRUE(bill.outDetail[1].manualPrice);
    EXPECT_EQ(bill.outDetail[1].discount, Decimal::parseOr0("0.8"));

    // Held again, it is the same bill.
    ASSERT_TRUE(run(held.doSaveDraft()));
    // The retrieved bill kept its vchcode, so holding it again updates the same bill under the
    // second store, and the first store's list no longer has it.
    EXPECT_EQ(lastHeld()["vchcode"], code.toStdString());
    EXPECT_FALSE(heldInFirstStore()); // now held in the second store
}

TEST_F(HeldBillTest, AFailedHoldLeavesThePageBillAsItWas)
{
    sale::SaleBusiness page(model::BillType::SaleBill, nullptr, heldNoCards());
    sale::HeldBill held(page, hooks);
    fillBill(page);
    const Json before = page.goodsBillDto.toJson();
    // The call itself succeeds with 200 twice over; only resultType inside data says ERROR. The
    // cashier sees a fixed text, while the back end's message goes to lastError.
    sim().setFault("/sale/shopsale/bill/submitGoodsBill",
                   {200, R"({"code":200,"message":"成功","data":{"resultType":"ERROR","message":"x"}})", 0});
    EXPECT_FALSE(run(held.doSaveDraft()));
    EXPECT_EQ(toasts.back(), QStringLiteral("挂单失败"));
    EXPECT_EQ(page.lastError, QStringLiteral("x"));
    EXPECT_EQ(page.goodsBillDto.toJson(), before);
    EXPECT_EQ(page.manualPreferentialTotal, Decimal(3));
}

TEST_F(HeldBillTest, OnlyAnExplicitRefusalStopsHoldingOrRetrieving)
{
    // Both rights are stored as false. The other tests here save no permissions and are let
    // through.
    ASSERT_TRUE(run(settings::SpTool::savePermission(
        Json{{"shopsalesalesettingsaveGraft", false}, {"shopsalesalesettinggetGraft", false}})));
    sale::SaleBusiness page(model::BillType::SaleBill, nullptr, heldNoCards());
    sale::HeldBill held(page, hooks);
    fillBill(page);
    EXPECT_FALSE(run(held.doSaveDraft()));
    // Emptied by hand, since the refused hold left the lines in place and retrieving is meant for
    // a bill without any.
    page.goodsBillDto.outDetail.clear();
    run(held.doGetDraft());
    EXPECT_EQ(toasts, (QStringList{QStringLiteral("没有挂单权限"), QStringLiteral("没有取单权限")}));
    // Still empty, so the refusal came before the held-bill list was opened.
    EXPECT_FALSE(opener.askedCross);
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").empty());
}

TEST_F(HeldBillTest, TheSubmissionsChecksComeFirstAndARefusalSendsNothing)
{
    sale::SaleBusiness page(model::BillType::SaleBill, nullptr, heldNoCards());
    int checks = 0;
    bool pass = false;
    // Captures pass by reference, so the same HeldBill is first refused and later let through. It
    // also checks that the hook is given this very page.
    hooks.checkNextStep = [&](sale::SaleBusiness& s) -> QCoro::Task<bool> {
        ++checks;
        EXPECT_EQ(&s, &page);
        co_return pass;
    };
    sale::HeldBill held(page, hooks);
    fillBill(page);
    const Json before = page.goodsBillDto.toJson();
    EXPECT_FALSE(run(held.doSaveDraft()));
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").empty());
    EXPECT_EQ(page.goodsBillDto.toJson(), before);

    pass = true;
    EXPECT_TRUE(run(held.doSaveDraft()));
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").size(), 1u);
}

TEST_F(HeldBillTest, AHeldBillComesBackWithItsMemberFoundByPhone)
{
    struct Case {
        const char* vipId; // the bill's member, none when empty
        QStringList searched;
    };
    const Case cases[] = {
        {"950002", {QStringLiteral("13800000002")}}, // 李强
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vipId);
        // The list belongs to the fixture and would otherwise carry the first case's phone into
        // the second.
        searchedPhones.clear();
        sale::SaleBusiness page(model::BillType::SaleBill, nullptr, heldNoCards());
        sale::HeldBill held(page, hooks);
        if (*c.vipId) {
            page.vip.emplace();
            page.vip->vip.emplace();
            // Only the id is known to the page. The name and the phone checked below come back
            // with the loaded bill.
            page.vip->vip->id = QString::fromLatin1(c.vipId);
        }
        page.goodsBillDto.outDetail.push_back(heldLine("500001", "10"));
        ASSERT_TRUE(run(held.doSaveDraft()));
        const QString code = QString::fromStdString(lastHeld()["vchcode"].get<std::string>());

        auto loaded = run(model::BillModel::getGoodsBill(nullptr, code, "SaleBill", "SaleNormal"));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->vipBillInfo.has_value(), *c.vipId != '\0');
        if (loaded->vipBillInfo) {
            EXPECT_EQ(loaded->vipBillInfo->name, QStringLiteral("李强"));
        }
        opener.answer = *loaded;
        run(held.doGetDraft());
        // For the bill without a member the expected list is empty: no phone means no search at
        // all.
        EXPECT_EQ(searchedPhones, c.searched);
    }
}
