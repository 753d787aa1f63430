/*
 * Sends bills, advertising, points and recharge views to the customer display over one of two
 * roads. On the desktop, content goes through SecondaryWindows to the installed facility, either
 * inside the start argument of a new window or as a named call to the one that is there. Elsewhere
 * SecondaryScreenPlugin hands its calls to the native channel, if one is set. The facility, the
 * created flag and the channel are process-wide state without a lock, so the facility or channel
 * has to be installed before the first content is sent.
 */
#include "devices/display/SecondaryScreen.h"

#include "core/Seams.h"

#include "model/goods/GoodsDetailDto.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/lines/LineKinds.h"
#include "settings/SettingDto.h"
#include "settings/SpTool.h"

namespace devices::display {
namespace {

// Until the program installs its display process there is no window: a test
// binary must never start copies of itself.
class NoWindow : public SecondaryWindowFacility {
public:
    bool createWindow(const core::Json&) override { return false; }
    bool hasWindow() override { return false; }
    void invoke(const QString&, const core::Json&) override {}
    void setWindowVisible(bool) override {}
};

struct WindowState {
    // Null until setFacility or the first facility() call; resetting it brings NoWindow back on
    // the next use.
    std::shared_ptr<SecondaryWindowFacility> facility;
    // Set by the first creation; a window the user closed is created again.
    bool created = false;
};

WindowState& windowState()
{
    static WindowState state;
    return state;
}
// NoWindow does not count as installed, since facility() puts it in place by mere use.
TILL_SEAM_WITH(
    "devices::display::SecondaryWindows::setFacility",
    [] { return windowState().facility && !dynamic_cast<NoWindow*>(windowState().facility.get()); },
    [] { windowState().facility.reset(); });

std::shared_ptr<SecondaryScreenChannel>& channel()
{
    static std::shared_ptr<SecondaryScreenChannel> c;
    return c;
}

bool onDesktopRoad() { return settings::SettingsPlatform::isWindows(); }

// The till settings, or their defaults when the stored record is unreadable:
// a display update never fails a screen.
settings::SettingDto storedSetting()
{
    // Bill updates read the settings each time, so an unreadable record must end in a warning and
    // defaults here, not in an exception that reaches the sale screen.
    try {
        return settings::SpTool::getSetting();
    } catch (const std::exception& e) {
        qWarning("customer display: till settings unreadable: %s", e.what());
        return settings::SettingDto();
    }
}

// An absent text is still written, as an explicit null, so the key is there in each message.
core::Json textOrNull(const std::optional<QString>& v) { return v ? core::Json(core::sstr(*v)) : core::Json(); }

core::Json stringList(const QStringList& list)
{
    core::Json out = core::Json::array();
    for (const QString& s : list)
        out.push_back(core::sstr(s));
    return out;
}

// Works for each record type with a toJson(). An empty vector becomes [] and not null, which is
// how an emptied bill is sent.
template <typename T>
core::Json mapsOf(const std::vector<T>& items)
{
    core::Json out = core::Json::array();
    for (const auto& item : items)
        out.push_back(item.toJson());
    return out;
}

// Used for both the start argument and the showImageAndVideo call, which keeps their keys the
// same.
core::Json advertising(long long period, const QStringList& imageUrls, const QString& videoUrl)
{
    core::Json j = core::Json::object();
    j["videoUrl"] = core::sstr(videoUrl);
    j["imageUrls"] = stringList(imageUrls);
    j["imageSwitchPeriod"] = period;
    return j;
}

QString plain(const core::Decimal& d) { return d.toQString(); }

} // namespace

// ---- the desktop road ----

void SecondaryWindows::setFacility(std::shared_ptr<SecondaryWindowFacility> facility)
{
    windowState().facility = std::move(facility);
}

// Never hands out a null facility. The reference lasts only until the facility is replaced, so
// fetch it anew for each call instead of keeping it.
SecondaryWindowFacility& SecondaryWindows::facility()
{
    auto& state = windowState();
    if (!state.facility)
        state.facility = std::make_shared<NoWindow>();
    return *state.facility;
}

void SecondaryWindows::resetForTests() { windowState().created = false; }

// Creates when this process has not done so yet, or when the earlier window is gone; only a
// created window that is still active gives false. True tells the caller that the content went
// into the start argument and must not be sent again as a call. Off the desktop road the answer is
// also false, so callers that go on to send a call check the road first.
bool SecondaryWindows::createSecondaryWindow(long long imageSwitchPeriod, const QStringList& imageUrls,
                                             const QString& videoUrl, const std::vector<GoodsItemBean>& goods,
                                             const QString& total, const std::optional<QString>& discount)
{
    if (!onDesktopRoad())
        return false;
    auto& state = windowState();
    if (state.created && isSecondaryWindowActive())
        return false;
    state.created = true;
    core::Json start = advertising(imageSwitchPeriod, imageUrls, videoUrl);
    start["goods"] = mapsOf(goods);
    start["total"] = core::sstr(total);
    start["discount"] = textOrNull(discount);
    facility().createWindow(start);
    return true;
}

// The road is tested first, so the facility is not touched off the desktop.
bool SecondaryWindows::isSecondaryWindowActive() { return onDesktopRoad() && facility().hasWindow(); }

// Does not create a window. Views sent only through here, such as points exchange and recharge,
// are lost unless a bill or advertising has opened one before.
void SecondaryWindows::invokeMethodToSecondaryWindow(const QString& method, const core::Json& arguments)
{
    if (onDesktopRoad())
        facility().invoke(method, arguments);
}

void SecondaryWindows::showSecondaryWindow()
{
    if (onDesktopRoad())
        facility().setWindowVisible(true);
}

void SecondaryWindows::hideSecondaryWindow()
{
    if (onDesktopRoad())
        facility().setWindowVisible(false);
}

// The first bill opens the window with advertising and rows together, so the settings are read
// before it is known whether a window exists. Later bills send only goods, total and discount and
// leave the advertising out.
void SecondaryWindows::showGoodsListForWin(const std::optional<QString>& discount,
                                           const std::vector<GoodsItemBean>& goods, const QString& total)
{
    if (!onDesktopRoad())
        return;
    const settings::SettingDto setting = storedSetting();
    if (createSecondaryWindow(setting.bannerTime, setting.secondaryScreenPictureUrls, setting.secondaryVideoUrl, goods,
                              total, discount))
        return;
    core::Json args = core::Json::object();
    args["goods"] = mapsOf(goods);
    args["total"] = core::sstr(total);
    args["discount"] = textOrNull(discount);
    invokeMethodToSecondaryWindow(QStringLiteral("showGoodsList"), args);
}

void SecondaryWindows::showImageAndVideoForWin(long long imageSwitchPeriod, const QStringList& imageUrls,
                                               const QString& videoUrl)
{
    if (!onDesktopRoad())
        return;
    // A window created here starts with the default bill: no rows, total "0" and a null discount.
    if (createSecondaryWindow(imageSwitchPeriod, imageUrls, videoUrl))
        return;
    invokeMethodToSecondaryWindow(QStringLiteral("showImageAndVideo"), advertising(imageSwitchPeriod, imageUrls, videoUrl));
}

void SecondaryWindows::showScoreExchangeForWin(const std::vector<ScoreExchangeForWindows>& list)
{
    invokeMethodToSecondaryWindow(QStringLiteral("showScoreExchange"), core::Json{{"list", mapsOf(list)}});
}

void SecondaryWindows::hideScoreExchangeForWin() { invokeMethodToSecondaryWindow(QStringLiteral("hideScoreExchange")); }

void SecondaryWindows::showRechargeForWin() { invokeMethodToSecondaryWindow(QStringLiteral("showRecharge")); }

void SecondaryWindows::changeRechargeStrategyListForWin(std::optional<long long> jumpTo,
                                                        const std::vector<RechargeStrategyForWindows>& list)
{
    core::Json args = core::Json::object();
    args["jumpTo"] = core::jsonOf(jumpTo);
    args["list"] = mapsOf(list);
    invokeMethodToSecondaryWindow(QStringLiteral("changeRechargeStrategyList"), args);
}

// Only absent values become null. Zero is not filtered as it is for a bill's discount, so "0"
// arrives as "0".
void SecondaryWindows::changeRechargeInfoForWin(const std::optional<QString>& rechargeAmount,
                                                const std::optional<QString>& giftAmount,
                                                const std::optional<QString>& gift)
{
    core::Json args = core::Json::object();
    args["rechargeAmount"] = textOrNull(rechargeAmount);
    args["giftAmount"] = textOrNull(giftAmount);
    args["gift"] = textOrNull(gift);
    invokeMethodToSecondaryWindow(QStringLiteral("changeRechargeInfo"), args);
}

void SecondaryWindows::hideRechargeForWin() { invokeMethodToSecondaryWindow(QStringLiteral("hideRecharge")); }

// ---- what the screens call ----

void SecondaryScreenPlugin::setChannel(std::shared_ptr<SecondaryScreenChannel> c) { channel() = std::move(c); }

std::vector<GoodsItemBean>
SecondaryScreenPlugin::goodsDetailListToGoodsItemList(const std::vector<model::GoodsDetailDto>& lines)
{
    std::vector<GoodsItemBean> rows;
    for (const auto& line : lines) {
        if (pricing::BillTool::comboDetailRow(line))
            continue;
        GoodsItemBean b;
        // Counts the rows kept so far, not the bill's lines. For a product, a combo row with two
        // details and another product, the details are skipped and the rows are numbered 1, 2 and
        // 3.
        b.index = static_cast<long long>(rows.size()) + 1;
        b.name = line.pFullName.value_or(QString()) + QLatin1Char(' ') + line.skuName.value_or(QString());
        b.unit = line.unitName;
        b.price = plain(line.currencyPrice);
        b.currentPrice = plain(line.currencyDisedTaxedPrice);
        b.count = pricing::DecimalDisplayHelper::getQtyFixed(line.unitQty);
        b.discount = plain(line.currencyPreferentialTotal);
        b.total = plain(line.currencyDisedTaxedTotal);
        b.isCombo = line.comboRow;
        rows.push_back(std::move(b));
    }
    return rows;
}

// The parsed number only decides whether to send; the text itself goes out unchanged. "0.00" and
// "abc" give nullopt, while "5.50" stays "5.50" and keeps its trailing zero.
std::optional<QString> SecondaryScreenPlugin::sentDiscount(const std::optional<QString>& discount)
{
    if (!discount)
        return std::nullopt;
    const auto value = core::Decimal::parse(discount->trimmed());
    if (!value || value->isZero())
        return std::nullopt;
    return discount;
}

void SecondaryScreenPlugin::showGoodsList(const std::vector<GoodsItemBean>& goods, const QString& total,
                                          const std::optional<QString>& discount,
                                          const std::optional<QString>& scoreDiscount)
{
    // Filtered before the roads part, so both see the same discount. The score discount travels
    // only in the native message below.
    const auto sent = sentDiscount(discount);
    if (onDesktopRoad()) {
        SecondaryWindows::showGoodsListForWin(sent, goods, total);
        return;
    }
    if (!channel())
        return;
    core::Json args = core::Json::object();
    args["goods"] = mapsOf(goods);
    args["total"] = core::sstr(total);
    args["discount"] = textOrNull(sent);
    args["scoreDiscount"] = textOrNull(sentDiscount(scoreDiscount));
    channel()->invokeMethod(QStringLiteral("showGoodsList"), args);
}

void SecondaryScreenPlugin::showImageAndVideo(long long imageSwitchPeriod, const QStringList& imageUrls,
                                              const QString& videoUrl)
{
    if (onDesktopRoad()) {
        SecondaryWindows::showImageAndVideoForWin(imageSwitchPeriod, imageUrls, videoUrl);
        return;
    }
    if (channel())
        channel()->invokeMethod(QStringLiteral("showImageAndVideo"), advertising(imageSwitchPeriod, imageUrls, videoUrl));
}

// With `firstShow` on the desktop the advertising is handed over twice. The first pass creates the
// window if needed; the second finds it active and sends the same content as a call, or tries the
// creation again if the facility reports no window. Without `firstShow` the single pass still
// creates a missing window.
void SecondaryScreenPlugin::showSecondaryScreenImage(bool firstShow)
{
    const settings::SettingDto setting = storedSetting();
    if (onDesktopRoad() && firstShow)
        SecondaryWindows::showImageAndVideoForWin(setting.bannerTime, setting.secondaryScreenPictureUrls,
                                                  setting.secondaryVideoUrl);
    showImageAndVideo(setting.bannerTime, setting.secondaryScreenPictureUrls, setting.secondaryVideoUrl);
}

// Leaves the desktop window as it is; that one is hidden through
// SecondaryWindows::hideSecondaryWindow.
void SecondaryScreenPlugin::hide()
{
    if (!onDesktopRoad() && channel())
        channel()->invokeMethod(QStringLiteral("hide"), core::Json::object());
}

// Takes the normal bill path, so both "0" discounts pass through sentDiscount and none is sent as
// a number. On the desktop this can therefore also be the call that creates the window.
void SecondaryScreenPlugin::clear()
{
    showGoodsList({}, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
}

} // namespace devices::display
