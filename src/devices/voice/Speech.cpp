/*
 * Speaks short texts through a replaceable speech engine, by default Qt's. TTSUtil::speak checks
 * the till setting first, then makes an engine if none is held, picks the language, sets the voice
 * and replaces the text under way. TtsPaymentVoice takes the same path but asks for a fresh engine
 * before each notice.
 */
#include "devices/voice/Speech.h"

#include "settings/SpTool.h"

#include <QDebug>
#include <QLocale>
#include <QRegularExpression>
#include <QTextToSpeech>

#include <algorithm>

namespace devices {

namespace {

// Qt's engine: volume 0 to 1, rate and pitch -1 to 1 with 0 the normal.
class QtSpeechEngine : public SpeechEngine {
public:
    std::optional<QStringList> languages() override
    {
        if (tts_.state() == QTextToSpeech::Error)
            return std::nullopt;
        QStringList names;
        // QLocale names look like "zh_CN"; callers expect "zh-CN".
        for (const QLocale& locale : tts_.availableLocales())
            names << locale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
        return names;
    }
    void setLanguage(const QString& language) override { tts_.setLocale(QLocale(language)); }
    void setVolume(double volume) override { tts_.setVolume(std::clamp(volume, 0.0, 1.0)); }
    // Maps the till's 0 to 1 onto Qt's -1 to 1: 0.5 gives 0.0, the normal speed, and 1.0 gives
    // 1.0.
    void setSpeechRate(double rate) override { tts_.setRate(std::clamp(rate * 2.0 - 1.0, -1.0, 1.0)); }
    // Shifts the normal voice from 1.0 to Qt's 0: 0.5 gives -0.5 and 2.0 gives 1.0.
    void setPitch(double pitch) override { tts_.setPitch(std::clamp(pitch - 1.0, -1.0, 1.0)); }
    void stop() override { tts_.stop(); }
    void speak(const QString& text) override { tts_.say(text); }

private:
    QTextToSpeech tts_;
};

TTSUtil::EngineFactory g_engineFactory;

bool ttsOn()
{
    // Settings that cannot be read count as speech off, so the exception does not reach the code
    // that wanted a notice spoken.
    try {
        return settings::SpTool::getSetting().openTTS;
    } catch (const std::exception& e) {
        qWarning() << "till settings unreadable, nothing spoken:" << e.what();
        return false;
    }
}

} // namespace

TTSUtil& TTSUtil::instance()
{
    static TTSUtil util;
    return util;
}

void TTSUtil::setEngineFactory(EngineFactory factory)
{
    g_engineFactory = std::move(factory);
    instance().engine_.reset();
}

void TTSUtil::initTTS()
{
    engine_ = g_engineFactory ? g_engineFactory() : std::make_unique<QtSpeechEngine>();
}

void TTSUtil::speak(const QString& text)
{
    if (!ttsOn())
        return;
    if (!engine_)
        initTTS();
    // Still null when a factory returned no engine.
    if (!engine_)
        return;
    const std::optional<QStringList> languages = engine_->languages();
    if (!languages) {
        qWarning() << "speech engine gives no languages; nothing spoken";
        return;
    }
    static const QRegularExpression chinese(QStringLiteral("^zh.*"));
    // Takes the first match in the engine's own order, so "zh-TW" wins over "zh-CN" if it is
    // listed earlier.
    const auto it = std::find_if(languages->begin(), languages->end(),
                                 [](const QString& l) { return chinese.match(l).hasMatch(); });
    engine_->setLanguage(it != languages->end() ? *it : QStringLiteral("en-US"));
    // Asked for above the normal loudness; the engine gives at most its full volume.
    engine_->setVolume(1.2);
    engine_->setSpeechRate(0.5);
    engine_->setPitch(1.0);
    if (text.isEmpty())
        return;
    engine_->stop();
    engine_->speak(text);
}

TtsPaymentVoice& TtsPaymentVoice::instance()
{
    static TtsPaymentVoice voice;
    return voice;
}

void TtsPaymentVoice::speak(const QString& text)
{
    TTSUtil& tts = TTSUtil::instance();
    tts.initTTS();
    tts.speak(text);
}

} // namespace devices
