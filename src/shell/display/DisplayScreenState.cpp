/*
 * Turns the till's loosely typed calls into the display's state and reports changes by part
 * through signals. Lists that arrive replace the old ones, never merge. The advertising is a loop
 * of two starters: startSwitchImage and startPlayVideo return false when they have nothing to
 * show, and the caller can then try the other. Timer ticks and player reports drive that loop, and
 * a generation number keeps reports of a replaced player out of it.
 */
#include "shell/display/DisplayScreenState.h"

#include <QTimer>

namespace shell::display {
namespace {

using devices::display::objectsOf;

class TimerTicker : public Ticker {
public:
    void start(int periodMs, std::function<void()> onTick) override
    {
        // The connection outlives a stop, so without this each restart would add one more callback
        // per tick.
        timer_.disconnect();
        QObject::connect(&timer_, &QTimer::timeout, std::move(onTick));
        timer_.start(periodMs);
    }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

// The longest period the settings allow is a minute; a larger one sent by
// hand is held to a day so the timer's milliseconds cannot overflow.
constexpr long long kMaxPeriodSeconds = 86'400;

} // namespace

std::unique_ptr<Ticker> makeTimerTicker() { return std::make_unique<TimerTicker>(); }

DisplayScreenState::DisplayScreenState(std::unique_ptr<Ticker> ticker, VideoPlayerFactory players,
                                       std::function<bool(const QString&)> acceptsMedia, QObject* parent)
    : QObject(parent), ticker_(std::move(ticker)), players_(std::move(players)), acceptsMedia_(std::move(acceptsMedia))
{
}

DisplayScreenState::~DisplayScreenState()
{
    ticker_->stop();
    player_.reset();
}

void DisplayScreenState::applyStart(const core::Json& start)
{
    const core::Json map = devices::display::objectOrEmpty(start);
    showImageAndVideo(map);
    showGoodsList(map);
}

void DisplayScreenState::onMethodCall(const QString& method, const core::Json& arguments)
{
    const core::Json map = devices::display::objectOrEmpty(arguments);
    if (method == QLatin1String("showImageAndVideo")) {
        showImageAndVideo(map);
    } else if (method == QLatin1String("showGoodsList")) {
        showGoodsList(map);
    } else if (method == QLatin1String("showScoreExchange")) {
        exchangeList_.clear();
        for (const auto& item : objectsOf(map, "list"))
            exchangeList_.push_back(devices::display::ScoreExchangeForWindows::fromMap(item));
        exchangeShown_ = true;
        emit changed(Part::views);
    } else if (method == QLatin1String("hideScoreExchange")) {
        exchangeShown_ = false;
        exchangeList_.clear();
        emit changed(Part::views);
    } else if (method == QLatin1String("showRecharge")) {
        // Recharge cannot open over the exchange view; the call is dropped, not remembered.
        if (exchangeShown_)
            return;
        rechargeShown_ = true;
        emit changed(Part::views);
    } else if (method == QLatin1String("hideRecharge")) {
        rechargeShown_ = false;
        recharge_ = Recharge{};
        emit changed(Part::views);
    } else if (method == QLatin1String("changeRechargeInfo")) {
        // Nothing to change while no recharge view is on screen.
        if (!rechargeShown_)
            return;
        // A field that yields no string keeps its earlier value, so the amounts and the gift can
        // be sent separately.
        if (auto v = core::lenient::string(map, "rechargeAmount"))
            recharge_.rechargeAmount = *v;
        if (auto v = core::lenient::string(map, "giftAmount"))
            recharge_.giftAmount = *v;
        if (auto v = core::lenient::string(map, "gift"))
            recharge_.gift = *v;
        emit changed(Part::views);
    } else if (method == QLatin1String("changeRechargeStrategyList")) {
        if (!rechargeShown_)
            return;
        recharge_.list.clear();
        for (const auto& item : objectsOf(map, "list"))
            recharge_.list.push_back(devices::display::RechargeStrategyForWindows::fromMap(item));
        // Sent before the jump so the window has rebuilt its rows by then. With four plans a
        // jumpTo of 0 to 3 is passed on; 4, or the fallback -1, is not.
        emit changed(Part::views);
        const long long jumpTo = core::lenient::integer(map, "jumpTo").value_or(-1);
        if (jumpTo >= 0 && jumpTo < static_cast<long long>(recharge_.list.size()))
            emit jumpRechargeTo(static_cast<int>(jumpTo));
    }
}

void DisplayScreenState::showGoodsList(const core::Json& map)
{
    goods_.clear();
    for (const auto& item : objectsOf(map, "goods"))
        goods_.push_back(devices::display::GoodsItemBean::fromJson(item));
    total_ = core::lenient::string(map, "total").value_or(QStringLiteral("0"));
    discount_ = core::lenient::string(map, "discount").value_or(QStringLiteral("0"));
    // The quantity is added up here, while total and discount are taken as sent. Counts of 1.5 and
    // 2 make 3.5; a count that does not parse is left out.
    core::Decimal quantity;
    for (const auto& row : goods_) {
        if (auto count = core::Decimal::parse(row.count.trimmed()))
            quantity = quantity + *count;
    }
    totalQuantity_ = QString::fromStdString(quantity.toFixed(2));
    emit changed(Part::goods);
    if (!goods_.empty())
        emit scrollGoodsToEnd();
}

void DisplayScreenState::showImageAndVideo(const core::Json& map)
{
    videoPath_ = core::lenient::string(map, "videoUrl").value_or(QString());
    if (!acceptsMedia_(videoPath_))
        videoPath_.clear();
    pictures_.clear();
    if (const core::Json* list = core::find(map, "imageUrls"); list && list->is_array()) {
        for (const auto& item : *list) {
            // Only the till's own media are shown.
            if (item.is_string() && acceptsMedia_(core::qstr(item.get<std::string>())))
                pictures_.append(core::qstr(item.get<std::string>()));
        }
    }
    // Without a usable value a picture stays 10 seconds. At 0 no timer runs: the first picture
    // stays up and the video gets no turn.
    period_ = static_cast<int>(std::clamp<long long>(
        core::lenient::integer(map, "imageSwitchPeriod").value_or(10), 0, kMaxPeriodSeconds));
    // Both are stopped before either starts, because index_ and the player still belong to the
    // previous advertising.
    stopSwitchImage();
    stopPlayVideo();
    if (!startSwitchImage())
        startPlayVideo();
}

bool DisplayScreenState::startSwitchImage()
{
    stopSwitchImage();
    if (pictures_.isEmpty())
        return false;
    currentPicture_ = pictures_.front();
    emit changed(Part::media);
    if (period_ > 0)
        ticker_->start(period_ * 1000, [this] { onTick(); });
    return true;
}

void DisplayScreenState::stopSwitchImage()
{
    index_ = 0;
    currentPicture_.reset();
    ticker_->stop();
    emit changed(Part::media);
}

void DisplayScreenState::onTick()
{
    // With three pictures and a period of 10, the ticks at 10 and 20 seconds move index_ to 1 and
    // 2; the one at 30 hands over to the video, or back to the first picture if no video starts.
    if (index_ + 1 < pictures_.size()) {
        ++index_;
        currentPicture_ = pictures_.at(index_);
        emit changed(Part::media);
        return;
    }
    stopSwitchImage();
    if (!startPlayVideo())
        startSwitchImage();
}

bool DisplayScreenState::startPlayVideo()
{
    stopPlayVideo();
    if (videoPath_.isEmpty() || !players_)
        return false;
    // The listener keeps its own copy of the number to compare later. A report made before the
    // factory returns is dropped too, because player_ is still null.
    const unsigned generation = ++playerGeneration_;
    player_ = players_(videoPath_, [this, generation](VideoEvent event) {
        // A player that was replaced may still report; only the current one counts.
        if (generation == playerGeneration_ && player_)
            onVideoEvent(event);
    });
    emit changed(Part::media);
    return player_ != nullptr;
}

void DisplayScreenState::stopPlayVideo()
{
    // Raised first, so reports still queued from the old player no longer match.
    ++playerGeneration_;
    playing_ = false;
    if (player_) {
        // The player may be the one reporting right now: let it finish first.
        std::shared_ptr<VideoPlayer> retired(std::move(player_));
        // The shared pointer keeps the lambda copyable and holds the player until the event loop
        // runs it; player_ is already null.
        QTimer::singleShot(0, this, [retired] {});
    }
    emit changed(Part::media);
}

void DisplayScreenState::onVideoEvent(VideoEvent event)
{
    switch (event) {
    case VideoEvent::initialised:
        playing_ = true;
        player_->play();
        emit changed(Part::media);
        return;
    case VideoEvent::failedToInitialise:
        // Not played; the pictures, when there are any, start over.
        stopPlayVideo();
        // The path is kept, so the video is tried again after the pictures; without pictures
        // nothing more starts.
        startSwitchImage();
        return;
    case VideoEvent::error:
        // Not tried again until the advertising is sent anew.
        videoPath_.clear();
        // With the path empty startPlayVideo returns false below, so an error leaves just the
        // pictures running. A video that completed starts over when there are no pictures.
        [[fallthrough]];
    case VideoEvent::completed:
        stopPlayVideo();
        if (!startSwitchImage())
            startPlayVideo();
        return;
    }
}

} // namespace shell::display
