#include "settings/SettingDto.h"

#include <QUuid>

namespace settings {

using core::Json;
using core::jsonOf;
namespace strict = core::strict;

namespace {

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

QString text(const Json& m, const char* key) { return strict::string(m, key).value_or(QString()); }

Json textList(const QStringList& list)
{
    Json a = Json::array();
    for (const auto& t : list)
        a.push_back(t.toStdString());
    return a;
}

// Each element taken as its text form.
QStringList readTextList(const Json& m, const char* key)
{
    QStringList out;
    const Json* list = strict::array(m, key);
    if (!list)
        return out;
    for (const auto& e : *list)
        out << (e.is_string() ? core::qstr(e.get_ref<const std::string&>()) : core::qstr(e.dump()));
    return out;
}

struct HotkeyRow {
    HotkeyType type;
    const char* name;
    const char* label;
    const char* key;
};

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

const HotkeyRow& row(HotkeyType t) { return kRows[static_cast<int>(t)]; }

} // namespace

bool SettingsPlatform::isWindows() { return windowsQuery() ? windowsQuery()() : true; }
bool SettingsPlatform::isAndroid() { return androidQuery() ? androidQuery()() : false; }
void SettingsPlatform::setQuery(std::function<bool()> isWindows, std::function<bool()> isAndroid)
{
    windowsQuery() = std::move(isWindows);
    androidQuery() = std::move(isAndroid);
}

BluetoothDto BluetoothDto::fromMap(const Json& m)
{
    BluetoothDto r;
    r.name = strict::string(m, "name");
    r.address = strict::string(m, "address");
    r.isConnected = strict::boolean(m, "isConnected");
    return r;
}

Json BluetoothDto::toJson() const
{
    Json j = Json::object();
    j["name"] = jsonOf(name);
    j["address"] = jsonOf(address);
    j["isConnected"] = jsonOf(isConnected);
    return j;
}

BluetoothDevice BluetoothDevice::fromMap(const Json& m)
{
    BluetoothDevice r;
    r.name = text(m, "name");
    r.deviceId = text(m, "deviceId");
    r.isConnected = strict::boolean(m, "isConnected").value_or(false);
    return r;
}

Json BluetoothDevice::toJson() const
{
    Json j = Json::object();
    j["name"] = name.toStdString();
    j["deviceId"] = deviceId.toStdString();
    j["isConnected"] = isConnected;
    return j;
}

SimpleUsbDevice SimpleUsbDevice::fromMap(const Json& m)
{
    SimpleUsbDevice r;
    r.vendorId = strict::integer(m, "vendorId").value_or(0);
    r.productId = strict::integer(m, "productId").value_or(0);
    r.serialNumber = text(m, "serialNumber");
    r.productName = text(m, "productName");
    return r;
}

Json SimpleUsbDevice::toJson() const
{
    Json j = Json::object();
    j["vendorId"] = vendorId;
    j["productId"] = productId;
    j["serialNumber"] = serialNumber.toStdString();
    j["productName"] = productName.toStdString();
    return j;
}

UsbPrinterInfo UsbPrinterInfo::fromMap(const Json& m)
{
    UsbPrinterInfo r;
    r.name = strict::string(m, "name");
    r.vendorId = strict::string(m, "vendorId");
    r.productId = strict::string(m, "productId");
    r.address = strict::string(m, "address");
    return r;
}

Json UsbPrinterInfo::toJson() const
{
    Json j = Json::object();
    j["name"] = jsonOf(name);
    j["address"] = jsonOf(address);
    j["vendorId"] = jsonOf(vendorId);
    j["productId"] = jsonOf(productId);
    return j;
}

QString hotkeyName(HotkeyType t) { return QString::fromLatin1(row(t).name); }
QString hotkeyLabel(HotkeyType t) { return QString::fromUtf8(row(t).label); }
QString toString(HotkeyType t) { return QStringLiteral("HotkeyType.") + hotkeyName(t); }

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
    k.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return k;
}

HotKey HotKey::fromMap(const Json& m)
{
    HotKey k;
    k.keyCode = text(m, "keyCode");
    k.modifiers = readTextList(m, "modifiers");
    auto id = strict::string(m, "identifier");
    k.identifier = id ? *id : QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString scope = text(m, "scope");
    k.scope = scope == QLatin1String("inapp") ? scope : QStringLiteral("system");
    return k;
}

Json HotKey::toJson() const
{
    Json j = Json::object();
    j["keyCode"] = keyCode.toStdString();
    j["modifiers"] = textList(modifiers);
    j["identifier"] = identifier.toStdString();
    j["scope"] = scope.toStdString();
    return j;
}

QString toString(PrinterType t)
{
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

SettingDto::SettingDto() { defaultDto(); }

std::map<HotkeyType, std::optional<HotKey>> SettingDto::defaultHotkeys()
{
    std::map<HotkeyType, std::optional<HotKey>> m;
    for (const auto& r : kRows)
        m[r.type] = HotKey::make(QString::fromLatin1(r.key), {QStringLiteral("alt")});
    return m;
}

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
    printerType = SettingsPlatform::isWindows() ? 1 : 0;
    innerScale = SettingsPlatform::isAndroid();
    thirdPartyScale.reset();
    hotkeyMap = defaultHotkeys();
    enableBarcodeScale = false;
    enableSecondScreen = false;
}

