// What the sale screens' business classes ask of the screen, answered by
// the real implementers: each case presses a control of a sale screen as the
// home frame builds it (the till's own wiring, against the simulator) and
// checks what the till then does — the sound of a scan, the goods choices,
// the gift choices, holding and taking back, the member pages behind the
// member box, the line detail's prices and the menu screens behind the keys.
#include "RecordingDisplay.h"
#include "TillWiring.h"

#include "backendsim/Store.h"
#include "billquery/BillList.h"
#include "billquery/BillQueryPage.h"
#include "checkout/AmountDialog.h"
#include "checkout/CardSelectDialog.h"
#include "checkout/CheckoutDialog.h"
#include "checkout/PaymentPanel.h"
#include "checkout/SettlementKeypad.h"
#include "kit/fields/ZeltoTextField.h"
#include "goods/BillGoodsAndKeyboardWidget.h"
#include "goods/CouponGiftSelect.h"
#include "goods/GiftPageWidget.h"
#include "goods/GiftRightsDialog.h"
#include "goods/GoodsAndComboSelectListPage.h"
#include "goods/GoodsBindBatchPage.h"
#include "goods/PromotionGiftDialogs.h"
#include "goods/PtypeSelector.h"
#include "goods/UnitSkuSelectDialog.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "kit/widgets/ZeltoButton.h"
#include "member/SVipLevelSelectPage.h"
#include "member/VipAddPage.h"
#include "member/VipPanel.h"
#include "member/VipRechargePage.h"
#include "member/VipSearchDialogs.h"
#include "pricing/promotion/PromotionList.h"
#include "pricing/promotion/PromotionUtil.h"
#include "sale/BillEditSaleChangePage.h"
#include "sale/BillEditSaleFreshPage.h"
#include "sale/BillEditSaleNormalPage.h"
#include "sale/BillEditSaleTable.h"
#include "sale/BillSubmit.h"
#include "sale/HeldBill.h"
#include "sale/SaleBillToSaleBackBillDialog.h"
#include "sale/SaleEventBus.h"
#include "sale/SaleHotkeys.h"
#include "sale/ScanTool.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using core::Decimal;
using namespace tillwiring;

namespace {

const QString kSaleSprite = QStringLiteral("6900000000028"); // 雪碧 500ml
const QString kSaleShirt = QStringLiteral("6900000000059");  // 纯棉T恤, 59.00
const QString kColaCode = QStringLiteral("P001");            // 可乐 500ml: its bottle and its case
const QString kExchangedSale = QStringLiteral("870002");     // a posted sale of the demo data

model::OrderBillItem exchangedSale()
{
    model::OrderBillItem row;
    row.vchcode = kExchangedSale;
    row.vchtype = "SaleBill";
    row.businessType = QStringLiteral("SaleNormal");
    row.otypeId = QStringLiteral("300001");
    return row;
}

class SaleScreenInterfacesTest : public TillWiringTest {
protected:
    void SetUp() override
    {
        TillWiringTest::SetUp();
        grant({{"recordsheetSaleBillcreate", true},
               {"recordsheetSaleChangeBillcreate", true},
               {"membervipadd", true},
               {"membervipview", true},
               {"shopsalesalesettingeditRetailPrice", true},
               {"recordsheetSaleBillmodifyPrice", true},
               {"shopsalecashboxopen", true},
               {"shopsaleshiftchangesview", true},
               {"analysiscloudinventoryPositionview", true}});
    }

    // The sale screen of the home's body.
    template <class Page>
    Page* openSaleScreen(long long kind)
    {
        shell::HomeFrame* frame = openHome(kind);
        auto* page = qobject_cast<Page*>(frame->body());
        EXPECT_NE(page, nullptr);
        if (page) {
            EXPECT_TRUE(waitUntil([&] { return page->started(); }));
        }
        return page;
    }
    sale::BillEditSaleNormalPage* openNormal() { return openSaleScreen<sale::BillEditSaleNormalPage>(shell::HomeFrame::kNormalKind); }
    sale::BillEditSaleFreshPage* openWeighed() { return openSaleScreen<sale::BillEditSaleFreshPage>(shell::HomeFrame::kWeighedKind); }
    // The exchange screen of a demo sale, over the home, as the exchange flow opens it.
    sale::BillEditSaleChangePage* openExchange()
    {
        openHome();
        auto* page = new sale::BillEditSaleChangePage(exchangedSale());
        window->navigator()->push(page).then([](const QVariant&) {});
        settle();
        EXPECT_TRUE(waitUntil([&] { return !page->business().goodsBillDto.inDetail.empty(); }));
        return page;
    }

    // The store's promotions as the login keeps them.
    void keepPromotions()
    {
        auto loading = pricing::PromotionModel::getFullPromotionList(nullptr, false);
        const auto promotions = testsupport::waitFor(std::move(loading));
        ASSERT_TRUE(promotions && promotions.value());
        ASSERT_TRUE(testsupport::waitFor(pricing::PromotionListCache::savePromotionList(*promotions.value())));
    }

