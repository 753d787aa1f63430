/*
 * Turns the settings of a till, its paired devices and its hotkeys into JSON and back, and
 * supplies their defaults. Each record has a field table, built on first use, that serves both
 * reading and writing, so one entry covers both directions. The rows in kRows drive hotkey names,
 * labels and default combinations, and the hotkey map's codec looks stored names up there. Some
 * defaults follow the platform answers, so SettingsPlatform::setQuery has to run before a
 * SettingDto that should follow them is built.
 */
#include "settings/SettingDto.h"

#include "settings/RecordFields.h"

#include <QUuid>

// The hotkey map: an action of a name this till does not know is skipped; an
// action without a combination (null) is kept as such.
template <>
struct core::fields::Codec<std::map<settings::HotkeyType, std::optional<settings::HotKey>>> {
    using Map = std::map<settings::HotkeyType, std::optional<settings::HotKey>>;
    // The name is looked up before the value is checked, so a member of an unknown name is dropped
    // whatever it holds, while a known one must be null or an object. {"saveDraft": null, "foo":
    // 3} gives one entry, saveDraft without a combination; {"saveDraft": 3} throws.
    static std::optional<Map> read(const Json& v, std::string_view key, const Options&)
    {
        Map out;
        const Json& object = strict::asObject(v, key);
        for (auto it = object.begin(); it != object.end(); ++it) {
            const auto type = settings::hotkeyTypeFromName(QString::fromStdString(it.key()));
            if (!type)
                continue;
            if (it.value().is_null())
                out[*type] = std::nullopt;
            else if (it.value().is_object())
                out[*type] = settings::HotKey::fromMap(it.value());
            else
                throw JsonReadError("\"" + std::string(key) + "\": a member is not an object");
        }
        return out;
    }
    static Json write(const Map& v, const Options&)
    {
        Json out = Json::object();
        // An action without a combination is written as null rather than left out, so reading the
        // result back keeps it in the map. An action that is not in the map is not written.
        for (const auto& [type, hotkey] : v)
            out[settings::hotkeyName(type).toStdString()] = hotkey ? hotkey->toJson() : Json(nullptr);
        return out;
    }
};

