/*
 * Connects the program's hotkeys to the actions of one sale screen. start() arms a timer whose
 * timeout registers the callbacks; a pressed key then comes to onHotkeyCall, which checks that the
 * screen is current, ends the open edit, tests the action's condition and runs its target. The
 * conditions come from the target functions or from the account's permissions.
 */
#include "sale/SaleHotkeys.h"

#include "kit/hotkeys/HotkeyManager.h"
#include "settings/SpTool.h"

#include <QDebug>
#include <QTimer>

namespace sale {

using settings::HotkeyType;
using settings::PermissionDto;

namespace {

void runIf(bool condition, const std::function<void()>& action)
{
    if (condition && action)
        action();
}

// An unset question counts as no. Without isCurrent no action runs; without hasLines saveDraft is
// blocked but getDraft is allowed.
bool ask(const std::function<bool()>& f) { return f && f(); }

} // namespace

SaleHotkeys::SaleHotkeys(SaleHotkeyTargets targets, bool withSelectGoods, QObject* parent)
    : QObject(parent)
    , targets_(std::move(targets))
    , withSelectGoods_(withSelectGoods)
    , timer_(new QTimer(this))
{
    // Calling start() again within the 500 ms restarts the wait, so there is still one
    // registration.
    timer_->setSingleShot(true);
    timer_->setInterval(kRegisterDelayMs);
    connect(timer_, &QTimer::timeout, this, &SaleHotkeys::registerHotkeyCallback);
}

SaleHotkeys::~SaleHotkeys()
{
    qDebug().noquote() << QStringLiteral("注销热键");
    // The call names no owner, so a following screen has to register after this one is gone or its
    // callbacks are cleared too.
    kit::HotkeyManager::unregisterAllCallback();
}

void SaleHotkeys::start() { timer_->start(); }

void SaleHotkeys::registerHotkeyCallback()
{
    qDebug().noquote() << QStringLiteral("注册热键");
    for (HotkeyType type : settings::kHotkeyTypes) {
        if (type == HotkeyType::selectGoods && !withSelectGoods_)
            continue;
        // The callback captures this, which is why the destructor has to unregister.
        kit::HotkeyManager::registerCallback(type, [this](HotkeyType pressed) { onHotkeyCall(pressed); });
    }
    registered_ = true;
}

bool SaleHotkeys::onHotkeyCall(HotkeyType type)
{
    // Repeats the filter of the registration because this method is public and can be called
    // directly.
    if (type == HotkeyType::selectGoods && !withSelectGoods_)
        return false;
    if (!ask(targets_.isCurrent))
        return true;
    // A key passes no press filter: the edit in progress ends here before the
    // action reads the bill. Scan pay ends it at the settling gate every
    // payment passes.
    if (type != HotkeyType::scanPay)
        runIf(true, targets_.endEdit);
    // Read at each press and not kept, so a change of rights applies to the next key.
    const PermissionDto rights = settings::SpTool::getPermission();
    const auto& t = targets_;
    switch (type) {
    case HotkeyType::selectGoods:
        runIf(true, t.selectGoods);
        return true;
    case HotkeyType::saveDraft:
        // Opposite conditions: with one line on the bill saveDraft runs and getDraft does nothing,
        // with no lines the reverse.
        runIf(ask(t.hasLines), t.saveDraft);
        return true;
    case HotkeyType::getDraft:
        runIf(!ask(t.hasLines), t.getDraft);
        return true;
    case HotkeyType::openCashBox:
        runIf(PermissionDto::granted(rights.shopsalecashboxopen), t.openCashBox);
        return true;
    case HotkeyType::shiftChange:
        runIf(PermissionDto::granted(rights.shopsaleshiftchangesview), t.shiftChange);
        return true;
    case HotkeyType::selectVip:
        runIf(!ask(t.hasMember), t.selectVip);
        return true;
    case HotkeyType::stockQuery:
        runIf(PermissionDto::granted(rights.analysiscloudinventoryPositionview), t.stockQuery);
        return true;
    case HotkeyType::orderPreferential:
        runIf(PermissionDto::granted(rights.shopsalesalesettingeditOrderPreferential), t.orderPreferential);
        return true;
    case HotkeyType::orderMemo:
        runIf(true, t.orderMemo);
        return true;
    case HotkeyType::channel:
        runIf(true, t.channel);
        return true;
    case HotkeyType::scanPay:
        runIf(true, t.scanPay);
        return true;
    }
    return false;
}

} // namespace sale
