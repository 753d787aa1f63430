#pragma once

#include "core/Json.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <optional>

namespace settings {

// Which platform road the settings' defaults follow (printer type, built-in
// scale). The desktop till takes the Windows road; the layer that knows the
// platform installs its answer at start-up, tests switch it.
class SettingsPlatform {
public:
    static bool isWindows();
    static bool isAndroid();
    // nullptr puts the default back (Windows).
    static void setQuery(std::function<bool()> isWindows, std::function<bool()> isAndroid = {});
};

// A paired Bluetooth printer on Android.
struct BluetoothDto {
    std::optional<QString> name = QString();
    std::optional<QString> address = QString();
    std::optional<bool> isConnected = false;
    static BluetoothDto fromMap(const core::Json& map); // each key as read, absent when missing
    core::Json toJson() const;
};

// A paired Bluetooth printer on Windows.
struct BluetoothDevice {
    QString name;
    QString deviceId;
    bool isConnected = false;
    static BluetoothDevice fromMap(const core::Json& map);
    core::Json toJson() const;
};

// The chosen external USB scale.
struct SimpleUsbDevice {
    long long vendorId = 0;
    long long productId = 0;
    QString serialNumber;
    QString productName;
    static SimpleUsbDevice fromMap(const core::Json& map);
    core::Json toJson() const;
};

// The chosen USB printer.
struct UsbPrinterInfo {
    std::optional<QString> name;
    std::optional<QString> vendorId;
    std::optional<QString> productId;
    std::optional<QString> address;
    static UsbPrinterInfo fromMap(const core::Json& map);
    core::Json toJson() const; // "name", "address", "vendorId", "productId"
};

// The sale actions that have a global hotkey, in their fixed order.
enum class HotkeyType {
    selectGoods,
    saveDraft,
    getDraft,
    openCashBox,
    shiftChange,
    selectVip,
    stockQuery,
    orderPreferential,
    orderMemo,
    channel,
    scanPay,
};
inline constexpr std::array<HotkeyType, 11> kHotkeyTypes{
    HotkeyType::selectGoods, HotkeyType::saveDraft,  HotkeyType::getDraft,          HotkeyType::openCashBox,
    HotkeyType::shiftChange, HotkeyType::selectVip,  HotkeyType::stockQuery,        HotkeyType::orderPreferential,
    HotkeyType::orderMemo,   HotkeyType::channel,    HotkeyType::scanPay,
};
QString hotkeyName(HotkeyType t);                       // "selectGoods"
QString hotkeyLabel(HotkeyType t);                      // "商品选择"
QString toString(HotkeyType t);                         // "HotkeyType.selectGoods"
std::optional<HotkeyType> hotkeyTypeFromName(const QString& name);

// One key combination, in the hotkey facility's naming ("keyS", "digit1",
// "numpad1"; modifiers "alt", "control").
struct HotKey {
    QString keyCode;
    QStringList modifiers;
    QString identifier; // a fresh UUID (version 4) when created without one
    QString scope = QStringLiteral("system"); // "system" or "inapp"

    static HotKey make(const QString& keyCode, const QStringList& modifiers);
    // Unknown scopes read as "system"; a missing identifier gets a fresh one.
    static HotKey fromMap(const core::Json& map);
    core::Json toJson() const; // "keyCode", "modifiers", "identifier", "scope"
};

enum class PrinterType { bluetooth = 0, usb = 1 };
enum class BillPageType { SCAN = 0, SCAN_AND_SELECT = 1 };
QString toString(PrinterType t);  // "PrinterType.usb"
QString toString(BillPageType t); // "BillPageType.SCAN"
QString billPageTypeLabel(BillPageType t); // "扫码开单", "扫码+选商品开单"

// The settings of this till for one login at one store.
class SettingDto {
public:
    SettingDto(); // the defaults (defaultDto)

    bool searchByPtype = false;
    bool openFreshPriceVisible = false;
    bool openFreshWight = false;
    bool openVipPwd = false;
    bool openStock = false;
    bool openTTS = true;
    bool enableRounding = false;
    long long roundingType = 0;
    long long printPaperWidth = 1; // 0 = 80 mm, 1 = 58 mm
    long long printPaperCount = 1;
    QStringList secondaryScreenThumbnailUrls;
    QStringList secondaryScreenPictureUrls;
    long long bannerTime = 10;
    QString secondaryVideoUrl;
    bool isCarousel = false;
    long long billPageType = 0; // index of BillPageType
    std::optional<BluetoothDto> androidBluetoothPrinter;
    std::optional<BluetoothDevice> windowsBluetoothPrinter;
    std::optional<UsbPrinterInfo> usbPrinter;
    long long printerType = 1; // index of PrinterType
    bool innerScale = false;
    std::optional<SimpleUsbDevice> thirdPartyScale;
    // An action present without a combination is kept as std::nullopt.
    std::map<HotkeyType, std::optional<HotKey>> hotkeyMap;
    bool enableBarcodeScale = false;
    bool enableSecondScreen = false;

    // Every field to its default; the hotkey map to the eleven Alt defaults.
    void defaultDto();
    static std::map<HotkeyType, std::optional<HotKey>> defaultHotkeys();
    // Every field from a JSON object (a missing key gives the field's default;
    // a missing "hotkeyMap" an empty map). A value of another JSON type
    // throws core::JsonReadError; hotkey members of unknown names are skipped.
    void fromJson(const core::Json& map);
    static SettingDto read(const core::Json& map);
    core::Json toJson() const; // the 25 keys in their fixed order
};

} // namespace settings
