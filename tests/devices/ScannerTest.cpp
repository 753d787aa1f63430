/*
 * Sends scan results through the native channel and checks that text codes reach the receiver set
 * at that moment, while other messages leave it alone.
 */
#include "devices/NativeChannel.h"
#include "devices/voice/NotifyVoice.h"

#include <gtest/gtest.h>

namespace {

using devices::NativeChannels;
using devices::ScannerPlugin;

} // namespace

TEST(Scanner, CodesReachTheReceiverWhileOneIsSet)
{
    ScannerPlugin::init();
    QStringList received;
    const auto scan = [](const QVariant& code) {
        return bool(NativeChannels::deliver(ScannerPlugin::channel, "onScanResult", code));
    };

    EXPECT_TRUE(scan(QString("6901234567892"))); // nobody waits: lost
    ScannerPlugin::setResultReceiver([&](const QString& code) { received << code; });
    EXPECT_TRUE(scan(QString("134567890123456789")));
    EXPECT_FALSE(scan(1234)); // not text: an error, nobody called
    EXPECT_TRUE(NativeChannels::deliver(ScannerPlugin::channel, "onOtherThing", QString("x")));
    // The receiver refers to a local list, so it must be cleared before the test ends. Later scans
    // still succeed but are dropped.
    ScannerPlugin::setResultReceiver({});
    EXPECT_TRUE(scan(QString("after")));

    EXPECT_EQ(received, QStringList{"134567890123456789"});
}