    // The member box of a sale screen: a tap, the phone typed, Enter.
    void chooseMemberByPhone(QWidget* screen, const QString& phone)
    {
        auto* panel = screen->findChild<member::VipPanel*>();
        ASSERT_NE(panel, nullptr);
        tap(panel);
        auto* dialog = waitFor<member::SearchVipDialog>();
        ASSERT_NE(dialog, nullptr);
        dialog->phoneField()->setText(phone);
        QTest::keyClick(dialog->phoneField(), Qt::Key_Return);
        settle();
    }
    // The shown, enabled button with this text, once there is one.
    QAbstractButton* buttonShown(const QString& text) const
    {
        QAbstractButton* found = nullptr;
        waitUntil([&] {
            for (auto* b : window->findChildren<QAbstractButton*>())
                if (b->text() == text && b->isVisible() && b->isEnabled())
                    found = b;
            return found != nullptr;
        });
        return found;
    }
    // The open checkout, once there is one.
    checkout::CheckoutDialog* checkoutShown() const
    {
        checkout::CheckoutDialog* found = nullptr;
        waitUntil([&] {
            for (auto* d : window->findChildren<checkout::CheckoutDialog*>())
                if (window->navigator()->contains(d))
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    bool checkoutOpen() const
    {
        for (auto* d : window->findChildren<checkout::CheckoutDialog*>())
            if (window->navigator()->contains(d))
                return true;
        return false;
    }
    // The question or alert on top, once there is one.
    kit::CustomDialog* questionShown() const
    {
        kit::CustomDialog* found = nullptr;
        waitUntil([&] { return (found = shown<kit::CustomDialog>()) != nullptr; });
        return found;
    }

    // The member panel's clear button takes the member off the bill.
    template <class Page>
    void clearMember(Page* page)
    {
        tap(page->template findChild<member::VipPanel*>()->clearButton());
        ASSERT_TRUE(waitUntil([&] { return !page->business().vip.has_value(); }));
        page->rebuild();
        settle();
    }
};

} // namespace

TEST_F(SaleScreenInterfacesTest, AScanSoundsWhetherTheCodeFoundGoods)
{
    auto* page = openNormal();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
    typeCode(page->scanField(), kSaleSprite);
    ASSERT_TRUE(waitUntil([&] { return page->business().goodsBillDto.outDetail.size() == 1; }));
    EXPECT_EQ(sounds, QStringList{devices::NotifyVoicePlugin::kSuccessClip});

    typeCode(page->scanField(), QStringLiteral("0000"));
    ASSERT_TRUE(waitUntil([&] { return toasts().contains(sale::ScanTool::notFoundText); }));
    EXPECT_EQ(sounds, (QStringList{devices::NotifyVoicePlugin::kSuccessClip, devices::NotifyVoicePlugin::kFailureClip}));
}

// The goods choices of the screens that scan: a code of several goods opens
// the choice among them, "选择商品" the goods and combo list, and the chosen
// record goes on (a batch goods to its batch choice first).
TEST_F(SaleScreenInterfacesTest, TheGoodsChoicesOfTheScanningScreens)
{
    struct Screen {
        const char* name;
        std::function<sale::SaleBusinessPage*()> open;
        std::function<QLineEdit*(sale::SaleBusinessPage*)> field;
        std::function<QWidget*(sale::SaleBusinessPage*)> selectGoods;
    };
    const Screen screens[] = {
        {"normal sale",
         [this] { return openNormal(); },
         [](sale::SaleBusinessPage* p) { return static_cast<sale::BillEditSaleNormalPage*>(p)->scanField(); },
         [](sale::SaleBusinessPage* p) { return p->findChild<QWidget*>(QStringLiteral("selectGoodsButton")); }},
        {"exchange",
         [this] { return openExchange(); },
         [](sale::SaleBusinessPage* p) { return static_cast<sale::BillEditSaleChangePage*>(p)->scanField(); },
         [](sale::SaleBusinessPage* p) { return static_cast<sale::BillEditSaleChangePage*>(p)->selectGoodsButton(); }},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        sale::SaleBusinessPage* page = screen.open();
        ASSERT_NE(page, nullptr);
        auto& lines = page->business().goodsBillDto.outDetail;

        // P001 is the cola's code: its bottle and its case.
        QLineEdit* field = screen.field(page);
        field->setFocus();
        typeCode(field, kColaCode);
        auto* choice = waitFor<goods::PtypeSelector>();
        ASSERT_NE(choice, nullptr) << toasts().join(u'|').toStdString();
        ASSERT_EQ(choice->records().size(), 2u);
        const auto& caseRecord = choice->records()[1];
        const QString caseUnit = caseRecord.unit ? caseRecord.unit->unitName.value_or(QString()) : QString();
        ASSERT_FALSE(caseUnit.isEmpty());
        choice->chooseRow(1);
        auto* batch = waitFor<goods::GoodsBindBatchPage>();
        ASSERT_NE(batch, nullptr) << "the chosen goods go on to their batch";
        EXPECT_EQ(batch->rules().line().unitName, caseUnit);
        window->navigator()->pop(); // closed: serial-number goods stay off
        settle();

        const size_t before = lines.size();
        tap(screen.selectGoods(page));
        auto* list = waitFor<goods::GoodsAndComboSelectListPage>();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !list->paging().searchResults.empty(); }));
        int sprite = -1;
        for (size_t i = 0; i < list->paging().searchResults.size(); ++i)
            if (list->paging().searchResults[i].id == QStringLiteral("500002"))
                sprite = int(i);
        ASSERT_GE(sprite, 0);
        list->chooseRow(sprite);
        ASSERT_TRUE(waitUntil([&] { return lines.size() == before + 1; }));
        EXPECT_EQ(lines.back().ptypeId, QStringLiteral("500002"));
        while (window->navigator()->depth() > 1 && window->navigator()->pop()) {
        }
        settle();
    }
}

