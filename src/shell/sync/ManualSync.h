#pragma once

#include "login/LoginServices.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

namespace shell {

using login::SyncInfoType;

// One tickable row of the manual sync.
struct SyncInfoModel {
    QString title;
    bool selected = false;
    SyncInfoType syncInfoType;
};

// The choice of the manual sync, without the window: goods, store data and
// settings, staff permissions and system configuration, nothing ticked at
// the start.
class ManualSyncChoice {
public:
    ManualSyncChoice();

    const std::vector<SyncInfoModel>& rows() const { return rows_; }
    void toggle(int row);

    // The ticked steps in row order; store data brings the points rules with
    // it, at the end.
    std::vector<SyncInfoType> steps() const;

    enum class Outcome { NothingChosen, Synced, Left, Blocked };
    // Opens the data sync dialog (through `open`, which completes true when
    // that dialog closed the ordinary way) with the ticked steps, and then
    // tells the sale screens: "doClear" and "refreshSearchedGoods" when goods
    // were loaded, then "updateSaleBillView". Nothing ticked: the notice
    // "请选择需要同步的内容" and nothing opened. Left: "返回登录", nothing fired.
    // Blocked: the bill on the home's sale screen may not go yet (a payment
    // of it left in flight and put off), nothing opened.
    using Opener = std::function<QCoro::Task<bool>(std::vector<SyncInfoType> steps)>;
    QCoro::Task<Outcome> syncNow(Opener open, std::function<void(const QString&)> notify) const;

    static constexpr const char* kNothingChosenMessage = "请选择需要同步的内容";

    // Whether the bill on the sale screen may be replaced now (the wiring
    // sets it to the home frame's gate); none lets every sync go on.
    static void setReplaceGate(std::function<QCoro::Task<bool>()> gate);
    static std::function<QCoro::Task<bool>()>& replaceGate();

private:

    std::vector<SyncInfoModel> rows_;
};

} // namespace shell
