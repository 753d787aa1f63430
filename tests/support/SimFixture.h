#pragma once

#include "FakeConnectivity.h"
#include "RecordingRequestUi.h"
#include "SimTestBase.h"
#include "backend/HttpInterceptor.h"
#include "backend/LogInterceptor.h"
#include "backend/OfflineMode.h"

#include <QStringList>
#include <QCoro/QCoroTask>
#include <set>
#include <string>
#include <vector>

// A test against the simulator (see SimTestBase) with doubles for what would
// be shown and for the connectivity. The debug log is captured in `logLines`.
class SimTest : public testsupport::SimTestBase {
protected:
    void SetUp() override
    {
        SimTestBase::SetUp();
        backend::LogInterceptor::setSink([this](const QString& line) { logLines << line; });
    }

    void TearDown() override
    {
        // A re-login still running would outlive the store.
        waitUntil([] { return !backend::HttpInterceptor::reLoginRunning(); });
        backend::LogInterceptor::setSink({});
        backend::OfflineMode::setOffline(false);
        SimTestBase::TearDown();
    }

    // Waits for the task, at most `ms`; past that the test fails at the
    // caller's line (see testsupport::waitFor).
    template <class T>
    static T run(QCoro::Task<T>&& task, int ms = testsupport::kAwaitMs,
                 std::source_location where = std::source_location::current())
    {
        return testsupport::waitFor(std::move(task), ms, where);
    }

    // Runs the event loop until pred holds or the time is up.
    template <class Pred>
    static bool waitUntil(Pred pred, int ms = 30000)
    {
        return testsupport::waitUntil(pred, ms);
    }

    // Headers the client adds to every request; what remains is ours.
    static std::vector<std::string> customHeaders(const backendsim::RecordedRequest& r)
    {
        static const std::set<std::string> transport = {"host", "content-type", "content-length", "connection",
                                                        "accept-encoding", "accept-language", "user-agent",
                                                        "remote-addr", "remote-port", "local-addr", "local-port"};
        std::vector<std::string> out;
        for (const auto& [name, value] : r.headers)
            if (!transport.count(name))
                out.push_back(name);
        return out;
    }

    testsupport::ScopedRequestUi ui_;
    testsupport::FakeConnectivity connectivity_;
    QStringList logLines;
};

namespace testsupport {

// The route does its work (a save is stored, a recharge booked); then the
// connection closes without an answer. Only the next request.
inline backendsim::Fault answerDropped()
{
    backendsim::Fault f;
    f.dropAnswer = true;
    f.times = 1;
    return f;
}

// The request comes on a kept connection, which the back end closes at once
// without a byte of answer (an idle close of the back end or of a relay in
// front of it). Only the next request.
inline backendsim::Fault closedAsSent()
{
    backendsim::Fault f;
    f.closeKept = true;
    f.times = 1;
    return f;
}

} // namespace testsupport
