#pragma once

#include "core/Json.h"
#include "devices/display/DisplayRecords.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace model {
class GoodsDetailDto;
}

// The sending side of the customer display. Nothing here waits for the
// display or reports its failures: a lost update never stops a sale.
namespace devices::display {

// The native display of an Android till, reached through its channel.
class SecondaryScreenChannel {
public:
    static constexpr const char* name = "zeltochannel/secondaryScreen";
    virtual ~SecondaryScreenChannel() = default;
    virtual void invokeMethod(const QString& method, const core::Json& arguments) = 0;
};

// The second window of the desktop till (window 1): created from a JSON start
// argument, shown and hidden, and driven by named calls.
class SecondaryWindowFacility {
public:
    virtual ~SecondaryWindowFacility() = default;
    // Starts a new display window (hidden) with the start argument; false when it could not.
    virtual bool createWindow(const core::Json& startArgument) = 0;
    // Whether a display window is there; false when that cannot be told.
    virtual bool hasWindow() = 0;
    // Delivers a named call; a call that finds no receiver is lost.
    virtual void invoke(const QString& method, const core::Json& arguments) = 0;
    virtual void setWindowVisible(bool visible) = 0;
};

// The functions of the desktop road. They do nothing off that road (the two
// that answer a boolean answer false).
class SecondaryWindows {
public:
    // The facility in use. None is there until the program installs one (its
    // display process, see DisplayProcess); tests install fakes.
    static void setFacility(std::shared_ptr<SecondaryWindowFacility> facility);
    static SecondaryWindowFacility& facility();
    // Forgets that a window was created (tests only).
    static void resetForTests();

    // True when it created the window, false when one exists already.
    static bool createSecondaryWindow(long long imageSwitchPeriod, const QStringList& imageUrls, const QString& videoUrl,
                                      const std::vector<GoodsItemBean>& goods = {},
                                      const QString& total = QStringLiteral("0"),
                                      const std::optional<QString>& discount = std::nullopt);
    static bool isSecondaryWindowActive();
    static void invokeMethodToSecondaryWindow(const QString& method, const core::Json& arguments = core::Json::object());
    static void showSecondaryWindow();
    static void hideSecondaryWindow();

    static void showGoodsListForWin(const std::optional<QString>& discount, const std::vector<GoodsItemBean>& goods,
                                    const QString& total);
    static void showImageAndVideoForWin(long long imageSwitchPeriod, const QStringList& imageUrls, const QString& videoUrl);
    static void showScoreExchangeForWin(const std::vector<ScoreExchangeForWindows>& list);
    static void hideScoreExchangeForWin();
    static void showRechargeForWin();
    static void changeRechargeStrategyListForWin(std::optional<long long> jumpTo,
                                                 const std::vector<RechargeStrategyForWindows>& list);
    static void changeRechargeInfoForWin(const std::optional<QString>& rechargeAmount,
                                         const std::optional<QString>& giftAmount, const std::optional<QString>& gift);
    static void hideRechargeForWin();
};

// What the sale, member and settings screens call.
class SecondaryScreenPlugin {
public:
    // The native display's channel (Android); without one its calls go nowhere.
    static void setChannel(std::shared_ptr<SecondaryScreenChannel> channel);

    // The display rows of a bill: combo details left out, numbered from 1.
    static std::vector<GoodsItemBean> goodsDetailListToGoodsItemList(const std::vector<model::GoodsDetailDto>& lines);
    // A discount that is no number or zero is sent as null.
    static std::optional<QString> sentDiscount(const std::optional<QString>& discount);

    static void showGoodsList(const std::vector<GoodsItemBean>& goods, const QString& total,
                              const std::optional<QString>& discount = std::nullopt,
                              const std::optional<QString>& scoreDiscount = std::nullopt);
    static void showImageAndVideo(long long imageSwitchPeriod, const QStringList& imageUrls, const QString& videoUrl);
    // The advertising of the till settings; `firstShow` creates the window first.
    static void showSecondaryScreenImage(bool firstShow = false);
    // Hides the native display; nothing on the desktop road.
    static void hide();
    // Empties the display at login: no rows, total "0".
    static void clear();
};

} // namespace devices::display
