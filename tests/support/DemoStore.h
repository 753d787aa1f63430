#pragma once

// What a sale against the simulator starts from, and the faults that make
// its back end slow: the demo company's first store with the payment ways a
// test gives and its first register chosen; a call answered only after the
// till has given up.

#include "TestSupport.h"
#include "backend/HttpClientManager.h"
#include "backendsim/Simulator.h"
#include "settings/SpTool.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>
#include <vector>

namespace testsupport {

inline settings::StorePayway demoPayway(const char* id, const char* paywayId, long long type, const char* name)
{
    settings::StorePayway w;
    w.id = QString::fromLatin1(id);
    w.paywayId = QString::fromLatin1(paywayId);
    w.paywayType = type;
    w.paywayName = QString::fromUtf8(name);
    w.atypeId = QStringLiteral("A") + w.paywayId.value_or(QString());
    w.atypeFullname = QString::fromUtf8(name);
    return w;
}

// A way whose payway and account ids are made from `id` ("PW1", "AT1").
inline settings::StorePayway numberedPayway(const char* id, long long type, const char* name)
{
    settings::StorePayway w;
    w.id = QString::fromLatin1(id);
    w.paywayId = QStringLiteral("PW") + QString::fromLatin1(id);
    w.atypeId = QStringLiteral("AT") + QString::fromLatin1(id);
    w.paywayName = QString::fromUtf8(name);
    w.paywayType = type;
    return w;
}

// Store 一店 (warehouse 一店仓库, customer 零售客户) with `ways`, register 400001.
inline void saveDemoStore(std::vector<settings::StorePayway> ways)
{
    settings::StoreCashier cashier;
    cashier.id = QStringLiteral("400001");
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveCashierInfo(cashier)));
    settings::StoreInfo store;
    store.otypeId = QStringLiteral("300001");
    store.otypeFullname = QStringLiteral("演示超市一店");
    store.fullname = QStringLiteral("演示超市一店");
    store.ktypeId = QStringLiteral("600001");
    store.ktypeName = QStringLiteral("一店仓库");
    store.btypeId = QStringLiteral("700001");
    store.btypeName = QStringLiteral("零售客户");
    store.paywayList = std::move(ways);
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveStoreInfo(store)));
}

// The call is handled at once (a save is kept) and answered after `ms`.
inline backendsim::Fault lateAnswer(int ms)
{
    backendsim::Fault f;
    f.answerLate = true;
    f.delayMs = ms;
    f.times = 1;
    return f;
}

// While it lives, the till gives up on an answer after one second.
class ShortReceiveTimeout {
public:
    ShortReceiveTimeout() : saved_(config().receiveTimeout) { config().receiveTimeout = 1000; }
    ~ShortReceiveTimeout() { config().receiveTimeout = saved_; }
    ShortReceiveTimeout(const ShortReceiveTimeout&) = delete;
    ShortReceiveTimeout& operator=(const ShortReceiveTimeout&) = delete;

    // Long enough after the time-out for the till to have given up.
    static constexpr int kLateMs = 4000;

private:
    static backend::HttpClientConfig& config() { return backend::HttpClientManager::instance().config(); }
    int saved_;
};

} // namespace testsupport