// The gifts of both sale screens: the gift view behind a promotion hint's
// "查看详情", a full-amount gift chosen in the gift choice ("选择赠品"), the
// coupons granted with the bill behind "新获得卡券", and the goods of a gift
// coupon on the coupon gift page.
TEST_F(SaleScreenInterfacesTest, TheGiftChoicesOfBothSaleScreens)
{
    keepPromotions();
    // The company lets the cashier choose the gifts ("1": no automatic choice).
    sim().withStore([](backendsim::Store& s) { s.setSetting("promotion_automation", "1"); });
    struct Screen {
        const char* name;
        std::function<sale::SaleBusinessPage*()> open;
        // One T-shirt onto the bill through the screen's own field.
        std::function<void(sale::SaleBusinessPage*)> addShirt;
        std::function<QWidget*(sale::SaleBusinessPage*, const char*)> button;
        std::function<QWidget*(sale::SaleBusinessPage*)> grantedCoupons;
    };
    // The weighed screen first: a till set to it never builds the normal one.
    const Screen screens[] = {
        {"weighed goods",
         [this] { return openWeighed(); },
         // The goods panel's search: a single hit goes to the bill.
         [](sale::SaleBusinessPage* p) {
             QLineEdit* search = static_cast<sale::BillEditSaleFreshPage*>(p)->goodsPanel()->searchField();
             search->clear();
             typeCode(search, QStringLiteral("P005"));
         },
         [](sale::SaleBusinessPage* p, const char* name) { return p->findChild<QWidget*>(QString::fromLatin1(name)); },
         [](sale::SaleBusinessPage* p) -> QWidget* {
             auto* panel = p->findChild<member::VipPanel*>();
             return panel ? panel->giftBadge() : nullptr;
         }},
        {"normal sale",
         [this] { return openNormal(); },
         [](sale::SaleBusinessPage* p) { typeCode(static_cast<sale::BillEditSaleNormalPage*>(p)->scanField(), kSaleShirt); },
         [](sale::SaleBusinessPage* p, const char* name) { return p->findChild<QWidget*>(QString::fromLatin1(name)); },
         [](sale::SaleBusinessPage* p) -> QWidget* { return static_cast<sale::BillEditSaleNormalPage*>(p)->giftRightsButton(); }}
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        sale::SaleBusinessPage* page = screen.open();
        ASSERT_NE(page, nullptr);
        model::GoodsBillDto& bill = page->business().goodsBillDto;
        // Below 200 the hint of "满200送券" offers a look at its gifts.
        screen.addShirt(page);
        ASSERT_TRUE(waitUntil([&] { return !bill.outDetail.empty(); })) << toasts().join(u'|').toStdString();
        QWidget* look = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (auto* w : page->findChildren<QWidget*>(QStringLiteral("promotionHintDetail")))
                if (w->isVisible())
                    look = w;
            return look != nullptr;
        }));
        tap(look);
        auto* view = waitFor<goods::PromotionGiftCheckDialog>();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->promotion(), nullptr);
        EXPECT_EQ(view->promotion()->fullname.value_or(QString()), QStringLiteral("满200送券"));
        window->navigator()->pop();
        settle();
        // Four shirts pass 200: "满200送券" lets the cashier pick a coupon.
        for (int i = 2; i <= 4; ++i) {
            screen.addShirt(page);
            ASSERT_TRUE(waitUntil([&] { return bill.outDetail.front().unitQty == Decimal(i); }))
                << i << " " << toasts().join(u'|').toStdString();
        }
        ASSERT_TRUE(waitUntil([&] { return pricing::PromotionUtil::canSelectGift(bill); }));
        tap(screen.button(page, "selectGiftButton"));
        auto* gifts = waitFor<goods::PromotionGiftSelectDialog>();
        ASSERT_NE(gifts, nullptr);
        ASSERT_NE(gifts->pageWidget(0), nullptr);
        gifts->pageWidget(0)->countTyped(0, QStringLiteral("1"));
        tap(gifts->findChild<QPushButton*>(QStringLiteral("giftConfirm")));
        ASSERT_TRUE(waitUntil([&] { return bill.giftCouponList.size() == 1; }));

        // With a member the granted coupon shows beside the member box. 赵敏
        // (her paid membership has ended, no renewal now) keeps the store's
        // promotions; a member's rights card would take their place.
        chooseMemberByPhone(page, QStringLiteral("13800000003"));
        QAbstractButton* notNow = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (notNow = top()->findChild<QAbstractButton*>(QStringLiteral("action1"))); }));
        tap(notNow);
        ASSERT_TRUE(waitUntil([&] { return page->business().vipCards.has_value(); }));
        QWidget* grantedBadge = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (grantedBadge = screen.grantedCoupons(page)) && grantedBadge->isVisible(); }))
            << bill.giftCouponList.size();
        tap(grantedBadge);
        auto* granted = waitFor<goods::GiftRightsDialog>();
        ASSERT_NE(granted, nullptr);
        ASSERT_EQ(granted->rules().gifts().size(), 1u);
        window->navigator()->pop();
        settle();

        // 王芳's gift coupon: its goods are counted on the coupon gift page.
        clearMember(page);
        ASSERT_FALSE(HasFatalFailure());
        chooseMemberByPhone(page, QStringLiteral("13800000001"));
        ASSERT_TRUE(waitUntil([&] { return page->business().vipCards.has_value(); }));
        settle();
        const size_t before = bill.outDetail.size();
        tap(screen.button(page, "couponButton"));
        auto* cards = waitFor<checkout::CardSelectDialog>();
        ASSERT_NE(cards, nullptr);
        ASSERT_TRUE(waitUntil([&] { return cards->rules().isLoaded(); }));
        cards->searchField()->setText(QStringLiteral("NO940004")); // 提货券: 2 pieces of its goods
        settle();
        ASSERT_EQ(cards->cardWidgets().size(), 1);
        tap(cards->cardWidgets()[0]);
        tap(cards->findChild<QPushButton*>(QStringLiteral("cardConfirm")));
        auto* couponGifts = waitFor<goods::CouponGiftSelectPage>();
        ASSERT_NE(couponGifts, nullptr);
        ASSERT_NE(couponGifts->pageWidget(), nullptr);
        couponGifts->pageWidget()->countTyped(0, QStringLiteral("2"));
        tap(couponGifts->findChild<QPushButton*>(QStringLiteral("couponGiftConfirm")));
        ASSERT_TRUE(waitUntil([&] { return bill.outDetail.size() == before + 1; }));
        EXPECT_NE(bill.outDetail.back().preferentialHelp.find(QStringLiteral("giftCoupon")), nullptr);
        while (window->navigator()->depth() > 1 && window->navigator()->pop()) {
        }
        settle();
    }
}

