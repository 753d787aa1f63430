#pragma once

// One test of this test program run as a child process, for the tests that
// kill a writer (SIGKILL) and look at what it left: the child is a disabled
// test ("Suite.DISABLED_Name"), which runs only when asked, told by an
// environment variable that it is the child.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace testsupport {

// Starts `test` of this program in `child`, with `var` set to `value` in its
// environment.
inline void startChildTest(QProcess& child, const char* var, const QString& value, const QString& test)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(var), value);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted(10000));
}

} // namespace testsupport
