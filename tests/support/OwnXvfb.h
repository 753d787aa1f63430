#pragma once

// A test that needs a real X server (stacking, focus, the X pointer) and no
// window manager: it starts an Xvfb of its own on a display number the
// server picks, and runs its own case again inside it on the xcb platform,
// told so by an environment variable. Header only, for the GUI test programs.

#include "ChildTest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <gtest/gtest.h>

namespace testsupport {

// An X server of its own; it ends with the object.
class OwnXvfb {
public:
    // Empty when it runs; else why it could not start.
    QString start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty())
            return QStringLiteral("Xvfb is not installed");
        // -displayfd: the server picks a free display number and writes it.
        server_.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp")});
        if (!server_.waitForStarted(10000))
            return QStringLiteral("Xvfb did not start: ") + server_.errorString();
        QDeadlineTimer deadline(20000);
        while (!server_.canReadLine() && server_.state() == QProcess::Running && !deadline.hasExpired())
            server_.waitForReadyRead(200);
        const QByteArray line = server_.readLine().trimmed();
        bool ok = false;
        const int number = line.toInt(&ok);
        if (!ok)
            return QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(server_.readAllStandardError());
        display_ = QStringLiteral(":%1").arg(number);
        return {};
    }
    QString display() const { return display_; }
    ~OwnXvfb()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000))
                server_.kill();
            server_.waitForFinished(5000);
        }
    }

private:
    QProcess server_;
    QString display_;
};

// Runs the current test case again inside the X server `xDisplay`, on the
// xcb platform, with `insideVar` set; it must pass there, and not skip.
inline void runCaseInside(const QString& xDisplay, const char* insideVar)
{
    QProcess inside;
    QProcessEnvironment env = childTestEnvironment();
    env.insert(QStringLiteral("DISPLAY"), xDisplay);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(insideVar), QStringLiteral("1"));
    inside.setProcessEnvironment(env);
    inside.setProcessChannelMode(QProcess::MergedChannels);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    inside.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(info->test_suite_name()),
                                                             QString::fromLatin1(info->name()))});
    ASSERT_TRUE(inside.waitForFinished(180000)) << "the run inside Xvfb did not end";
    const QString output = QString::fromLocal8Bit(inside.readAll());
    EXPECT_EQ(inside.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("[  SKIPPED ]"))) << output.toStdString();
}

} // namespace testsupport
