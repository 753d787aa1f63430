#include "shell/TillSeams.h"

#include "backend/RequestUi.h"
#include "backend/VersionCheck.h"
#include "billquery/BillQueryRules.h"
#include "checkout/MemberFlights.h"
#include "devices/display/DisplayProcess.h"
#include "devices/display/SecondaryScreen.h"
#include "devices/voice/Speech.h"
#include "goods/PtypeDetailPage.h"
#include "kit/dialogs/KitRequestUi.h"
#include "login/LoginPage.h"
#include "member/CreditsExchangeRules.h"
#include "member/MemberPageOpeners.h"
#include "member/MemberPaymentOpener.h"
#include "member/RechargeSettlement.h"
#include "member/VipDetailPage.h"
#include "member/VipRechargePage.h"
#include "model/calls/PaymentVoice.h"
#include "shell/StartUp.h"
#include "shell/home/HomeFrame.h"
#include "shell/home/HomeMenu.h"
#include "shell/home/MenuScreens.h"
#include "shell/home/SaleBodies.h"
#include "shell/settings/PrintSettings.h"
#include "shell/settings/SettingsContent.h"
#include "shell/update/UpdateDialogs.h"

#include <QCoreApplication>

#include <set>

namespace shell {

namespace {

// ---- the installers of the app group

kit::KitRequestUi& tillRequestUi()
{
    static kit::KitRequestUi ui([] { return new login::LoginPage; });
    return ui;
}

void installRequestUi() { backend::setRequestUi(&tillRequestUi()); }
void installHomeScreen() { login::setHomePageFactory([] { return new HomeFrame; }); }
// The scan-pay confirmation of the bill calls is spoken.
void installPaymentVoice() { model::setPaymentVoice(&devices::TtsPaymentVoice::instance()); }

void installDisplayProcess()
{
    devices::display::SecondaryWindows::setFacility(std::make_shared<devices::display::DisplayProcess>());
}

// ---- the rows' helpers

template <class F>
bool holdsFunction(const std::function<F>& slot)
{
    return static_cast<bool>(slot);
}

// A slot that holds exactly the function `target` (a plain function, no
// capture), not merely something.
template <class R, class... A>
bool holdsExactly(const std::function<R(A...)>& slot, R (*target)(A...))
{
    const auto held = slot.template target<R (*)(A...)>();
    return held && *held == target;
}

Seam menuSeam(const char* title)
{
    const QString t = QString::fromUtf8(title);
    return {QStringLiteral("HomeMenu \"%1\"").arg(t), SeamGroup::menu, &installMenuScreens,
            [t] {
                const MenuEntry* e = HomeMenu::entry(t);
                return e && e->open;
            },
            [t] { HomeMenu::setOpener(t, {}); }};
}

Seam bodySeam(long long kind)
{
    return {QStringLiteral("HomeFrame::setBodyFactory(%1)").arg(kind), SeamGroup::saleBodies, &installSaleBodies,
            [kind] { return holdsFunction(HomeFrame::bodyFactory(kind)); },
            [kind] { HomeFrame::setBodyFactory(kind, {}); }};
}

Seam generalCardSeam(const char* name, GeneralSettingCard card)
{
    return {QStringLiteral("setGeneralSettingCard(%1)").arg(QString::fromLatin1(name)), SeamGroup::settings,
            &installSettingsScreens, [card] { return holdsFunction(generalSettingCard(card)); },
            [card] { setGeneralSettingCard(card, {}); }};
}

Seam configTabSeam(const char* name, ConfigType tab)
{
    return {QStringLiteral("setConfigTabContent(%1)").arg(QString::fromLatin1(name)), SeamGroup::settings,
            &installSettingsScreens, [tab] { return holdsFunction(configTabContent(tab)); },
            [tab] { setConfigTabContent(tab, {}); }};
}

std::vector<Seam> buildSeams()
{
    using G = SeamGroup;
    std::vector<Seam> rows = {
        // ---- the app
        {QStringLiteral("backend::setRequestUi"), G::app, &installRequestUi,
         [] { return backend::requestUi() == &tillRequestUi(); }, [] { backend::setRequestUi(nullptr); }},
        {QStringLiteral("login::setHomePageFactory"), G::app, &installHomeScreen,
         [] { return holdsFunction(login::homePageFactory()); }, [] { login::setHomePageFactory({}); }},
        {QStringLiteral("backend::VersionCheck::setUi"), G::app, &installUpdateUi,
         [] { return backend::VersionCheck::ui() == shellUpdateUi(); }, [] { backend::VersionCheck::setUi(nullptr); }},
        {QStringLiteral("model::setPaymentVoice"), G::app, &installPaymentVoice,
         [] { return model::paymentVoice() == &devices::TtsPaymentVoice::instance(); },
         [] { model::setPaymentVoice(nullptr); }},

        // ---- the sale bodies of the home frame
        bodySeam(HomeFrame::kNormalKind),
        bodySeam(HomeFrame::kWeighedKind),
        // The payments the last run left in flight, asked about on each new home frame.
        {QStringLiteral("HomeFrame::setStartCheck"), G::saleBodies, &installSaleBodies,
         [] { return holdsFunction(HomeFrame::startCheck()); }, [] { HomeFrame::setStartCheck({}); }},

        // ---- the menu's screens
        menuSeam("打开钱箱"),
        menuSeam("全渠道订单"),
        menuSeam("要货申请"),
        menuSeam("库存调拨"),
        menuSeam("调货管理"),
        menuSeam("要货管理"),
        menuSeam("新增商品"),
        menuSeam("交接班"),
        menuSeam("新增会员"),
        menuSeam("会员储值"),
        menuSeam("会员储值记录"),
        menuSeam("积分兑换"),
        // ---- the openers the feature folders reach each other through
        {QStringLiteral("member::memberPaymentOpener"), G::menu, &installMenuScreens,
         [] { return holdsFunction(member::memberPaymentOpener()); }, [] { member::memberPaymentOpener() = {}; }},
        {QStringLiteral("checkout::memberFlightNotice"), G::menu, &installMenuScreens,
         [] { return holdsFunction(checkout::memberFlightNotice()); }, [] { checkout::memberFlightNotice() = {}; }},
        {QStringLiteral("member::memberPageOpeners().addVip"), G::menu, &installMenuScreens,
         [] { return holdsFunction(member::memberPageOpeners().addVip); },
         [] { member::memberPageOpeners().addVip = {}; }},
        {QStringLiteral("member::memberPageOpeners().renewVip"), G::menu, &installMenuScreens,
         [] { return holdsFunction(member::memberPageOpeners().renewVip); },
         [] { member::memberPageOpeners().renewVip = {}; }},
        {QStringLiteral("member::memberPageOpeners().vipDetail"), G::menu, &installMenuScreens,
         [] { return holdsFunction(member::memberPageOpeners().vipDetail); },
         [] { member::memberPageOpeners().vipDetail = {}; }},
        {QStringLiteral("member::vipDetailOpeners().recharge"), G::menu, &installMenuScreens,
         [] { return holdsExactly(member::vipDetailOpeners().recharge, &member::recharge::VipRechargePage::open); },
         [] { member::vipDetailOpeners().recharge = {}; }},
        {QStringLiteral("member::vipDetailOpeners().hideCustomerDisplay"), G::menu, &installMenuScreens,
         [] { return holdsFunction(member::vipDetailOpeners().hideCustomerDisplay); },
         [] { member::vipDetailOpeners().hideCustomerDisplay = {}; }},
        {QStringLiteral("member::vipDetailOpeners().showCustomerDisplay"), G::menu, &installMenuScreens,
         [] { return holdsFunction(member::vipDetailOpeners().showCustomerDisplay); },
         [] { member::vipDetailOpeners().showCustomerDisplay = {}; }},
        {QStringLiteral("member::recharge::rechargeHooks().setPassword"), G::menu, &installMenuScreens,
         [] { return holdsFunction(member::recharge::rechargeHooks().setPassword); },
         [] { member::recharge::rechargeHooks().setPassword = {}; }},
        {QStringLiteral("member::recharge::rechargeHooks().fireEvent"), G::menu, &installMenuScreens,
         [] { return holdsFunction(member::recharge::rechargeHooks().fireEvent); },
         [] { member::recharge::rechargeHooks().fireEvent = {}; }},
        {QStringLiteral("member::recharge::rechargeHooks().takeStock"), G::menu, &installMenuScreens,
         [] { return holdsFunction(member::recharge::rechargeHooks().takeStock); },
         [] { member::recharge::rechargeHooks().takeStock = {}; }},
        {QStringLiteral("member::creditsExchangeHooks().goodsBill"), G::menu, &installMenuScreens,
         [] { return holdsFunction(member::creditsExchangeHooks().goodsBill); },
         [] { member::creditsExchangeHooks().goodsBill = {}; }},
        {QStringLiteral("member::creditsExchangeHooks().changeLocalStock"), G::menu, &installMenuScreens,
         [] { return holdsFunction(member::creditsExchangeHooks().changeLocalStock); },
         [] { member::creditsExchangeHooks().changeLocalStock = {}; }},
        {QStringLiteral("billquery::setMemberDetailOpener"), G::menu, &installMenuScreens,
         [] { return holdsFunction(billquery::memberDetailOpener()); }, [] { billquery::setMemberDetailOpener({}); }},
        {QStringLiteral("goods::PtypeDetailPage::setRetailPriceInput"), G::menu, &installMenuScreens,
         [] { return holdsFunction(goods::PtypeDetailPage::retailPriceInput()); },
         [] { goods::PtypeDetailPage::setRetailPriceInput({}); }},

        // ---- the settings screen
        generalCardSeam("localGoods", GeneralSettingCard::localGoods),
        generalCardSeam("voice", GeneralSettingCard::voice),
        generalCardSeam("barcodeScale", GeneralSettingCard::barcodeScale),
        generalCardSeam("scale", GeneralSettingCard::scale),
        generalCardSeam("version", GeneralSettingCard::version),
        configTabSeam("PRINT", ConfigType::PRINT),
        configTabSeam("SCREEN", ConfigType::SCREEN),
        {QStringLiteral("setReceiptStyleOpener"), G::settings, &installSettingsScreens,
         [] { return holdsFunction(receiptStyleOpener()); }, [] { setReceiptStyleOpener({}); }},

        // ---- the program's own
        {QStringLiteral("devices::display::SecondaryWindows::setFacility"), G::process, &installDisplayProcess,
         [] {
             return dynamic_cast<devices::display::DisplayProcess*>(&devices::display::SecondaryWindows::facility())
                 != nullptr;
         },
         [] { devices::display::SecondaryWindows::setFacility(nullptr); }},
    };
    return rows;
}

} // namespace

const std::vector<Seam>& tillSeams()
{
    static const std::vector<Seam> rows = buildSeams();
    return rows;
}

void installSeams(SeamGroup group)
{
    std::set<void (*)()> done;
    for (const Seam& s : tillSeams())
        if (s.group == group && done.insert(s.install).second)
            s.install();
}

void clearTillSeams()
{
    for (const Seam& s : tillSeams())
        s.clear();
}

void installAppScreens()
{
    for (SeamGroup g : {SeamGroup::app, SeamGroup::saleBodies, SeamGroup::menu, SeamGroup::settings})
        installSeams(g);
}

void installCustomerDisplay() { installSeams(SeamGroup::process); }

} // namespace shell
