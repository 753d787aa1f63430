/*
 * Plays two notification sounds and passes codes from the scanner's native channel to one
 * receiver. A sound request goes through clips(), which builds both players together on the first
 * request and keeps them until setPlayerFactory drops them. The scanner half shares nothing with
 * the sounds: init() registers handle() on the channel, and handle() calls whatever receiver fills
 * the slot at that moment.
 */
#include "devices/voice/NotifyVoice.h"

#include "devices/NativeChannel.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QUrl>

// The clips are resources of this static library: referencing their
// initialiser keeps the linker from dropping them.
static void initVoiceClips()
{
    // Kept outside the namespaces: Q_INIT_RESOURCE declares an external function and does not work
    // inside one.
    Q_INIT_RESOURCE(voice_clips);
}

namespace devices {

namespace {

class MediaClipPlayer : public ClipPlayer {
public:
    explicit MediaClipPlayer(const QString& path)
        : clip_(path)
    {
        player_.setAudioOutput(&output_);
        if (clip_.open(QIODevice::ReadOnly))
            player_.setSourceDevice(&clip_, QUrl(QStringLiteral("qrc") + path));
        else
            qWarning("sound clip %s missing", qPrintable(path));
    }
    void play() override
    {
        // Rewinds first, so a clip that is still sounding or has run to its end starts over.
        player_.setPosition(0);
        player_.play();
    }

private:
    QFile clip_; // before the player, which reads it until it goes
    QAudioOutput output_;
    QMediaPlayer player_;
};

struct Clips {
    std::unique_ptr<ClipPlayer> success;
    std::unique_ptr<ClipPlayer> failure;
};

NotifyVoicePlugin::PlayerFactory g_playerFactory;
std::unique_ptr<Clips> g_clips;

Clips& clips()
{
    if (!g_clips) {
        const auto make = [](const QString& name) -> std::unique_ptr<ClipPlayer> {
            const QString path = NotifyVoicePlugin::clipPath(name);
            return g_playerFactory ? g_playerFactory(path) : std::make_unique<MediaClipPlayer>(path);
        };
        g_clips = std::make_unique<Clips>(
            Clips{make(NotifyVoicePlugin::kSuccessClip), make(NotifyVoicePlugin::kFailureClip)});
    }
    return *g_clips;
}

ScannerPlugin::Receiver g_scanReceiver;

} // namespace

QString NotifyVoicePlugin::clipPath(const QString& name)
{
    // Registers the resources before a path is handed out, so whoever receives the path can open
    // it at once.
    initVoiceClips();
    return QStringLiteral(":/voice/") + name;
}

void NotifyVoicePlugin::success()
{
    // A factory may return null for a clip; that sound is then skipped.
    if (ClipPlayer* p = clips().success.get())
        p->play();
}

void NotifyVoicePlugin::failure()
{
    if (ClipPlayer* p = clips().failure.get())
        p->play();
}

void NotifyVoicePlugin::setPlayerFactory(PlayerFactory factory)
{
    g_playerFactory = std::move(factory);
    // The factory is consulted only while clips() builds, so players made earlier have to go for
    // the new one to count.
    g_clips.reset();
}

void ScannerPlugin::init()
{
    NativeChannels::setHandler(channel, [](const QString& method, const QVariant& argument) {
        return handle(method, argument);
    });
}

void ScannerPlugin::setResultReceiver(Receiver receiver) { g_scanReceiver = std::move(receiver); }

bool ScannerPlugin::hasResultReceiver() { return bool(g_scanReceiver); }

backend::Result<QVariant> ScannerPlugin::handle(const QString& method, const QVariant& argument)
{
    if (method != QLatin1String("onScanResult"))
        return QVariant();
    if (argument.typeId() != QMetaType::QString)
        return NativeChannels::badArgument(channel, method);
    if (g_scanReceiver) {
        // A copy: the receiver may empty its slot.
        const Receiver receiver = g_scanReceiver;
        receiver(argument.toString());
    }
    return QVariant();
}

} // namespace devices
