#pragma once

// What the benchmarks against the back-end simulator share: a user of the
// demo company logged in to it, as the login screen leaves one, and a probe
// of the event loop's longest stall.

#include "backend/HttpUtil.h"
#include "backend/OfflineMode.h"
#include "backendsim/Simulator.h"
#include "settings/SpTool.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <algorithm>

namespace benchsupport {

// The simulator as login centre, with a logged-in user of the demo company
// and the request entry online.
inline void logInTo(backendsim::Simulator& sim)
{
    const QString url = QString::fromStdString(sim.baseUrl());
    QCoro::waitFor(settings::SpTool::saveLoginCenterUrl(url));
    const QString token = QString::fromStdString(sim.issueToken("100001", "200001"));
    settings::LoginUserModel user = settings::SpTool::decodeJWtAndUpdateUser(token);
    user.authorization = token;
    user.requestUrl = url;
    QCoro::waitFor(settings::SpTool::saveLoginUser(user));
    backend::OfflineMode::setOffline(false);
    backend::HttpUtil::getInstance();
}

// The longest gap between two turns of the event loop while it runs: a
// zero-interval timer ticks beside the action, and a gap is the time the
// screen could not repaint or take a key.
class StallProbe {
public:
    StallProbe()
    {
        tick_.setInterval(0);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        clock_.start();
        last_ = clock_.nsecsElapsed();
        tick_.start();
    }
    // Stops the probe; the longest gap in milliseconds, the last one counted.
    double stop()
    {
        tick_.stop();
        longest_ = std::max(longest_, clock_.nsecsElapsed() - last_);
        return double(longest_) / 1e6;
    }

private:
    QTimer tick_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

} // namespace benchsupport