// "挂单" saves the bill on the back end and starts a new one; "取单" lists
// the held bills in the bill query, and the one taken comes back.
TEST_F(SaleScreenInterfacesTest, HoldingAndTakingBackGoThroughTheBillQuery)
{
    grant({{"recordsheetSaleBillcreate", true},
           {"recordsheetSaleBillview", true},
           {"shopsalesalesettingsaveGraft", true},
           {"shopsalesalesettinggetGraft", true}});
    auto* page = openNormal();
    ASSERT_NE(page, nullptr);
    auto& lines = page->business().goodsBillDto.outDetail;
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
    typeCode(page->scanField(), kSaleSprite);
    ASSERT_TRUE(waitUntil([&] { return lines.size() == 1; }));

    ASSERT_EQ(page->draftText(), QStringLiteral("挂单"));
    tap(page->draftButton());
    ASSERT_TRUE(waitUntil([&] { return lines.empty(); })) << toasts().join(u'|').toStdString();
    ASSERT_EQ(sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").size(), 1u);

    ASSERT_EQ(page->draftText(), QStringLiteral("取单"));
    tap(page->draftButton());
    billquery::BillQueryPage* held = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (held = qobject_cast<billquery::BillQueryPage*>(top())) != nullptr; }))
        << toasts().join(u'|').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !held->rows().empty() && !held->detail().isLoading(); }));
    QPushButton* takeBack = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (takeBack = held->list()->findChild<QPushButton*>(QStringLiteral("takeBack"))); }));
    tap(takeBack);
    ASSERT_TRUE(waitUntil([&] { return lines.size() == 1; }));
    EXPECT_EQ(lines[0].ptypeId, QStringLiteral("500002"));
    EXPECT_EQ(qobject_cast<billquery::BillQueryPage*>(top()), nullptr) << "the list closes with the bill taken";
}

