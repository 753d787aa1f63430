#pragma once

#include "settings/SpCustomUtil.h"
#include "TestSupport.h"

#include <QFile>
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
