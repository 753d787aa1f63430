#include "shell/TillSeams.h"

#include "backend/RequestUi.h"
#include "backend/VersionCheck.h"
#include "devices/display/DisplayLeftBehind.h"
#include "devices/display/DisplayProcess.h"
#include "devices/display/SecondaryScreen.h"
#include "devices/voice/Speech.h"
#include "kit/dialogs/KitRequestUi.h"
#include "login/LoginPage.h"
#include "member/VipDetailPage.h"
#include "member/VipRechargePage.h"
#include "model/calls/PaymentVoice.h"
#include "shell/StartUp.h"
#include "shell/home/HomeFrame.h"
#include "shell/home/MenuScreens.h"
#include "shell/home/SaleBodies.h"
#include "shell/update/UpdateDialogs.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTextStream>

#include <functional>
#include <map>

namespace shell {

namespace {

kit::KitRequestUi& tillRequestUi()
{
    static kit::KitRequestUi ui([] { return new login::LoginPage; });
    return ui;
}

void installRequestUi() { backend::setRequestUi(&tillRequestUi()); }
void installHomeScreen() { login::setHomePageFactory([] { return new HomeFrame; }); }
// The scan-pay confirmation of the bill calls is spoken.
void installPaymentVoice() { model::setPaymentVoice(&devices::TtsPaymentVoice::instance()); }

// A slot that holds exactly the function `target` (a plain function, no
// capture), not merely something.
template <class R, class... A>
bool holdsExactly(const std::function<R(A...)>& slot, R (*target)(A...))
{
    const auto held = slot.template target<R (*)(A...)>();
    return held && *held == target;
}

// The slots where being filled is not enough: the till's implementer is a
// particular one. Keyed by the slot's registered name.
const std::map<QString, std::function<bool()>>& knownImplementers()
{
    static const std::map<QString, std::function<bool()>> checks = {
        {QStringLiteral("backend::setRequestUi"), [] { return backend::requestUi() == &tillRequestUi(); }},
        {QStringLiteral("backend::VersionCheck::setUi"), [] { return backend::VersionCheck::ui() == shellUpdateUi(); }},
        {QStringLiteral("model::setPaymentVoice"),
         [] { return model::paymentVoice() == &devices::TtsPaymentVoice::instance(); }},
        {QStringLiteral("member::vipDetailOpeners().recharge"),
         [] { return holdsExactly(member::vipDetailOpeners().recharge, &member::recharge::VipRechargePage::open); }},
        {QStringLiteral("devices::display::SecondaryWindows::setFacility"),
         [] {
             return dynamic_cast<devices::display::DisplayProcess*>(&devices::display::SecondaryWindows::facility())
                 != nullptr;
         }},
    };
    return checks;
}

} // namespace

void installAppScreens()
{
    installRequestUi();
    installHomeScreen();
    installUpdateUi();
    installPaymentVoice();
    installSaleBodies();
    installMenuScreens();
    installSettingsScreens();
}

void installCustomerDisplay()
{
    // A display the last run of this till left (killed before it could end
    // it) goes before this run starts its own; the display this run starts
    // is recorded for the next start in turn.
    const QString record =
        devices::display::displayRecordPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    devices::display::endDisplayLeftBehind(record, QCoreApplication::applicationFilePath());
    auto display = std::make_shared<devices::display::DisplayProcess>();
    display->setRecordPath(record);
    devices::display::SecondaryWindows::setFacility(std::move(display));
}

const std::vector<core::SeamSlot>& tillSeams() { return core::seamSlots(); }

bool holdsTill(const core::SeamSlot& seam)
{
    if (!seam.isFilled())
        return false;
    const auto& known = knownImplementers();
    const auto it = known.find(seam.name);
    return it == known.end() || it->second();
}

QStringList seamsWithAKnownImplementer()
{
    QStringList out;
    for (const auto& [name, check] : knownImplementers())
        out << name;
    return out;
}

void clearTillSeams()
{
    for (const core::SeamSlot& s : tillSeams())
        s.clear();
}

int reportSeams(QTextStream& out)
{
    bool whole = true;
    for (const core::SeamSlot& s : tillSeams()) {
        const bool till = holdsTill(s);
        whole = whole && till;
        out << (till ? "till " : s.isFilled() ? "other " : "empty ") << s.name << '\n';
    }
    out.flush();
    return whole ? 0 : 1;
}

} // namespace shell