// A held bill taken back is still held on the back end until it is sold
// under its code (or deleted in "取单"): "清空" leaves it listed and says so.
// A bill that never was held clears without that word.
TEST_F(SaleScreenInterfacesTest, AHeldBillTakenBackAndClearedStaysListedAndTheCashierIsTold)
{
    grant({{"recordsheetSaleBillcreate", true},
           {"recordsheetSaleBillview", true},
           {"shopsalesalesettingsaveGraft", true},
           {"shopsalesalesettinggetGraft", true}});
    auto* page = openNormal();
    ASSERT_NE(page, nullptr);
    auto& lines = page->business().goodsBillDto.outDetail;
    const auto told = [&] { return toasts().count(sale::HeldBill::heldStaysListed); };
    const auto openHeld = [&]() -> billquery::BillQueryPage* {
        tap(page->draftButton());
        billquery::BillQueryPage* held = nullptr;
        waitUntil([&] { return (held = qobject_cast<billquery::BillQueryPage*>(top())) != nullptr; });
        if (held)
            waitUntil([&] { return !held->rows().empty() && !held->detail().isLoading(); });
        return held;
    };
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
    typeCode(page->scanField(), kSaleSprite);
    ASSERT_TRUE(waitUntil([&] { return lines.size() == 1; }));
    tap(page->draftButton());
    ASSERT_TRUE(waitUntil([&] { return lines.empty(); }));
    const auto holds = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill");
    ASSERT_EQ(holds.size(), 1u);
    const QString code = QString::fromStdString(holds[0].json()["goodsBill"]["vchcode"].get<std::string>());
    const auto rowOf = [&](billquery::BillQueryPage* list) {
        const auto& rows = list->rows();
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.vchcode == code; });
        return it == rows.end() ? -1 : int(it - rows.begin());
    };

    billquery::BillQueryPage* held = openHeld();
    ASSERT_NE(held, nullptr);
    const int row = rowOf(held);
    ASSERT_GE(row, 0) << "the held bill is not listed";
    if (row != held->selectedRow())
        testsupport::waitFor(held->selectRow(row));
    QPushButton* takeBack = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (takeBack = held->list()->findChild<QPushButton*>(QStringLiteral("takeBack"))); }));
    tap(takeBack);
    ASSERT_TRUE(waitUntil([&] { return lines.size() == 1; }));

    tap(page->findChild<QAbstractButton*>(QStringLiteral("clearButton")));
    ASSERT_TRUE(waitUntil([&] { return lines.empty(); }));
    EXPECT_TRUE(waitUntil([&] { return told() == 1; })) << toasts().join(u'|').toStdString();
    held = openHeld();
    ASSERT_NE(held, nullptr);
    EXPECT_GE(rowOf(held), 0) << "the held bill left the list";
    window->navigator()->pop();
    settle();

    typeCode(page->scanField(), kSaleSprite);
    ASSERT_TRUE(waitUntil([&] { return lines.size() == 1; }));
    tap(page->findChild<QAbstractButton*>(QStringLiteral("clearButton")));
    ASSERT_TRUE(waitUntil([&] { return lines.empty(); }));
    settle();
    EXPECT_EQ(told(), 1) << "a bill never held was said to stay listed";
}

// The member box leads to every member page the member folder cannot open
// itself: registration for an unknown phone, the renewal of an expired paid
// member, and for the member on the bill its detail page with the recharge.
TEST_F(SaleScreenInterfacesTest, TheMemberBoxLeadsToTheMemberPages)
{
    testsupport::ScopedRecordingDisplay display;
    auto* page = openNormal();
    ASSERT_NE(page, nullptr);
    // Each question is answered yes: "立即新增", "续费".
    const auto registration = [this] {
        kit::ZeltoPosAlertDialog* box = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (box = top()->findChild<kit::ZeltoPosAlertDialog*>()) != nullptr; }));
        EXPECT_EQ(box->messageLabel()->text(), QStringLiteral("找不到手机号为【13700000000】的会员，是否新增？"));
        tap(box->submitButton());
    };
    const auto renewal = [this] {
        QAbstractButton* renew = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (renew = top()->findChild<QAbstractButton*>(QStringLiteral("action0"))); }));
        EXPECT_EQ(renew->text(), member::VipSearch::renewText);
        tap(renew);
    };
    struct Case {
        const char* phone;
        std::function<void()> answer;
        std::function<bool(QWidget*)> opened;
    };
    const Case cases[] = {
        {"13700000000", registration, [](QWidget* w) { return qobject_cast<member::VipAddPage*>(w) != nullptr; }},
        // 赵敏's paid membership has ended.
        {"13800000003", renewal, [](QWidget* w) { return qobject_cast<member::SVipLevelSelectPage*>(w) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone);
        chooseMemberByPhone(page, QString::fromLatin1(c.phone));
        c.answer();
        ASSERT_TRUE(waitUntil([&] { return c.opened(top()); })) << toasts().join(u'|').toStdString();
        window->navigator()->pop();
        settle();
        // A renewed member comes onto the bill; the clear button takes it off.
        if (waitUntil([&] { return page->business().vip.has_value(); }, 500)) {
            page->rebuild();
            settle();
            clearMember(page);
            ASSERT_FALSE(HasFatalFailure());
        }
    }

    // A member on the bill: the box opens the detail page, and its "充值" the recharge.
    chooseMemberByPhone(page, QStringLiteral("13800000002"));
    ASSERT_TRUE(waitUntil([&] { return page->business().vip.has_value(); }));
    page->rebuild();
    settle();
    tap(page->findChild<member::VipPanel*>());
    member::VipDetailPage* detail = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (detail = qobject_cast<member::VipDetailPage*>(top())) && detail->record(); }));
    // The page may draw its body again once the member is read again: the
    // button tapped is the one shown.
    QPushButton* recharge = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        recharge = detail->button(member::VipDetailAction::Recharge);
        return recharge && recharge->isVisible();
    }));
    tap(recharge);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<member::recharge::VipRechargePage*>(top()) != nullptr; }));
    // Once the recharge page has closed the customer display shows the
    // store's pictures again.
    const size_t before = display.display->log.size();
    window->navigator()->pop();
    ASSERT_TRUE(waitUntil([&] { return display.display->log.size() > before; }));
    const QString last = display.display->log.back().method;
    EXPECT_TRUE(last == QStringLiteral("showImageAndVideo") || last == QStringLiteral("start")) << last.toStdString();
}

