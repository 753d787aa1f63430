/*
 * Runs the printing of goods bills as coroutines that take over their own copy of the bill. The
 * entries lead to _printBill, which prepares the printer, fetches the member's figures if the
 * receipt shows them, then composes and sends copy after copy and reports the number taken to the
 * back end. The bill's printCount is the state that ties the steps together: the layout reads it
 * for the copy number, and the loop raises it after a successful send. Printer, back end and
 * settings are reached through Services, and the screen may close during a wait, so alive is
 * tested again before the work goes on.
 */
#include "devices/receipt/BillPrintJob.h"

#include "core/Alive.h"
#include "core/StringUtil.h"
#include "devices/PrintTool.h"
#include "devices/PrintUtil.h"
#include "model/calls/BillModel.h"
#include "settings/SpTool.h"

#include <QCoro/QCoroTimer>

namespace devices {

namespace {

using core::Decimal;

QCoro::Task<void> writeCountToBackEnd(QObject* context, QString vchcode, QString vchtype, long long copies)
{
    co_await model::BillModel::writeBatchPrintCount(context, std::move(vchcode), std::move(vchtype), copies);
}

QCoro::Task<std::optional<model::GoodsBillDto>> loadSaleBillFromBackEnd(QObject* context, QString vchcode)
{
    co_return co_await model::BillModel::getGoodsBill(context, std::move(vchcode), QStringLiteral("SaleBill"),
                                                      QStringLiteral("SaleNormal"));
}

QCoro::Task<backend::Result<core::Json>> memberFiguresFromBackEnd(QObject* context, QString vchcode, QString vipId)
{
    co_return co_await model::BillModel::getBillVipScoreInfo(context, std::move(vchcode), std::move(vipId));
}

QCoro::Task<std::optional<PrintConfigDto>> prepareTillPrinter(QObject* context)
{
    co_return co_await PrintTool::_preparePrint(context);
}

QCoro::Task<bool> sendToTillPrinter(QObject* context, PrintItems items, PrintConfigDto config)
{
    co_return co_await startPrint(context, std::move(items), std::move(config));
}

bool billHasKey(const std::optional<QString>& vchcode) { return vchcode && !vchcode->isEmpty(); }

// The member's figures matter only when the receipt prints one of them.
bool printsMemberFigures(const PrintFieldMap& fields)
{
    return fields.anyOn({"sale_score", "score_total", "vipPhone", "vipName", "store_total"});
}

} // namespace

BillPrintJob::Services BillPrintJob::Services::fromTill()
{
    // memberDelay keeps its default here. paperCount reads the setting when it is called, so a job
    // uses the value valid at its start, not the one from when the Services were built.
    Services s;
    s.prepare = prepareTillPrinter;
    s.send = sendToTillPrinter;
    s.memberFigures = memberFiguresFromBackEnd;
    s.writePrintCount = writeCountToBackEnd;
    s.loadSaleBill = loadSaleBillFromBackEnd;
    s.sources = &ReceiptSources::fromTill;
    s.paperCount = [] { return settings::SpTool::getSetting().printPaperCount; };
    return s;
}

// With a balance of 100, 30 paid from stored value and 10 from the gift value, a sale gives 60 and
// a return 140.
Decimal BillPrintJob::balanceAfter(model::BillType kind, const Decimal& billTotal, const Options& options)
{
    // Callers may pass the amounts with either sign; the direction comes from the bill kind and
    // the total alone.
    Decimal s = options.storedValue.abs();
    Decimal g = options.giveStoredValue.abs();
    // An exchange with a total of exactly 0 counts as paid by the member; at -5 the amounts go
    // back to the balance.
    const bool memberPays = kind == model::BillType::SaleBill
        || (kind == model::BillType::SaleChangeBill && !(billTotal < Decimal(0)));
    if (memberPays) {
        s = -s;
        g = -g;
    }
    return options.vipStore + s + g;
}

QCoro::Task<void> BillPrintJob::printBillImmediately(QObject* context, model::BillType kind, model::GoodsBillDto bill,
                                                     Options options, Services services)
{
    const core::Alive alive(context);
    // The footer prints this balance as it is when it is above 0; otherwise it asks the back end
    // if the bill has a key.
    bill.vipStoreBalance = balanceAfter(kind, bill.currencyBillTotalValue(), options);
    if (!alive || (!billHasKey(bill.vchcode) && !options.preview))
        co_return;
    co_await _printBill(context, std::move(bill), options.printCount, options.preview, std::move(services));
}

QCoro::Task<long long> BillPrintJob::_printBill(QObject* context, model::GoodsBillDto bill,
                                                std::optional<long long> copies, bool preview, Services services)
{
    const core::Alive alive(context);
    std::optional<PrintConfigDto> config = co_await services.prepare(context);
    if (!config || !alive)
        co_return bill.printCount.value_or(0);
    // A given number wins over the setting, even 0. With 0 or less the loop does not run and no
    // count is written.
    const long long count = copies ? *copies : services.paperCount();
    // The loop makes the copies, since each needs its own number, so the config asks for one per
    // send.
    config->printCount = 1;

    // Read once per job, so that store, paper width and paper count are the same on all copies.
    const ReceiptSources sources = services.sources();
    const PrintFieldMap fields = sources.fieldsOf(ReceiptLayout::templateKind(bill.vchtype));
    // The switches are looked up under the template's kind, so an exchange is judged by those of a
    // sale.
    if (!preview && core::StringUtil::isNotZeroOrEmpty(bill.vipCardId) && printsMemberFigures(fields)) {
        if (services.memberDelay.count() > 0)
            co_await QCoro::sleepFor(services.memberDelay);
        if (!alive)
            co_return bill.printCount.value_or(0);
        // A failed request has told the cashier already; the receipt then
        // prints without the member's figures rather than not at all.
        const auto figures =
            co_await services.memberFigures(context, bill.vchcode.value_or(QString()), *bill.vipCardId);
        if (!alive)
            co_return bill.printCount.value_or(0);
        // After a failed request vipBillInfo stays as it came with the bill.
        if (figures.ok())
            bill.vipBillInfo = model::VipBillInfoBean::fromMap(figures.value());
    }

    long long sent = 0;
    for (long long copy = 0; copy < count && alive; ++copy) {
        // Each copy carries the number after the bill's count (the layout
        // adds it); the bill counts it only once the printer took it, so a
        // refused copy's number comes again.
        PrintItems items = co_await ReceiptLayout::_buildBillPrintData(context, bill, preview, sources);
        items.push_back(PrintDataDto::empty(2));
        // Composing may wait for the stored value and returns a receipt without its full footer if
        // the screen closes meanwhile; this test keeps that from being sent.
        if (!alive)
            break;
        // Copies go out one after another, so they leave the printer in order
        // and the count below holds only what the printer took.
        if (co_await services.send(context, std::move(items), *config)) {
            ++sent;
            // With a count of 2 and three copies of which the second is refused, the copies carry
            // 3, 4 and 4; the job gives back 4 and reports 2 sent.
            if (!preview)
                bill.printCount = bill.printCount.value_or(0) + 1;
        }
    }
    // Copies that left count even when the screen has closed meanwhile (the
    // request then goes without it).
    if (!preview && sent > 0)
        co_await services.writePrintCount(alive ? context : nullptr, bill.vchcode.value_or(QString()), bill.vchtype,
                                          sent);
    co_return bill.printCount.value_or(0);
}

QCoro::Task<void> BillPrintJob::printBillByVchcode(QObject* context, QString vchcode, Services services)
{
    const core::Alive alive(context);
    std::optional<model::GoodsBillDto> bill = co_await services.loadSaleBill(context, std::move(vchcode));
    if (!alive || !bill || !billHasKey(bill->vchcode))
        co_return;
    co_await _printBill(context, std::move(*bill), 1, false, std::move(services));
}

QCoro::Task<bool> BillPrintJob::printLastBill(QObject* context, Services services)
{
    const QString last = settings::SpTool::getLastVchCode();
    if (core::StringUtil::isEmpty(last))
        co_return false;
    co_await printBillByVchcode(context, last, std::move(services));
    // True tells that a last bill was known, not that it could be loaded or that paper came out.
    co_return true;
}

QCoro::Task<long long> BillPrintJob::patchworkPrintBill(QObject* context, model::GoodsBillDto bill,
                                                        Services services)
{
    co_return co_await _printBill(context, std::move(bill), 1, false, std::move(services));
}

} // namespace devices
