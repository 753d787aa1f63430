/*
 * Collects what the fixed slips read of the till and runs the print job they share.
 * SlipPrinter::print keeps one order: prepare the printer, read the sources, build the items, send
 * them. Its three steps are exchangeable functions, which fromTill binds to the real printer and
 * settings.
 */
#include "devices/receipt/SlipSources.h"

#include "core/Alive.h"
#include "devices/PrintTool.h"
#include "devices/PrintUtil.h"
#include "settings/SpTool.h"

namespace devices {

SlipSources SlipSources::fromTill()
{
    SlipSources s;
    s.store = settings::SpTool::getStoreInfo();
    // A width setting of 0 means 80 mm paper; any other value is treated as 58 mm.
    s.paper80mm = settings::SpTool::getSetting().printPaperWidth == 0;
    s.userName = settings::SpTool::getLoginUser().user.value_or(QString());
    s.cashierName = settings::SpTool::getCashierInfo().fullname.value_or(QString());
    s.loginTimeMs = settings::SpTool::getLoginTime();
    return s;
}

PrintDataDto SlipSources::storeNameItem() const
{
    // Without a saved store the line is still made, with an empty text.
    PrintDataDto name = PrintDataDto::text(store ? store->getFullname() : QString(), PrintFontSizeEnum::MIDDLE,
                                           PrintAlignEnum::CENTER, true);
    name.width = paper80mm ? 46 : 30;
    return name;
}

namespace {

QCoro::Task<std::optional<PrintConfigDto>> prepareSlipPrinter(QObject* context)
{
    co_return co_await PrintTool::_preparePrint(context);
}

QCoro::Task<bool> sendSlip(QObject* context, std::vector<PrintDataDto> items, PrintConfigDto config)
{
    co_return co_await startPrint(context, std::move(items), std::move(config));
}

} // namespace

SlipPrinter SlipPrinter::fromTill()
{
    SlipPrinter p;
    p.prepare = prepareSlipPrinter;
    p.send = sendSlip;
    p.sources = &SlipSources::fromTill;
    return p;
}

QCoro::Task<bool> SlipPrinter::print(QObject* context,
                                     std::function<std::vector<PrintDataDto>(const SlipSources&)> build) const
{
    // Copied: the caller need not keep this printer while the job runs.
    const SlipPrinter self = *this;
    const core::Alive alive(context);
    const std::optional<PrintConfigDto> config = co_await self.prepare(context);
    // The context may be destroyed during the wait, so it must not reach send unchecked.
    if (!config || !alive)
        co_return false;
    // The till is read after the wait, so the slip shows its state at this moment.
    std::vector<PrintDataDto> items = build(self.sources());
    co_return co_await self.send(context, std::move(items), *config);
}

} // namespace devices