// The line detail asks the till for the retail price (the amount board
// "修改零售价") and for the store prices of another unit.
TEST_F(SaleScreenInterfacesTest, TheLineDetailAsksItsRetailPriceOnTheAmountBoard)
{
    auto* page = openNormal();
    ASSERT_NE(page, nullptr);
    auto& lines = page->business().goodsBillDto.outDetail;
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
    typeCode(page->scanField(), kSaleSprite);
    ASSERT_TRUE(waitUntil([&] { return lines.size() == 1; }));
    settle();

    tap(page->billTable()->table()->row(0));
    auto* detail = waitFor<goods::PtypeDetailPage>();
    ASSERT_NE(detail, nullptr);
    tap(detail->findChild<QWidget*>(QStringLiteral("retailPriceEdit")));
    auto* board = waitFor<checkout::InputBoardPage>();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("修改零售价"));
    board->field()->setText(QStringLiteral("4"));
    tap(board->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return detail->rules().line().currencyPrice == Decimal(4); }));
    detail->confirmClicked();
    ASSERT_TRUE(waitUntil([&] { return lines[0].currencyPrice == Decimal(4); }));
    EXPECT_EQ(lines[0].memo, QStringLiteral("手动修改零售价"));
}

// The sale screens' keys open the menu's screens, as the home wires them.
TEST_F(SaleScreenInterfacesTest, TheSaleScreensKeysOpenTheMenusScreens)
{
    qint64 now = 1'000'000;
    kit::HotkeyManager::setClockForTests([&] { return now; });
    struct Key {
        Qt::Key key;
        const char* screen; // the class of what shows
    };
    const Key keys[] = {
        {Qt::Key_D, "checkout::CashBoxDialog"},         // 打开钱箱
        {Qt::Key_J, "checkout::ShiftChangesPage"},      // 交接班
        {Qt::Key_K, "stock::InventoryQuery"},           // 库存查询
        {Qt::Key_X, "channel::BillChannelOrdersQuery"}, // 全渠道订单
    };
    const auto opened = [this](const char* className) {
        const auto all = window->findChildren<QWidget*>();
        return std::any_of(all.begin(), all.end(), [&](QWidget* w) { return w->isVisible() && w->inherits(className); });
    };
    for (const long long kind : {shell::HomeFrame::kNormalKind, shell::HomeFrame::kWeighedKind}) {
        SCOPED_TRACE(kind);
        shell::HomeFrame* frame = openHome(kind);
        auto* page = qobject_cast<sale::SaleBusinessPage*>(frame->body());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitUntil([&] { return page->started(); }));
        // The screen's keys come half a second after its start.
        QTest::qWait(sale::SaleHotkeys::kRegisterDelayMs + 100);
        for (const Key& k : keys) {
            SCOPED_TRACE(k.screen);
            now += 600;
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
            QTest::keyClick(target, k.key, Qt::AltModifier);
            EXPECT_TRUE(waitUntil([&] { return opened(k.screen); })) << toasts().join(u'|').toStdString();
            while (window->navigator()->top() != frame && window->navigator()->pop()) {
            }
            settle();
        }
        window->navigator()->pop();
        settle();
    }
}

