/*
 * Prints transfer bills and requisitions through one shared sequence. The two public functions
 * differ only in the bill type they take and the kind under which the print is counted. The
 * sequence prepares the printer, has ReceiptLayout build the items, raises the count on the bill,
 * reports it and sends the slip. It gives up without raising the count if no printer is ready or
 * the context is gone after either wait before that point.
 */
#include "devices/receipt/TransferSlip.h"

#include "core/Alive.h"
#include "devices/PrintTool.h"
#include "devices/PrintUtil.h"
#include "model/calls/BillModel.h"

namespace devices {

namespace {

QCoro::Task<std::optional<PrintConfigDto>> prepareTransferPrinter(QObject* context)
{
    co_return co_await PrintTool::_preparePrint(context);
}

QCoro::Task<bool> sendTransferSlip(QObject* context, PrintItems items, PrintConfigDto config)
{
    co_return co_await startPrint(context, std::move(items), std::move(config));
}

void countTransferPrint(QObject* context, QString vchcode, QString vchtype, long long count)
{
    // The empty continuation takes the answer and drops it, so the print goes on without waiting.
    model::BillModel::writeBatchPrintCount(context, std::move(vchcode), std::move(vchtype), count).then([](auto) {});
}

// Prepares, raises the count, has it counted and prints one copy.
QCoro::Task<std::optional<long long>> printTransferDocument(QObject* context, model::AbstractBillDto& bill,
                                                            QString countKind, TransferSlip::Services services)
{
    const core::Alive alive(context);
    std::optional<PrintConfigDto> config = co_await services.prepare(context);
    if (!config || !alive)
        co_return std::nullopt;
    config->printCount = 1;
    // The footer shows the count this print makes (the layout adds it).
    const ReceiptSources sources = services.sources();
    PrintItems items = co_await ReceiptLayout::_buildBillPrintData(context, bill, false, sources);
    // Building the items was a second wait, so the context is checked again before anything is
    // counted.
    if (!alive)
        co_return std::nullopt;
    // Raised only after the layout is built, because the layout adds one itself. A bill holding 2
    // prints 3 in its footer and then holds 3; a bill without a count gets 1.
    const long long count = bill.printCount.value_or(0) + 1;
    bill.printCount = count;
    // A bill without a code cannot be named to the back end; it still prints and its count still
    // rises.
    if (services.writePrintCount && bill.vchcode && !bill.vchcode->isEmpty())
        services.writePrintCount(context, *bill.vchcode, countKind, count);
    items.push_back(PrintDataDto::empty(2));
    co_await services.send(context, std::move(items), *config);
    co_return count;
}

} // namespace

TransferSlip::Services TransferSlip::Services::fromTill()
{
    Services s;
    s.prepare = prepareTransferPrinter;
    s.send = sendTransferSlip;
    s.writePrintCount = countTransferPrint;
    s.sources = [] { return ReceiptSources::fromTill(); };
    return s;
}

QCoro::Task<std::optional<long long>> TransferSlip::printTenderBill(QObject* context, model::GoodsBillDto bill,
                                                                   Services services)
{
    // The shared function holds only a reference to bill. The bill lives in this coroutine's
    // frame, which lasts until the awaited print is done.
    co_return co_await printTransferDocument(context, bill, QStringLiteral("GoodsTrans"), std::move(services));
}

QCoro::Task<std::optional<long long>> TransferSlip::printTransferOrderBill(QObject* context, model::OrderBillDTO bill,
                                                                          Services services)
{
    const QString kind = bill.vchtype;
    co_return co_await printTransferDocument(context, bill, kind, std::move(services));
}

} // namespace devices
