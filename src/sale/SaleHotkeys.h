#pragma once

#include "settings/SettingDto.h"

#include <QObject>
#include <functional>

class QTimer;

namespace sale {

// What a sale screen does for each hotkey action, and what the actions'
// conditions read. An action left empty does nothing.
struct SaleHotkeyTargets {
    // Whether the keys may reach the screen now: shown, and no dialog or other
    // page above it.
    std::function<bool()> isCurrent;
    std::function<bool()> hasLines;
    std::function<bool()> hasMember;
    // Ends the edit in progress (a quantity still held in its field goes onto
    // its line) before an action of a key reads the bill: a key, unlike a
    // press, passes no press filter. Not for scan pay, which passes the
    // settling gate.
    std::function<void()> endEdit;

    std::function<void()> selectGoods;
    std::function<void()> saveDraft;
    std::function<void()> getDraft;
    std::function<void()> openCashBox;
    std::function<void()> shiftChange;
    std::function<void()> selectVip;
    std::function<void()> stockQuery;
    std::function<void()> orderPreferential;
    std::function<void()> orderMemo;
    std::function<void()> channel;
    std::function<void()> scanPay;
};

// The sale screen's side of the hotkeys: half a second after start() it
// registers one callback per action with kit::HotkeyManager; a key runs its
// action when its condition holds and the screen is the current one. Going
// away clears every callback (the manager keeps one per action for the whole
// program), and a screen that goes before its registration registers nothing.
class SaleHotkeys : public QObject {
public:
    // `withSelectGoods`: the screen takes the goods choice key too.
    SaleHotkeys(SaleHotkeyTargets targets, bool withSelectGoods, QObject* parent = nullptr);
    ~SaleHotkeys() override;

    void start();
    void registerHotkeyCallback();
    bool registered() const { return registered_; }

    // Runs one action; true when the key was dealt with (run, or ignored
    // because its condition does not hold or the screen is covered), false
    // for an action this screen does not take.
    bool onHotkeyCall(settings::HotkeyType type);

    static constexpr int kRegisterDelayMs = 500;

private:
    SaleHotkeyTargets targets_;
    bool withSelectGoods_;
    bool registered_ = false;
    QTimer* timer_;
};

} // namespace sale
