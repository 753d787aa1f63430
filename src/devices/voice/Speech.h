#pragma once

#include "model/calls/PaymentVoice.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace devices {

// The platform's text-to-speech engine, as the till uses it. Volume, rate and
// pitch are in the till's own units: volume 0 to 1, rate 0 to 1 with 0.5 the
// engine's normal speed, pitch 0.5 to 2 with 1.0 the normal voice.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    // The languages the engine speaks ("zh-CN", "en-US"); nothing when the
    // engine cannot tell.
    virtual std::optional<QStringList> languages() = 0;
    virtual void setLanguage(const QString& language) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void setSpeechRate(double rate) = 0;
    virtual void setPitch(double pitch) = 0;
    virtual void stop() = 0;
    virtual void speak(const QString& text) = 0;
};

// Speaks short notices (the outcome of a scan payment) in Chinese where the
// engine has it, only while the till setting openTTS is on. One for the
// process.
class TTSUtil {
public:
    static TTSUtil& instance();

    // Makes a new engine and keeps it in place of the earlier one. Callers
    // call it before each speak.
    void initTTS();
    // Nothing at all while openTTS is off (the engine is not even asked).
    // An empty text sets the voice and says nothing; a new text stops the
    // one under way.
    void speak(const QString& text);

    SpeechEngine* engine() const { return engine_.get(); }

    // How engines are made; empty: Qt's text to speech. Drops the engine held.
    using EngineFactory = std::function<std::unique_ptr<SpeechEngine>()>;
    static void setEngineFactory(EngineFactory factory);

private:
    TTSUtil() = default;
    std::unique_ptr<SpeechEngine> engine_;
};

// The data model's voice for scan-payment confirmations, spoken through
// TTSUtil. Start-up installs it with model::setPaymentVoice.
class TtsPaymentVoice : public model::PaymentVoice {
public:
    static TtsPaymentVoice& instance();
    void speak(const QString& text) override;
};

} // namespace devices
