#pragma once

#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"
#include "TestSupport.h"

#include <QFile>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>
#include <optional>

// Each test gets its own application support folder and a freshly opened
// preference store.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_.emplace();
        settings::SpCustomUtil::open();
    }
    void TearDown() override
    {
        settings::SpCustomUtil::setReplaceHookForTesting({});
        settings::SpCustomUtil::close();
        home_.reset();
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Reopens the store as a new run of the program would.
    static void reopen()
    {
        settings::SpCustomUtil::close();
        settings::SpCustomUtil::open();
    }

    std::optional<testsupport::TempDataHome> home_;
};

// A user of profile 100, employee 7, logged in at store 55 (the store's
// print template lives under "100_55_print_config").
class ProfileAtStoreTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        settings::LoginUserModel u;
        u.profileId = "100";
        u.employeeId = "7";
        testsupport::waitFor(settings::SpTool::saveLoginUser(u));
        atStore("55");
    }
    // The same user moved to another store.
    static void atStore(const char* otypeId)
    {
        settings::StoreInfo s;
        s.otypeId = QString::fromLatin1(otypeId);
        settings::SpTool::saveStoreInfo(s);
    }
};
