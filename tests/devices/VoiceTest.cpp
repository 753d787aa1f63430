/*
 * Runs the till's speech and sound clips against fakes that append to string lists, so a test can
 * compare the exact order of operations with an expected list. The fakes get in through static
 * factory setters, and an empty factory is put back at the end because the installed lambdas refer
 * to objects of a single test. Speech depends on the stored setting as well, so that is saved
 * before the voice is set up. The last test uses no fake: it opens the shipped clips and measures
 * their decoded length and loudness.
 */
#include "StoreFixture.h"
#include "devices/NativeChannel.h"
#include "devices/voice/NotifyVoice.h"
#include "devices/voice/Speech.h"
#include "settings/SpTool.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QFile>
#include <QTest>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using devices::TTSUtil;

// An engine that writes each operation to the log it shares with the test.
class LoggingEngine : public devices::SpeechEngine {
public:
    LoggingEngine(QStringList* log, std::optional<QStringList> languages)
        : log_(log)
        , languages_(std::move(languages))
    {
    }
    // An empty optional stands for an engine that gives no language list, which is a different
    // case from a list without Chinese.
    std::optional<QStringList> languages() override
    {
        *log_ << "languages";
        return languages_;
    }
    void setLanguage(const QString& language) override { *log_ << "language " + language; }
    void setVolume(double v) override { *log_ << QStringLiteral("volume %1").arg(v); }
    void setSpeechRate(double r) override { *log_ << QStringLiteral("rate %1").arg(r); }
    void setPitch(double p) override { *log_ << QStringLiteral("pitch %1").arg(p); }
    void stop() override { *log_ << "stop"; }
    void speak(const QString& text) override { *log_ << "speak " + text; }

private:
    // Borrowed from the test, so the entries of successive engines land in one list in call order.
    QStringList* log_;
    std::optional<QStringList> languages_;
};

class Speech : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The lambda reads the languages member when an engine is made, not when the factory is
        // set, so a test can change the member between cases.
        TTSUtil::setEngineFactory([this] { return std::make_unique<LoggingEngine>(&log, languages); });
    }
    void TearDown() override
    {
        // The factory holds a pointer to this fixture, so it is replaced before the fixture goes
        // away.
        TTSUtil::setEngineFactory({});
        StoreTest::TearDown();
    }
    static void setTts(bool on)
    {
        // Starts from the current setting so that only the speech switch changes, and waits for
        // the save so that the code under test finds it stored.
        settings::SettingDto setting = settings::SpTool::getSetting();
        setting.openTTS = on;
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveSetting(setting)));
    }

    QStringList log;
    std::optional<QStringList> languages = QStringList{"en-US", "zh-CN"};
};

} // namespace