// A scale label whose values do not fit its goods asks the cashier first
// ("请确认"): the goods go on at quantity 1 only when the cashier agrees.
TEST_F(SaleScreenInterfacesTest, AScaleLabelThatDoesNotFitAsksTheCashier)
{
    settings::StoreInfo store = *settings::SpTool::getStoreInfo();
    settings::BarcodeScaleConfig layout;
    layout.outputFormatType = 0; // weight, then amount
    layout.markDigit = 2;
    layout.weightDigit = 3;
    layout.totalDigit = 2;
    store.barcodeScaleConfig = layout;
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveStoreInfo(store)));
    settings::SettingDto setting = settings::SpTool::getSetting();
    setting.enableBarcodeScale = true;
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveSetting(setting)));

    auto* page = openNormal();
    ASSERT_NE(page, nullptr);
    auto& lines = page->business().goodsBillDto.outDetail;
    struct Case {
        bool agree;
        size_t lines;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.agree);
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
        // 散装苹果 (12345), 1.230 kg, an amount of 0.
        typeCode(page->scanField(), QStringLiteral("20" "12345" "01230" "00000" "9"));
        kit::ZeltoPosAlertDialog* box = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (box = shown<kit::ZeltoPosAlertDialog>()) != nullptr; }));
        tap(c.agree ? static_cast<QWidget*>(box->submitButton()) : static_cast<QWidget*>(box->cancelButton()));
        ASSERT_TRUE(waitUntil([&] { return shown<kit::ZeltoPosAlertDialog>() == nullptr; }));
        settle();
        ASSERT_EQ(lines.size(), c.lines);
    }
    EXPECT_EQ(lines[0].ptypeId, QStringLiteral("500004"));
    EXPECT_EQ(lines[0].unitQty, Decimal(1));
}

// In goods display mode a tapped goods of several units on the weighed
// screen's goods panel asks for the unit, and the chosen unit goes on to its
// batch.
TEST_F(SaleScreenInterfacesTest, TheWeighedScreensGoodsPanelAsksForTheUnit)
{
    settings::SettingDto setting = settings::SpTool::getSetting();
    setting.searchByPtype = true;
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveSetting(setting)));
    auto* page = openWeighed();
    ASSERT_NE(page, nullptr);
    // The search shows the cola as one goods; its cell is tapped.
    goods::BillGoodsAndKeyboardWidget* panel = page->goodsPanel();
    panel->searchField()->clear();
    typeCode(panel->searchField(), kColaCode);
    ASSERT_TRUE(waitUntil([&] { return panel->panel().dataList().size() == 1 && panel->panel().searchText() == kColaCode; }));
    QWidget* cell = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        const auto cells = panel->findChildren<QWidget*>(QStringLiteral("goodsCell"));
        cell = cells.size() == 1 && cells[0]->isVisible() ? cells[0] : nullptr;
        return cell != nullptr;
    }));
    tap(cell);
    auto* units = waitFor<goods::UnitSkuSelectDialog>();
    ASSERT_NE(units, nullptr) << toasts().join(u'|').toStdString();
    ASSERT_EQ(units->choice().units().size(), 2u);
    tap(units->unitChip(1));
    const QString chosen = units->choice().chosenUnit() ? units->choice().chosenUnit()->unitName.value_or(QString()) : QString();
    ASSERT_FALSE(chosen.isEmpty());
    tap(units->confirmButton());
    auto* batch = waitFor<goods::GoodsBindBatchPage>();
    ASSERT_NE(batch, nullptr) << "the chosen unit goes on to its batch";
    EXPECT_EQ(batch->rules().line().unitName, chosen);
}

