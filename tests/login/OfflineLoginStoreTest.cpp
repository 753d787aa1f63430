/*
 * Exercises the in-memory offline login store: a login is inserted with its user record and
 * password, and a later lookup by company, password and user name has to find it again. Three
 * tests construct the store with 1000 rounds, which keeps each key derivation cheap, and the last
 * one takes the default. Inserts and lookups are coroutines, so each is run to its end with
 * QCoro::waitFor before the rows are looked at.
 */
#include "backend/EncryptionTool.h"
#include "login/OfflineLoginStore.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using login::MemoryOfflineLoginStore;

namespace {

core::Json userJson()
{
    // Both secrets are in the input, so their absence from the stored row shows that the insert
    // dropped them.
    return core::Json{{"company", "演示超市"}, {"user", "zhangsan"}, {"profileId", "100001"}, {"employeeId", "200001"},
                      {"pwd", "demo123"}, {"authorization", "secret-token"}};
}

} // namespace

TEST(OfflineLoginStore, KeepsOnlyTheVerifierAndFindsTheUserByItsPassword)
{
    MemoryOfflineLoginStore store(1000);
    ASSERT_TRUE(QCoro::waitFor(store.insertLoginUser("演示超市", userJson(), "demo123", "zhangsan")));
    const auto& row = store.rows().at({"演示超市", "zhangsan"});
    EXPECT_FALSE(row.json.contains("pwd"));
    EXPECT_FALSE(row.json.contains("authorization"));
    EXPECT_FALSE(row.verifier.contains("demo123"));
    EXPECT_TRUE(row.verifier.startsWith("pbkdf2-sha256$1000$"));

    const auto found = QCoro::waitFor(store.offlineLogin("演示超市", "demo123", "zhangsan"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].profileId, QStringLiteral("100001"));
    EXPECT_FALSE(found[0].pwd.has_value());
    EXPECT_FALSE(found[0].authorization.has_value());

    struct Miss {
        const char* company;
        const char* pwd;
        const char* user;
    };
    // Each miss differs from the inserted login in a single value: one digit of the password, no
    // password, another company, another user.
    for (const auto& m : {Miss{"演示超市", "demo124", "zhangsan"}, Miss{"演示超市", "", "zhangsan"},
                          Miss{"演示便利店", "demo123", "zhangsan"}, Miss{"演示超市", "demo123", "lisi"}})
        EXPECT_TRUE(QCoro::waitFor(store.offlineLogin(m.company, m.pwd, m.user)).empty()) << m.pwd;
}

TEST(OfflineLoginStore, RefusesAnEmptyPassword)
{
    MemoryOfflineLoginStore store(1000);
    EXPECT_FALSE(QCoro::waitFor(store.insertLoginUser("演示超市", userJson(), "", "zhangsan")));
    EXPECT_TRUE(store.rows().empty());
}

TEST(OfflineLoginStore, ALaterLoginReplacesTheRow)
{
    MemoryOfflineLoginStore store(1000);
    QCoro::waitFor(store.insertLoginUser("演示超市", userJson(), "old", "zhangsan"));
    QCoro::waitFor(store.insertLoginUser("演示超市", userJson(), "new", "zhangsan"));
    // Rows are keyed by company and user, so the second insert lands on the first one's key.
    EXPECT_EQ(store.rows().size(), 1u);
    EXPECT_TRUE(QCoro::waitFor(store.offlineLogin("演示超市", "old", "zhangsan")).empty());
    EXPECT_EQ(QCoro::waitFor(store.offlineLogin("演示超市", "new", "zhangsan")).size(), 1u);
}

TEST(OfflineLoginStore, DefaultsToTheFullRoundCount)
{
    MemoryOfflineLoginStore store;
    QCoro::waitFor(store.insertLoginUser("演示超市", userJson(), "demo123", "zhangsan"));
    EXPECT_TRUE(store.rows().begin()->second.verifier.startsWith("pbkdf2-sha256$600000$"));
}