TEST_F(Speech, ChoosesTheEnginesChineseAndSpeaksOnlyWhileOn)
{
    // arg() writes a double in its shortest general form, so a pitch of 1.0 is logged as "pitch
    // 1".
    const QStringList voice{"volume 1.2", "rate 0.5", "pitch 1"};
    struct Case {
        const char* what;
        bool on;
        std::optional<QStringList> languages;
        QString text;
        QStringList expected;
    };
    // zh-CN wins although en-US stands first in the list, and en-US is the fallback even where the
    // engine offers only en-GB and fr-FR. Spoken text is preceded by a stop; empty text causes
    // neither.
    const Case cases[] = {
        {"off: the engine is not asked", false, QStringList{"zh-CN"}, "顾客取消扫码支付", {}},
        {"Chinese offered", true, QStringList{"en-US", "zh-CN", "zh-TW"}, "顾客取消扫码支付",
         QStringList{"languages", "language zh-CN"} + voice + QStringList{"stop", "speak 顾客取消扫码支付"}},
        {"no Chinese", true, QStringList{"en-GB", "fr-FR"}, "ok",
         QStringList{"languages", "language en-US"} + voice + QStringList{"stop", "speak ok"}},
        {"empty text sets the voice only", true, QStringList{"zh-CN"}, "",
         QStringList{"languages", "language zh-CN"} + voice},
        {"no language list: nothing spoken", true, std::nullopt, "ok", {"languages"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setTts(c.on);
        languages = c.languages;
        // Cleared after the setting is saved, so the comparison covers just the two calls below.
        // Their expected lists hold "languages" at most once: speak() does not ask again.
        log.clear();
        TTSUtil::instance().initTTS();
        TTSUtil::instance().speak(c.text);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(Speech, ThePaymentVoiceMakesAFreshEngineForEachConfirmation)
{
    int made = 0;
    TTSUtil::setEngineFactory([&] {
        ++made;
        return std::make_unique<LoggingEngine>(&log, languages);
    });
    devices::TtsPaymentVoice::instance().speak("扫码支付成功收款12.50元");
    devices::TtsPaymentVoice::instance().speak("扫码支付成功收款3元");
    EXPECT_EQ(made, 2);
    // The filter drops the language, volume and other entries, leaving the spoken texts in order.
    EXPECT_EQ(log.filter("speak "), (QStringList{"speak 扫码支付成功收款12.50元", "speak 扫码支付成功收款3元"}));
}

namespace {

class CountingClip : public devices::ClipPlayer {
public:
    explicit CountingClip(QStringList* plays, QString path)
        : plays_(plays)
        , path_(std::move(path))
    {
    }
    // Keeps the last two parts of the path, so "/opt/till/voice/suc.wav" is logged as
    // "voice/suc.wav" and the expectation does not depend on the install folder.
    void play() override { *plays_ << path_.section('/', -2); }

private:
    QStringList* plays_;
    QString path_;
};

} // namespace

TEST(NotifyVoice, EachSoundPlaysItsClipEveryTime)
{
    QStringList plays;
    int loaded = 0;
    devices::NotifyVoicePlugin::setPlayerFactory([&](const QString& path) {
        ++loaded;
        return std::make_unique<CountingClip>(&plays, path);
    });
    devices::NotifyVoicePlugin::success();
    devices::NotifyVoicePlugin::success();
    devices::NotifyVoicePlugin::failure();
    EXPECT_EQ(plays, (QStringList{"voice/suc.wav", "voice/suc.wav", "voice/error.wav"}));
    EXPECT_EQ(loaded, 2); // loaded once, kept
    // The lambda refers to local variables and this test has no fixture to clear it.
    devices::NotifyVoicePlugin::setPlayerFactory({});
}


TEST(NotifyVoice, TheClipsShipWithTheProgramAndDecode)
{
    for (const QString& name : {devices::NotifyVoicePlugin::kSuccessClip, devices::NotifyVoicePlugin::kFailureClip}) {
        SCOPED_TRACE(name.toStdString());
        QFile clip(devices::NotifyVoicePlugin::clipPath(name));
        ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
        // peek() leaves the read position at the start, so the decoder below still gets the
        // header. The twelve bytes are "RIFF", a four-byte size and "WAVE".
        const QByteArray head = clip.peek(12);
        EXPECT_TRUE(head.startsWith("RIFF") && head.mid(8) == "WAVE"); // a WAV, as its name says

        // Decoded as the player decodes it: a short sound, not silence.
        QAudioDecoder decoder;
        decoder.setSourceDevice(&clip);
        qint64 frames = 0;
        int sampleRate = 0;
        float peak = 0;
        bool finished = false;
        QString error;
        QObject::connect(&decoder, &QAudioDecoder::bufferReady, [&] {
            const QAudioBuffer buffer = decoder.read();
            const QAudioFormat format = buffer.format();
            sampleRate = format.sampleRate();
            // A frame holds one sample for each channel, so frames divided by the rate give
            // seconds for mono and stereo alike: 22050 frames at 44100 Hz are 0.5 s.
            frames += buffer.frameCount();
            const auto* data = buffer.constData<char>();
            // sampleCount() covers the samples of all channels, so the peak is the loudest value
            // in any of them.
            for (qsizetype i = 0; i < buffer.sampleCount(); ++i)
                peak = std::max(peak, std::abs(format.normalizedSampleValue(data + i * format.bytesPerSample())));
        });
        QObject::connect(&decoder, &QAudioDecoder::finished, [&] { finished = true; });
        QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error),
                         [&] { error = decoder.errorString(); });
        decoder.start();
        // Decoding is asynchronous and its signals need a running event loop, which qWaitFor()
        // provides until the end, an error or 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished || !error.isEmpty(); }, 20000));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // The rate stays 0 if no buffer arrived, and it is the divisor below.
        ASSERT_GT(sampleRate, 0);
        const double seconds = double(frames) / sampleRate;
        EXPECT_GT(seconds, 0.1);
        EXPECT_LT(seconds, 1.0);
        EXPECT_GT(peak, 0.3f);
    }
}
