#include "devices/PrintTool.h"

#include "backend/RequestUi.h"
#include "core/Alive.h"
#include "devices/PrinterTransport.h"
#include "settings/SettingDto.h"
#include "settings/SpTool.h"

#include <QDateTime>
#include <QBuffer>
#include <QImage>

#include <qrencode.h>

#include <memory>

namespace devices {

std::optional<PrintDataDto> PrintTool::getNormalItem(const core::StringUtil::Text& label,
                                                     const core::StringUtil::Text& text, bool isShow)
{
    if (!isShow)
        return std::nullopt;
    QString content;
    if (core::StringUtil::isNotEmpty(label))
        content = *label + QStringLiteral(": ");
    if (core::StringUtil::isNotEmpty(text))
        content += *text;
    return PrintDataDto(PrintTypeEnum::TEXT, content);
}

PrintDataDto PrintTool::getLine()
{
    return PrintDataDto(PrintTypeEnum::LINE, QString());
}

PrintDataDto PrintTool::getLineBreak()
{
    return PrintDataDto(PrintTypeEnum::TEXT, QStringLiteral(" "));
}

QString PrintTool::_getTimeStr(const core::StringUtil::Text& serverTime)
{
    if (!serverTime || serverTime->size() < 19)
        return QString();
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    QDateTime at = QDateTime::fromString(serverTime->left(19), format);
    if (!at.isValid())
        return QString();
    // Read at offset -08:00 and written in UTC: the wall clock moves 8 hours on.
    at.setTimeSpec(Qt::UTC);
    return at.addSecs(8 * 3600).toString(format);
}

QString PrintTool::toQrImageData(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_L), &QRcode_free);
    if (!code)
        return QString();
    // The modules fill the picture; no quiet zone is drawn around them.
    constexpr int side = 500;
    QImage picture(side, side, QImage::Format_RGB32);
    const int n = code->width;
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const int my = y * n / side;
        for (int x = 0; x < side; ++x) {
            const bool dark = code->data[my * n + x * n / side] & 1;
            row[x] = dark ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG") || png.isEmpty())
        return QString();
    return QString::fromLatin1(png.toBase64());
}

QCoro::Task<std::optional<PrintConfigDto>> PrintTool::_preparePrint(const QObject* context)
{
    const core::Alive alive(context);
    const settings::SettingDto setting = settings::SpTool::getSetting();
    PrintConfigDto config;
    if (!PrinterConnections::fileSink().isEmpty()) {
        // A file stands in for the printer.
    } else if (setting.printerType == static_cast<long long>(settings::PrinterType::usb)) {
        if (!setting.usbPrinter || core::StringUtil::isEmpty(setting.usbPrinter->name)) {
            backend::toastFor(alive, QStringLiteral("还未选择任何USB打印机"));
            co_return std::nullopt;
        }
    } else if (!setting.windowsBluetoothPrinter) {
        // The desktop till takes the Windows road: a paired Bluetooth printer.
        backend::toastFor(alive, QStringLiteral("还未选择任何蓝牙打印机"));
        co_return std::nullopt;
    }
    config.isPagerCut = true;
    config.pageSize = setting.printPaperWidth == 0 ? QStringLiteral("80mm") : QStringLiteral("58mm");
    co_return config;
}

} // namespace devices
