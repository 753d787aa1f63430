#include "devices/PrintUtil.h"

#include "backend/RequestUi.h"
#include "core/Alive.h"
#include "devices/PrintRender.h"
#include "devices/PrintTool.h"
#include "devices/PrinterTransport.h"
#include "settings/SpTool.h"

namespace devices {

namespace {

QString sendFailedText(PrinterConnections::Road road)
{
    return road == PrinterConnections::Road::usb ? QStringLiteral("打印失败，请检查usb连接")
                                                 : QStringLiteral("打印失败，请检查蓝牙连接");
}

// Sends one job's bytes on the road of the settings; a failure is shown to
// the context while it is there.
QCoro::Task<bool> sendJob(core::Alive alive, settings::SettingDto setting, QByteArray bytes,
                          bool missingPrinterIsFailure)
{
    const auto road = PrinterConnections::roadOf(setting);
    std::unique_ptr<PrinterTransport> transport = PrinterConnections::forSetting(setting);
    if (!transport) {
        if (missingPrinterIsFailure)
            backend::toastFor(alive, sendFailedText(road));
        co_return false;
    }
    const SendResult sent = co_await transport->send(bytes);
    if (!sent.ok) {
        qWarning("print job not sent: %s", qPrintable(sent.error));
        backend::toastFor(alive, sendFailedText(road));
        co_return false;
    }
    co_return true;
}

} // namespace

QCoro::Task<bool> startPrint(const QObject* context, std::vector<PrintDataDto> items, PrintConfigDto config)
{
    const core::Alive alive(context);
    const settings::SettingDto setting = settings::SpTool::getSetting();
    // No printer stored: the job was refused earlier by the preparation, with
    // its message.
    if (!PrinterConnections::forSetting(setting))
        co_return false;
    const RenderResult rendered = PrintRender::renderJob(items, config.pageSize);
    if (!rendered.ok()) {
        backend::toastFor(alive, QStringLiteral("打印失败：%1").arg(rendered.error));
        co_return false;
    }
    co_return co_await sendJob(alive, setting, rendered.bytes, false);
}

QCoro::Task<bool> startOpenCashBox(const QObject* context)
{
    const core::Alive alive(context);
    co_return co_await sendJob(alive, settings::SpTool::getSetting(), PrintRender::cashBoxPulse(), true);
}

QCoro::Task<bool> PrintTool::openCashBox(const QObject* context)
{
    const core::Alive alive(context);
    const std::optional<PrintConfigDto> config = co_await _preparePrint(context);
    if (!config || !alive)
        co_return false;
    co_return co_await startOpenCashBox(context);
}

} // namespace devices
