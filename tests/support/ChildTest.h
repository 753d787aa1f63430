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

// The environment of a child run of this test program: the parent's, less
// what tells GoogleTest how to run the parent. A shard index would make the
// child run no test at all when its one test falls into another shard; an
// output file would be overwritten by the child's report; a repeat, shuffle
// or filter would change which test runs and how often.
inline QProcessEnvironment childTestEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys())
        if (name.startsWith(QStringLiteral("GTEST_")))
            env.remove(name);
    return env;
}

// Starts `test` of this program in `child`, with `var` set to `value` in its
// environment.
inline void startChildTest(QProcess& child, const char* var, const QString& value, const QString& test)
{
    QProcessEnvironment env = childTestEnvironment();
    env.insert(QString::fromLatin1(var), value);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted(10000));
}

} // namespace testsupport
