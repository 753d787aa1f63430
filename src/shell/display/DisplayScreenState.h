#pragma once

#include "core/Json.h"
#include "devices/display/DisplayRecords.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace shell::display {

// The picture timer of the display, replaceable so tests step it by hand.
class Ticker {
public:
    virtual ~Ticker() = default;
    virtual void start(int periodMs, std::function<void()> onTick) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};
std::unique_ptr<Ticker> makeTimerTicker();

enum class VideoEvent { initialised, failedToInitialise, completed, error };

// One video being played. It reports through the listener given at creation,
// from the event loop, never from inside its own calls.
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;
    virtual void play() = 0;
};
using VideoPlayerFactory =
    std::function<std::unique_ptr<VideoPlayer>(const QString& path, std::function<void(VideoEvent)> listener)>;

// What the customer display shows, driven by the named calls of the till:
// the sale's rows and totals, the advertising carousel (all pictures one
// after the other, then the video once, then the pictures again), and the
// recharge and points-exchange views that cover the window while they are
// shown. No widgets: the window draws this state after each change.
class DisplayScreenState : public QObject {
    Q_OBJECT
public:
    struct Recharge {
        std::vector<devices::display::RechargeStrategyForWindows> list;
        QString rechargeAmount = QStringLiteral("0");
        QString giftAmount = QStringLiteral("0");
        QString gift;
    };

    DisplayScreenState(std::unique_ptr<Ticker> ticker, VideoPlayerFactory players,
                       std::function<bool(const QString&)> acceptsMedia, QObject* parent = nullptr);
    ~DisplayScreenState() override;

    // The start argument: the advertising, then the rows.
    void applyStart(const core::Json& start);
    // One named call; unknown names are ignored, a non-object argument is empty.
    void onMethodCall(const QString& method, const core::Json& arguments);

    const std::vector<devices::display::GoodsItemBean>& goods() const { return goods_; }
    const QString& total() const { return total_; }
    const QString& discount() const { return discount_; }
    const QString& totalQuantity() const { return totalQuantity_; }
    bool showsDiscount() const { return !discount_.isEmpty() && discount_ != QStringLiteral("0"); }

    const QStringList& pictures() const { return pictures_; }
    int period() const { return period_; }
    int pictureIndex() const { return index_; }
    const std::optional<QString>& currentPicture() const { return currentPicture_; }
    const QString& videoPath() const { return videoPath_; }
    bool hasPlayer() const { return player_ != nullptr; }
    bool videoPlaying() const { return playing_; }

    bool exchangeShown() const { return exchangeShown_; }
    const std::vector<devices::display::ScoreExchangeForWindows>& exchangeList() const { return exchangeList_; }
    bool rechargeShown() const { return rechargeShown_; }
    const Recharge& recharge() const { return recharge_; }

    // What a change touched, so the window redraws only that.
    enum class Part { goods, media, views };

signals:
    void changed(shell::display::DisplayScreenState::Part part);
    // The goods list should show its last row.
    void scrollGoodsToEnd();
    // The plan list should show row `row`.
    void jumpRechargeTo(int row);

private:
    void showGoodsList(const core::Json& map);
    void showImageAndVideo(const core::Json& map);
    bool startSwitchImage();
    void stopSwitchImage();
    void onTick();
    bool startPlayVideo();
    void stopPlayVideo();
    void onVideoEvent(VideoEvent event);

    std::unique_ptr<Ticker> ticker_;
    VideoPlayerFactory players_;
    std::function<bool(const QString&)> acceptsMedia_;

    std::vector<devices::display::GoodsItemBean> goods_;
    QString total_ = QStringLiteral("0");
    QString discount_ = QStringLiteral("0");
    QString totalQuantity_ = QStringLiteral("0");

    QStringList pictures_;
    int period_ = 10;
    int index_ = 0;
    std::optional<QString> currentPicture_;
    std::unique_ptr<VideoPlayer> player_;
    unsigned playerGeneration_ = 0;
    bool playing_ = false;
    QString videoPath_;

    bool exchangeShown_ = false;
    std::vector<devices::display::ScoreExchangeForWindows> exchangeList_;
    bool rechargeShown_ = false;
    Recharge recharge_;
};

} // namespace shell::display