// The exchange from the menu, as the cashier makes it: the picker, then the
// exchange screen with the till's checkout. A failed promotion check offers
// "更新促销", which brings the promotions up to date and closes the checkout
// over the screen. The member is read again once the exchange is saved and
// its screen has closed, not before.
TEST_F(SaleScreenInterfacesTest, TheExchangeFromTheMenuUpdatesPromotionsAndReadsTheMemberAfterItsSave)
{
    shell::HomeFrame* frame = openHome();
    int memberReads = 0;
    sale::SaleEventBus::listen(sale::SaleEvents::updateVip, frame, [&] { ++memberReads; });
    // The picker lists the demo sale as a plain sale (the demo data marks it
    // as a points exchange, which the picker refuses).
    sim().setFault("/sale/shopsale/orderbill/getAllBillList",
                   {200,
                    R"({"code":200,"message":"成功","data":{"total":"1","list":[{"billDate":"2026-12-10 10:05:00",)"
                    R"("billNumber":"XSD-20261210-0002","billTotal":128.5,"currencyBillTotal":128.5,"otypeId":"300001",)"
                    R"("postState":8,"vchcode":"870002","vchtype":2000,"vchtypeEnum":"SaleBill","businessType":"201"}]}})"});
    shell::HomeMenu::open(frame, QStringLiteral("换货单")).then([] {});
    auto* picker = waitFor<sale::SaleBillToSaleBackBillDialog>();
    ASSERT_NE(picker, nullptr);
    QTest::keyClicks(picker->billNumberField(), QStringLiteral("XSD-20261210-0002"));
    tap(picker->searchButton());
    // The search's own answer, not the first page's that came before it.
    ASSERT_TRUE(waitUntil([&] {
        return sim().requestsTo("/sale/shopsale/orderbill/getAllBillList").size() == 2u && !picker->rules().loading()
            && picker->rules().rows().size() == 1u;
    }));
    QTest::mouseClick(picker->rowWidget(0), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    ASSERT_EQ(picker->rules().selected(), 0u);
    tap(picker->okButton());
    sale::BillEditSaleChangePage* page = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        page = qobject_cast<sale::BillEditSaleChangePage*>(top());
        return page && !page->business().goodsBillDto.inDetail.empty();
    })) << toasts().join(u'|').toStdString();
    settle();
    EXPECT_EQ(memberReads, 0) << "the member was read before the exchange was made";

    // The scanner types into whatever has the keyboard: the screen's scan
    // field, once the picker has closed.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }))
        << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    typeCode(QApplication::focusWidget(), kSaleSprite);
    ASSERT_TRUE(waitUntil([&] { return page->business().goodsBillDto.outDetail.size() == 1u; }))
        << toasts().join(u'|').toStdString();
    sim().setFault("/sale/shopsale/bill/validationGoodsBill",
                   {200, R"({"code":200,"message":"","data":{"resultType":"CONFIRM","message":"促销核验不通过，请更新促销"}})",
                    0, 1});
    tap(page->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    tap(buttonShown(QStringLiteral("更新促销")));
    ASSERT_TRUE(waitUntil([&] { return !checkoutOpen(); }, 10000)) << "the checkout stayed after the update";
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/promotionExecute/getFullPromotionList").size(), 1u);
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").size(), 0u);
    ASSERT_EQ(top(), page) << "the exchange screen went with the checkout";
    EXPECT_EQ(memberReads, 0);

    // Settled the second time: the screen closes, and only then is the
    // member read again.
    const QPointer<sale::BillEditSaleChangePage> alive(page);
    tap(page->totalButton());
    dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return alive.isNull() || !alive->isVisible(); }, 10000))
        << toasts().join(u'|').toStdString();
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return memberReads == 1; }));
}

// Without payment ways the exchange stops at its first check and tells why.
TEST_F(SaleScreenInterfacesTest, TheExchangeWithoutPaymentWaysSaysSo)
{
    sale::BillEditSaleChangePage* page = openExchange();
    ASSERT_NE(page, nullptr);
    settings::StoreInfo store = *settings::SpTool::getStoreInfo();
    store.paywayList = std::vector<settings::StorePayway>{};
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveStoreInfo(store)));
    typeCode(page->scanField(), kSaleSprite);
    ASSERT_TRUE(waitUntil([&] { return page->business().goodsBillDto.outDetail.size() == 1u; }));
    tap(page->totalButton());
    kit::CustomDialog* alert = questionShown();
    ASSERT_NE(alert, nullptr) << "nothing told the cashier";
    EXPECT_EQ(alert->descLabel()->property("plainText").toString(), sale::BillSubmit::kNoAccount);
    EXPECT_FALSE(checkoutOpen());
}

// Escape twice in time leaves the till; with goods on the bill the cashier
// is asked first, and "取消" keeps the till and the bill.
TEST_F(SaleScreenInterfacesTest, LeavingWithGoodsOnTheBillAsksFirst)
{
    int exits = 0;
    qint64 nowMicros = 1'000'000;
    shell::HomeFrame::setExitHookForTests([&] { ++exits; });
    shell::HomeFrame::setClockForTests([&] { return nowMicros; });
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        shell::HomeFrame::setExitHookForTests({});
        shell::HomeFrame::setClockForTests({});
    });
    auto* page = openNormal();
    ASSERT_NE(page, nullptr);
    // Two presses half a second apart, well after any earlier press.
    const auto escapeTwice = [&] {
        for (const qint64 gap : {10'000'000, 500'000}) {
            nowMicros += gap;
            QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
            QTest::keyClick(at, Qt::Key_Escape);
            settle();
        }
    };

    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
    typeCode(page->scanField(), kSaleSprite);
    ASSERT_TRUE(waitUntil([&] { return page->business().goodsBillDto.outDetail.size() == 1u; }));
    escapeTwice();
    kit::CustomDialog* ask = questionShown();
    ASSERT_NE(ask, nullptr) << "the till left with goods on the bill";
    EXPECT_EQ(ask->descLabel()->property("plainText").toString(), shell::HomeFrame::kLeaveWithLinesText);
    EXPECT_EQ(exits, 0);
    tap(buttonShown(QStringLiteral("取消")));
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(page->business().goodsBillDto.outDetail.size(), 1u);

    escapeTwice();
    tap(buttonShown(QStringLiteral("退出")));
    EXPECT_EQ(exits, 1);

    // An empty bill leaves at once.
    page->business().doClear();
    settle();
    escapeTwice();
    EXPECT_EQ(exits, 2);
}