namespace settings {

using core::Json;
namespace f = core::fields;

namespace {

// A function-local static exists from the first call on, whichever start-up code makes that call.
// It stays empty until setQuery fills it.
std::function<bool()>& windowsQuery()
{
    static std::function<bool()> q;
    return q;
}
std::function<bool()>& androidQuery()
{
    static std::function<bool()> q;
    return q;
}

struct HotkeyRow {
    HotkeyType type;
    const char* name;
    const char* label;
    const char* key;
};

// The rows must stand in the order of HotkeyType, because row() takes the enum value as the index.
// The name is also the key in stored settings: after a rename, combinations saved under the old
// name are skipped on reading.
constexpr HotkeyRow kRows[] = {
    {HotkeyType::selectGoods, "selectGoods", "商品选择", "keyS"},
    {HotkeyType::saveDraft, "saveDraft", "挂单", "keyG"},
    {HotkeyType::getDraft, "getDraft", "取单", "keyQ"},
    {HotkeyType::openCashBox, "openCashBox", "打开钱箱", "keyD"},
    {HotkeyType::shiftChange, "shiftChange", "交接班", "keyJ"},
    {HotkeyType::selectVip, "selectVip", "选择会员", "keyH"},
    {HotkeyType::stockQuery, "stockQuery", "库存查询", "keyK"},
    {HotkeyType::orderPreferential, "orderPreferential", "总额优惠", "keyY"},
    {HotkeyType::orderMemo, "orderMemo", "备注", "keyB"},
    {HotkeyType::channel, "channel", "自提核销", "keyX"},
    {HotkeyType::scanPay, "scanPay", "扫码支付", "keyF"},
};

// selectVip has the value 5 and gives kRows[5]. The index is not checked, so t has to be one of
// the declared enumerators.
const HotkeyRow& row(HotkeyType t) { return kRows[static_cast<int>(t)]; }

} // namespace

// With no query installed the till counts as Windows and not as Android. The two are asked
// separately, and nothing here makes one answer exclude the other.
bool SettingsPlatform::isWindows() { return windowsQuery() ? windowsQuery()() : true; }
bool SettingsPlatform::isAndroid() { return androidQuery() ? androidQuery()() : false; }
// Both answers are replaced together: a call that leaves out the second argument also clears an
// Android answer set earlier. Settings already built keep the defaults they took.
void SettingsPlatform::setQuery(std::function<bool()> isWindows, std::function<bool()> isAndroid)
{
    windowsQuery() = std::move(isWindows);
    androidQuery() = std::move(isAndroid);
}

namespace {

const auto& bluetoothFields()
{
    using B = BluetoothDto;
    // The quoted names are the stored keys. Renaming one makes a value saved under the old key
    // read as absent.
    static const auto table = f::table(f::field("name", &B::name), f::field("address", &B::address),
                                       f::field("isConnected", &B::isConnected));
    return table;
}

const auto& bluetoothDeviceFields()
{
    using B = BluetoothDevice;
    static const auto table = f::table(f::field("name", &B::name), f::field("deviceId", &B::deviceId),
                                       f::field("isConnected", &B::isConnected));
    return table;
}

const auto& usbDeviceFields()
{
    using U = SimpleUsbDevice;
    static const auto table = f::table(f::field("vendorId", &U::vendorId), f::field("productId", &U::productId),
                                       f::field("serialNumber", &U::serialNumber),
                                       f::field("productName", &U::productName));
    return table;
}

const auto& usbPrinterFields()
{
    using U = UsbPrinterInfo;
    static const auto table = f::table(f::field("name", &U::name), f::field("address", &U::address),
                                       f::field("vendorId", &U::vendorId), f::field("productId", &U::productId));
    return table;
}

} // namespace

// A missing key reads as absent, not as the initializer's empty value.
BluetoothDto BluetoothDto::fromMap(const Json& m) { return fields::readFresh<BluetoothDto>(bluetoothFields(), m); }
Json BluetoothDto::toJson() const { return f::write(bluetoothFields(), *this); }

BluetoothDevice BluetoothDevice::fromMap(const Json& m)
{
    return fields::readFresh<BluetoothDevice>(bluetoothDeviceFields(), m);
}
Json BluetoothDevice::toJson() const { return f::write(bluetoothDeviceFields(), *this); }

SimpleUsbDevice SimpleUsbDevice::fromMap(const Json& m)
{
    return fields::readFresh<SimpleUsbDevice>(usbDeviceFields(), m);
}
Json SimpleUsbDevice::toJson() const { return f::write(usbDeviceFields(), *this); }

UsbPrinterInfo UsbPrinterInfo::fromMap(const Json& m)
{
    return fields::readFresh<UsbPrinterInfo>(usbPrinterFields(), m);
}
Json UsbPrinterInfo::toJson() const { return f::write(usbPrinterFields(), *this); }

QString hotkeyName(HotkeyType t) { return QString::fromLatin1(row(t).name); }
QString hotkeyLabel(HotkeyType t) { return QString::fromUtf8(row(t).label); }
QString toString(HotkeyType t) { return QStringLiteral("HotkeyType.") + hotkeyName(t); }

// Compares exactly, case included: "saveDraft" is found, while "SaveDraft" and the label "挂单" give
// nullopt.
std::optional<HotkeyType> hotkeyTypeFromName(const QString& name)
{
    for (const auto& r : kRows)
        if (name == QLatin1String(r.name))
            return r.type;
    return std::nullopt;
}

HotKey HotKey::make(const QString& keyCode, const QStringList& modifiers)
{
    HotKey k;
    k.keyCode = keyCode;
    k.modifiers = modifiers;
    // Drawn anew on each call, so two keys made from the same combination still differ in their
    // identifier.
    k.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return k;
}

namespace {

// Only the two scopes the hotkey facility knows; anything else is global.
QString scopeOf(const Json& v, std::string_view key)
{
    // The comparison is exact, so "InApp" reads as "system" too.
    return core::strict::asString(v, key) == QLatin1String("inapp") ? QStringLiteral("inapp")
                                                                    : QStringLiteral("system");
}

// The writing half for the scope. Only reading narrows the value to the two known scopes; one set
// in code is written as it stands.
Json textJson(const QString& v) { return core::jsonOf(v); }

const auto& hotkeyFields()
{
    static const auto table = f::table(
        f::field("keyCode", &HotKey::keyCode), fields::texts("modifiers", &HotKey::modifiers),
        f::field("identifier", &HotKey::identifier), f::field("scope", &HotKey::scope).with(&scopeOf, &textJson));
    return table;
}

} // namespace

HotKey HotKey::fromMap(const Json& m)
{
    // Starts with a fresh identifier, which a stored one replaces.
    HotKey k = make(QString(), {});
    // Reads into k itself, not through readFresh as the device records do, so a missing identifier
    // leaves the new one standing.
    f::read(hotkeyFields(), m, k);
    return k;
}

Json HotKey::toJson() const { return f::write(hotkeyFields(), *this); }

QString toString(PrinterType t)
{
    // Any value but usb gives the bluetooth name, also one cast from an index other than 0 and 1.
    return t == PrinterType::usb ? QStringLiteral("PrinterType.usb") : QStringLiteral("PrinterType.bluetooth");
}

QString toString(BillPageType t)
{
    return t == BillPageType::SCAN ? QStringLiteral("BillPageType.SCAN") : QStringLiteral("BillPageType.SCAN_AND_SELECT");
}

QString billPageTypeLabel(BillPageType t)
{
    return t == BillPageType::SCAN ? QStringLiteral("扫码开单") : QStringLiteral("扫码+选商品开单");
}

namespace {

// A missing key keeps the value of a fresh SettingDto (its defaults, the
// platform's among them), except the hotkeys: a stored record without them
// has none.
const auto& settingFields()
{
    using S = SettingDto;
    // A new setting needs its member, an entry here and a line in defaultDto; without the entry it
    // is neither saved nor read.
    static const auto table = f::table(
        f::field("openFreshWight", &S::openFreshWight),
        f::field("openFreshPriceVisible", &S::openFreshPriceVisible),
        f::field("openVipPwd", &S::openVipPwd),
        f::field("enableRounding", &S::enableRounding),
        f::field("roundingType", &S::roundingType),
        f::field("printPaperWidth", &S::printPaperWidth),
        f::field("printPaperCount", &S::printPaperCount),
        fields::texts("secondaryScreenThumbnailUrls", &S::secondaryScreenThumbnailUrls),
        fields::texts("secondaryScreenPictureUrls", &S::secondaryScreenPictureUrls),
        f::field("secondaryVideoUrl", &S::secondaryVideoUrl),
        f::field("bannerTime", &S::bannerTime),
        f::field("isCarousel", &S::isCarousel),
        f::field("billPageType", &S::billPageType),
        fields::object("androidBluetoothPrinter", &S::androidBluetoothPrinter),
        fields::object("windowsBluetoothPrinter", &S::windowsBluetoothPrinter),
        fields::object("usbPrinter", &S::usbPrinter),
        f::field("printerType", &S::printerType),
        f::field("openStock", &S::openStock),
        f::field("openTTS", &S::openTTS),
        f::field("innerScale", &S::innerScale),
        fields::object("thirdPartyScale", &S::thirdPartyScale),
        f::field("searchByPtype", &S::searchByPtype),
        f::field("hotkeyMap", &S::hotkeyMap).orElse({}),
        f::field("enableBarcodeScale", &S::enableBarcodeScale),
        f::field("enableSecondScreen", &S::enableSecondScreen));
    return table;
}

} // namespace

SettingDto::SettingDto() { defaultDto(); }

// Gives each action in kRows Alt plus the key of its row, for example keyG with alt for saveDraft.
// The identifiers are new on each call, so two default maps differ in their JSON.
std::map<HotkeyType, std::optional<HotKey>> SettingDto::defaultHotkeys()
{
    std::map<HotkeyType, std::optional<HotKey>> m;
    for (const auto& r : kRows)
        m[r.type] = HotKey::make(QString::fromLatin1(r.key), {QStringLiteral("alt")});
    return m;
}

// Assigns the fields one by one because it also has to reset an object already in use, where the
// member initializers no longer act.
void SettingDto::defaultDto()
{
    searchByPtype = false;
    openFreshPriceVisible = false;
    openFreshWight = false;
    openVipPwd = false;
    openStock = false;
    openTTS = true;
    enableRounding = false;
    roundingType = 0;
    printPaperWidth = 1;
    printPaperCount = 1;
    secondaryScreenThumbnailUrls.clear();
    secondaryScreenPictureUrls.clear();
    bannerTime = 10;
    secondaryVideoUrl.clear();
    isCarousel = false;
    billPageType = 0;
    androidBluetoothPrinter.reset();
    windowsBluetoothPrinter.reset();
    usbPrinter.reset();
    // 1 is the index of PrinterType::usb and 0 that of bluetooth. The platform is asked at this
    // moment: answers of false for Windows and true for Android give printerType 0 and innerScale
    // true.
    printerType = SettingsPlatform::isWindows() ? 1 : 0;
    innerScale = SettingsPlatform::isAndroid();
    thirdPartyScale.reset();
    hotkeyMap = defaultHotkeys();
    enableBarcodeScale = false;
    enableSecondScreen = false;
}

// Reads into a fresh record and moves it over only once reading is done, so a throw leaves this
// object as it was. On success no former value survives: {"bannerTime": 5} read over settings with
// openStock true gives bannerTime 5, openStock false and an empty hotkey map.
void SettingDto::fromJson(const Json& m)
{
    if (!m.is_object())
        throw core::JsonReadError("settings: expected object");
    SettingDto r;
    f::read(settingFields(), m, r);
    *this = std::move(r);
}

SettingDto SettingDto::read(const Json& map)
{
    SettingDto s;
    s.fromJson(map);
    return s;
}

Json SettingDto::toJson() const { return f::write(settingFields(), *this); }

} // namespace settings