void SettingDto::fromJson(const Json& m)
{
    if (!m.is_object())
        throw core::JsonReadError("settings: expected object");
    SettingDto r;
    auto flag = [&m](const char* key, bool fallback) { return strict::boolean(m, key).value_or(fallback); };
    auto integer = [&m](const char* key, long long fallback) { return strict::integer(m, key).value_or(fallback); };
    r.searchByPtype = flag("searchByPtype", false);
    r.openFreshPriceVisible = flag("openFreshPriceVisible", false);
    r.openFreshWight = flag("openFreshWight", false);
    r.openVipPwd = flag("openVipPwd", false);
    r.openStock = flag("openStock", false);
    r.openTTS = flag("openTTS", true);
    r.enableRounding = flag("enableRounding", false);
    r.roundingType = integer("roundingType", 0);
    r.printPaperWidth = integer("printPaperWidth", 1);
    r.printPaperCount = integer("printPaperCount", 1);
    r.secondaryScreenThumbnailUrls = readTextList(m, "secondaryScreenThumbnailUrls");
    r.secondaryScreenPictureUrls = readTextList(m, "secondaryScreenPictureUrls");
    r.bannerTime = integer("bannerTime", 10);
    r.secondaryVideoUrl = text(m, "secondaryVideoUrl");
    r.isCarousel = flag("isCarousel", false);
    r.billPageType = integer("billPageType", 0);
    if (const Json* o = strict::object(m, "androidBluetoothPrinter"))
        r.androidBluetoothPrinter = BluetoothDto::fromMap(*o);
    if (const Json* o = strict::object(m, "windowsBluetoothPrinter"))
        r.windowsBluetoothPrinter = BluetoothDevice::fromMap(*o);
    if (const Json* o = strict::object(m, "usbPrinter"))
        r.usbPrinter = UsbPrinterInfo::fromMap(*o);
    r.printerType = integer("printerType", SettingsPlatform::isWindows() ? 1 : 0);
    r.innerScale = flag("innerScale", SettingsPlatform::isAndroid());
    if (const Json* o = strict::object(m, "thirdPartyScale"))
        r.thirdPartyScale = SimpleUsbDevice::fromMap(*o);
    r.hotkeyMap.clear();
    if (const Json* hk = strict::object(m, "hotkeyMap")) {
        for (auto it = hk->begin(); it != hk->end(); ++it) {
            auto type = hotkeyTypeFromName(QString::fromStdString(it.key()));
            if (!type)
                continue; // an action this till does not know
            if (it.value().is_null())
                r.hotkeyMap[*type] = std::nullopt;
            else if (it.value().is_object())
                r.hotkeyMap[*type] = HotKey::fromMap(it.value());
            else
                throw core::JsonReadError("\"hotkeyMap\": a member is not an object");
        }
    }
    r.enableBarcodeScale = flag("enableBarcodeScale", false);
    r.enableSecondScreen = flag("enableSecondScreen", false);
    *this = std::move(r);
}

SettingDto SettingDto::read(const Json& map)
{
    SettingDto s;
    s.fromJson(map);
    return s;
}

Json SettingDto::toJson() const
{
    Json j = Json::object();
    j["openFreshWight"] = openFreshWight;
    j["openFreshPriceVisible"] = openFreshPriceVisible;
    j["openVipPwd"] = openVipPwd;
    j["enableRounding"] = enableRounding;
    j["roundingType"] = roundingType;
    j["printPaperWidth"] = printPaperWidth;
    j["printPaperCount"] = printPaperCount;
    j["secondaryScreenThumbnailUrls"] = textList(secondaryScreenThumbnailUrls);
    j["secondaryScreenPictureUrls"] = textList(secondaryScreenPictureUrls);
    j["secondaryVideoUrl"] = secondaryVideoUrl.toStdString();
    j["bannerTime"] = bannerTime;
    j["isCarousel"] = isCarousel;
    j["billPageType"] = billPageType;
    j["androidBluetoothPrinter"] = androidBluetoothPrinter ? androidBluetoothPrinter->toJson() : Json(nullptr);
    j["windowsBluetoothPrinter"] = windowsBluetoothPrinter ? windowsBluetoothPrinter->toJson() : Json(nullptr);
    j["usbPrinter"] = usbPrinter ? usbPrinter->toJson() : Json(nullptr);
    j["printerType"] = printerType;
    j["openStock"] = openStock;
    j["openTTS"] = openTTS;
    j["innerScale"] = innerScale;
    j["thirdPartyScale"] = thirdPartyScale ? thirdPartyScale->toJson() : Json(nullptr);
    j["searchByPtype"] = searchByPtype;
    Json hk = Json::object();
    for (const auto& [type, key] : hotkeyMap)
        hk[hotkeyName(type).toStdString()] = key ? key->toJson() : Json(nullptr);
    j["hotkeyMap"] = std::move(hk);
    j["enableBarcodeScale"] = enableBarcodeScale;
    j["enableSecondScreen"] = enableSecondScreen;
    return j;
}

} // namespace settings
