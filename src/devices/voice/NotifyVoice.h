#pragma once

#include "backend/RequestError.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace devices {

// One short sound clip, kept loaded; each play starts it from its beginning.
class ClipPlayer {
public:
    virtual ~ClipPlayer() = default;
    virtual void play() = 0;
};

// The success and failure sounds, for example for a scanned code that finds
// goods or none. Neither waits for the sound. The clips are loaded at first
// use and played through Qt Multimedia.
//
// The clips are short WAV tones of our own (tools/voice/make_clips.py), so
// they are named voice/suc.wav and voice/error.wav; they ship inside the
// program as resources.
class NotifyVoicePlugin {
public:
    static inline const QString kSuccessClip = QStringLiteral("suc.wav");
    static inline const QString kFailureClip = QStringLiteral("error.wav");

    static void success();
    static void failure();

    // How a clip file becomes a player; empty: Qt Multimedia. Drops the
    // players held, so the next sound loads them again.
    using PlayerFactory = std::function<std::unique_ptr<ClipPlayer>(const QString& path)>;
    static void setPlayerFactory(PlayerFactory factory);
    // The resource of a clip: ":/voice/<name>".
    static QString clipPath(const QString& name);
};

// The codes read by the scanner of an Android till arrive on its native
// channel; each goes to the receiver set (the payment-code scan dialog while
// it is open) or is lost when none is set.
class ScannerPlugin {
public:
    static inline const QString channel = QStringLiteral("zeltochannel/ScannerPlugin");
    using Receiver = std::function<void(const QString& code)>;

    // Installs the channel's handler (start-up).
    static void init();
    // Filled and emptied by its users; the plug-in never empties it.
    static void setResultReceiver(Receiver receiver);
    static bool hasResultReceiver();

    // "onScanResult" with the code as text; a code that is not text fails
    // and reaches nobody; other methods are ignored.
    static backend::Result<QVariant> handle(const QString& method, const QVariant& argument);
};

} // namespace devices
