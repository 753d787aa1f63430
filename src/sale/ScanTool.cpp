/*
 * Turns a code or a goods record into goods lines for a bill and leaves adding them to the caller.
 * scan normalises the code, turns away one already bound as a serial number, has lookUp query the
 * goods search and hands the record found to handleScanResult. There a combo is expanded into a
 * header with detail lines, while a plain record passes the batch step first and the serial-number
 * step second. Much of this waits on the back end or on ScanUi dialogs, during which the screen
 * may close, so core::Alive and isShown are asked again after waits.
 */
#include "sale/ScanTool.h"

#include "core/Alive.h"
#include "core/HalfWidth.h"
#include "core/Json.h"
#include "core/StringUtil.h"
#include "goods/GoodsBindSn.h"
#include "goods/PtypeModel.h"
#include "goods/SelectGoodsAndCombo.h"
#include "model/calls/BillModelOther.h"
#include "model/goods/PtypeBatchDto.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/PriceCompute.h"
#include "pricing/lines/LineKinds.h"
#include "settings/SpTool.h"

#include <QDateTime>
#include <algorithm>
#include <map>

namespace sale {

using core::Decimal;
using core::StringUtil;
using model::BillType;
using model::GoodsDetailDto;
using model::PtypeListModel;

namespace {

std::optional<QString> kindName(BillType kind)
{
    // An empty wire text becomes nullopt, so changeModel is told of no kind instead of being given
    // an empty name.
    const QString name = model::wireText(kind);
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

void setStoreWarehouse(GoodsDetailDto& line, const std::optional<settings::StoreInfo>& store)
{
    // Without a store both fields are cleared, so whatever an earlier conversion left in them does
    // not survive.
    line.ktypeId = store ? store->ktypeId : std::nullopt;
    line.kfullname = store ? store->ktypeName : std::nullopt;
}

bool needsBatchDialog(const GoodsDetailDto& line)
{
    // The combo's own row is never asked for a batch. handleScanResult repeats this test after the
    // dialog: a line that still answers true means the choice was closed.
    return !pricing::GoodsTool::isComboRow(line) && line.batchenabled && !pricing::GoodsTool::isGoodsBindWithBatch(line);
}

// Asks the look-up for the code: one record is the result, several go to
// the cashier's choice.
QCoro::Task<std::optional<PtypeListModel>> lookUp(BillType kind, QObject* context, ScanUi& ui, QString code,
                                                  QString skuBarCode)
{
    // Taken before the first wait, because the context may be destroyed while the request is out;
    // after the wait nothing may touch it until this has been tested.
    const core::Alive alive(context);
    auto found = co_await goods::PtypeModel::selectPtypeAndCombo(context, 1, ScanTool::kPageSize,
                                                                  ScanTool::scanRequest(kind, code, skuBarCode));
    if (!alive)
        co_return std::nullopt;
    if (!found) {
        // A look-up that failed found nothing out about the code: its own
        // words, not "not found" (once, when the request layer told none).
        const backend::RequestError& failure = found.error();
        // A failure already reported gets no second toast, but the failure sound below is played
        // either way.
        if (!failure.reported && ui.isShown())
            ui.toast(failure.message.isEmpty() ? goods::SelectGoodsAndCombo::kSearchFailedText : failure.message);
        ui.playFailure();
        co_return std::nullopt;
    }
    std::vector<PtypeListModel> records = std::move(found.value());
    if (records.empty()) {
        if (ui.isShown())
            ui.toast(ScanTool::notFoundText);
        ui.playFailure();
        co_return std::nullopt;
    }
    // Several matches count as a success too, so the sound comes before the cashier is asked to
    // choose.
    ui.playSuccess();
    if (records.size() == 1)
        co_return std::move(records.front());
    // With several records and no screen to choose on, none is taken; picking the first could put
    // the wrong goods on the bill. A single record is returned above even when the screen is
    // hidden.
    if (!ui.isShown())
        co_return std::nullopt;
    co_return co_await ui.chooseGoods(code, std::move(records));
}

QCoro::Task<std::optional<GoodsDetailDto>> checkBatch(QObject* context, ScanUi& ui, GoodsDetailDto line, BillType kind)
{
    const core::Alive alive(context);
    // getPtypeAutoBatch fills a list in place and holds pointers into it across its wait, so the
    // line is moved into a one-element list that lives as long as this coroutine.
    GoodsLines one{std::move(line)};
    co_await ScanTool::getPtypeAutoBatch(one, context);
    if (!alive)
        co_return std::nullopt;
    // The dialog is the fallback for a line the automatic batch left unfilled. On a hidden screen
    // the line goes back as it is, not as nullopt.
    if (!needsBatchDialog(one.front()) || !ui.isShown())
        co_return std::move(one.front());
    co_return co_await ui.bindBatch(std::move(one.front()), kind);
}

// Goods that must carry serial numbers were left without them: nothing
// goes on the bill, and the cashier reads why.
void refuseWithoutSerialNumbers(ScanUi& ui)
{
    if (ui.isShown())
        ui.toast(goods::GoodsBindSn::noneSetText);
}

QCoro::Task<std::optional<GoodsDetailDto>> checkSerialNumbers(ScanUi& ui, BillType kind, std::vector<QString> inUse,
                                                              GoodsDetailDto line, bool snLimitGoodsCount)
{
    if (line.snenabled == 0)
        co_return line;
    // A line without numbers goes to the picker. One that arrives with numbers skips it and is
    // only compared with those already on the bill.
    if (line.serialNoList.empty())
        co_return co_await ui.bindSerialNumbers(std::move(line), std::move(inUse), kind, snLimitGoodsCount);
    for (const auto& used : inUse) {
        // serialNumbersInUse gives an empty text for an entry without a number; skipping these
        // keeps two unset entries from counting as a clash.
        if (used.isEmpty())
            continue;
        for (const auto& sn : line.serialNoList)
            if (sn.snno && *sn.snno == used) {
                // One number in use refuses the whole line, not just that number.
                if (ui.isShown())
                    ui.toast(ScanTool::serialInUseText);
                co_return std::nullopt;
            }
    }
    co_return line;
}

} // namespace

model::BillPtypeRequest ScanTool::scanRequest(BillType kind, const QString& code, const QString& skuBarCode)
{
    model::BillPtypeRequest request;
    // With no store stored, the three ids stay as the request was created.
    if (const auto store = settings::SpTool::getStoreInfo()) {
        request.btypeId = store->btypeId;
        request.otypeId = store->otypeId;
        request.ktypeId = store->ktypeId;
    }
    request.ptypeLimit = true;
    request.stockSelect = false;
    request.searchByPtype = false;
    request.fullBarCode = true;
    // On a SaleBackBill the code is not searched as a serial number; scan leaves out its
    // already-added test for the same kind.
    request.searchBySn = kind != BillType::SaleBackBill;
    request.filterValue = code;
    request.skuBarCode = skuBarCode;
    return request;
}

bool ScanTool::isSNExist(const GoodsLines& lines, const QString& code)
{
    // Looks at every line whatever its snenabled says, and passes over entries that have no number
    // yet.
    for (const auto& line : lines)
        for (const auto& sn : line.serialNoList)
            if (sn.snno && *sn.snno == code)
                return true;
    return false;
}

std::vector<QString> ScanTool::serialNumbersInUse(const GoodsLines& lines)
{
    std::vector<QString> out;
    for (const auto& line : lines)
        if (line.snenabled != 0)
            for (const auto& sn : line.serialNoList)
                out.push_back(sn.snno.value_or(QString()));
    return out;
}

QCoro::Task<std::optional<GoodsLines>> ScanTool::scan(BillType kind, QObject* context, ScanUi& ui, GoodsLines lines,
                                                      QString code, bool isCheckBatch, QString skuBarCode)
{
    // Full-width digits typed through an input method are the digits they are.
    code = core::toHalfWidth(code);
    if (StringUtil::isEmpty(code)) {
        if (ui.isShown())
            ui.toast(emptyCodeText);
        co_return std::nullopt;
    }
    // Tested after the half-width conversion, so a code typed as full-width digits still matches
    // the stored number, and before the look-up, so a repeated scan costs no request.
    if (kind != BillType::SaleBackBill && isSNExist(lines, code)) {
        if (ui.isShown())
            ui.toast(alreadyAddedText);
        co_return std::nullopt;
    }
    const core::Alive alive(context);
    auto found = co_await lookUp(kind, context, ui, code, skuBarCode);
    if (!alive || !found)
        co_return std::nullopt;
    co_return co_await handleScanResult(context, ui, std::move(*found), std::move(lines), kind, isCheckBatch);
}

QCoro::Task<std::optional<GoodsLines>> ScanTool::handleScanResult(QObject* context, ScanUi& ui, Found found,
                                                                  GoodsLines lines, BillType kind, bool handleBatch,
                                                                  bool snLimitGoodsCount)
{
    const core::Alive alive(context);
    GoodsDetailDto line;
    if (const auto* record = std::get_if<PtypeListModel>(&found)) {
        if (record->comboId && !record->comboId->isEmpty()) {
            // One record becomes several lines here. handleCombo writes batches and serial numbers
            // straight into this list, which stays in the coroutine's frame while it is awaited.
            GoodsLines expanded = transformComboToGoodsList(*record, kind);
            if (handleBatch)
                co_await handleCombo(context, ui, expanded, lines);
            co_return expanded;
        }
        line = record->changeModel(kindName(kind));
    } else {
        line = std::get<GoodsDetailDto>(std::move(found));
    }
    // Without batch handling the line also passes by the quantity and price defaults at the end.
    if (!handleBatch)
        co_return GoodsLines{std::move(line)};

    if (!ui.isShown())
        co_return std::nullopt;
    auto batched = co_await checkBatch(context, ui, std::move(line), kind);
    if (!alive || !batched)
        co_return std::nullopt;
    // The cashier closed the batch choice: the line as it is, and no serial
    // numbers asked for. Goods that must carry serial numbers then stay off
    // the bill, as they do when their serial numbers are left unset.
    if (needsBatchDialog(*batched)) {
        if (pricing::GoodsTool::lacksRequiredSerialNumbers(*batched)) {
            refuseWithoutSerialNumbers(ui);
            co_return std::nullopt;
        }
        co_return GoodsLines{std::move(*batched)};
    }

    if (!ui.isShown())
        co_return std::nullopt;
    // Read before the line is moved into checkSerialNumbers: when that gives nullopt there is no
    // line left to ask.
    const bool strictWithout = pricing::GoodsTool::lacksRequiredSerialNumbers(*batched);
    auto withSn = co_await checkSerialNumbers(ui, kind, serialNumbersInUse(lines), std::move(*batched),
                                              snLimitGoodsCount);
    if (!alive)
        co_return std::nullopt;
    // Left without a number, the serial-number picker gives nothing back for
    // goods that must carry one (or the line still without any): they stay
    // off the bill, and the cashier is told why.
    if (!withSn || pricing::GoodsTool::lacksRequiredSerialNumbers(*withSn)) {
        // A line refused for a number in use has already had its own toast, so this message is
        // kept for goods that came in without their numbers.
        if (strictWithout)
            refuseWithoutSerialNumbers(ui);
        co_return std::nullopt;
    }
    // A quantity of 0 or -2 becomes 1, while 2.5 stays 2.5.
    if (withSn->unitQty <= Decimal(0))
        withSn->unitQty = Decimal(1);
    if (!withSn->skuPrice)
        withSn->skuPrice = 0;
    co_return GoodsLines{std::move(*withSn)};
}

QCoro::Task<bool> ScanTool::getPtypeAutoBatch(GoodsLines& lines, QObject* context)
{
    // False here means no request was made, and the lines are untouched.
    if (!settings::SpTool::getSystemConfig().enabledPtypeBatchSort)
        co_return false;
    // These point into the caller's list, so it must neither be resized nor destroyed until the
    // task ends.
    std::vector<GoodsDetailDto*> needing;
    for (auto& line : lines)
        if (model::PtypeBatchParamQtyDetailDto::needsBatch(line))
            needing.push_back(&line);
    if (needing.empty())
        co_return false;
    // One key for each line that needs a batch: keys[i] belongs to needing[i], and the answers are
    // matched by key, not by position.
    const auto keys = model::PtypeBatchParamQtyDetailDto::rowKeys(QDateTime::currentMSecsSinceEpoch(),
                                                                  int(needing.size()));
    std::vector<model::PtypeBatchParamQtyDetailDto> items;
    std::map<QString, GoodsDetailDto*> byKey;
    for (size_t i = 0; i < needing.size(); ++i) {
        items.push_back(model::PtypeBatchParamQtyDetailDto::forLine(*needing[i], keys[i]));
        byKey[keys[i]] = needing[i];
    }
    const auto store = settings::SpTool::getStoreInfo();
    const QString ktypeId = store ? store->ktypeId.value_or(QString()) : QString();
    const auto reply = co_await model::BillModelOther::getPtypeBatch(context, ktypeId, std::move(items));
    // A failed request still answers true, since the result tells that the back end was asked and
    // not that batches were found. The lines keep what they had.
    if (!reply)
        co_return true;
    for (const auto& batch : reply.value()) {
        // The row key is looked for in comboRowId. An answer with an unknown key is skipped, a
        // line without an answer stays unchanged, and of two answers with one key the later wins.
        const auto it = byKey.find(batch.comboRowId.value_or(QString()));
        if (it == byKey.end())
            continue;
        GoodsDetailDto& line = *it->second;
        line.batchNo = batch.batchNo.value_or(QString());
        line.setBatchId(batch.batchId);
        line.batchPrice = batch.batchPrice.value_or(Decimal(0));
        line.costId = batch.costId;
        line.produceDate = batch.produceDate;
        line.expireDate = batch.expireDate;
    }
    co_return true;
}

bool ScanTool::isSameBatch(const GoodsDetailDto& a, const GoodsDetailDto& b)
{
    if (!a.batchenabled && !b.batchenabled)
        return true;
    // As soon as one side has a batch number, the numbers alone decide; dates and prices are not
    // looked at.
    if (!a.batchNo.isEmpty() || !b.batchNo.isEmpty())
        return StringUtil::equal(a.batchNo, b.batchNo);
    // An unset produce date equals an empty one.
    if (a.produceDate.value_or(QString()) != b.produceDate.value_or(QString()))
        return false;
    // The batch price counts once either line has costMode 1: modes 1 and 0 with prices 5 and 6
    // differ, while modes 0 and 0 match at any price.
    return (a.costMode != 1 && b.costMode != 1) || a.batchPrice == b.batchPrice;
}

QString ScanTool::nextComboRowKey() { return nextComboRowKey(QDateTime::currentMSecsSinceEpoch()); }

QString ScanTool::nextComboRowKey(qint64 nowMs)
{
    static qint64 last = 0;
    // After key 1000, another call at 1000 gives 1001, and one with the clock set back to 900
    // gives 1002, so keys keep rising even when the time does not.
    last = std::max(nowMs, last + 1);
    return QString::number(last);
}

GoodsLines ScanTool::transformComboToGoodsList(const PtypeListModel& combo, BillType kind)
{
    if (!combo.comboId || combo.comboId->isEmpty())
        return {};
    const Decimal count = combo.count.value_or(Decimal(1));
    const auto store = settings::SpTool::getStoreInfo();
    GoodsLines out;
    GoodsDetailDto header = combo.changeModel(kindName(kind));
    header.comboRowId = nextComboRowKey();
    // Must follow changeModel, so that the store's warehouse replaces whatever the record brought
    // along.
    setStoreWarehouse(header, store);
    header.pcategory = Decimal(2);
    out.push_back(header);
    // A count of zero or less gives the header alone, without detail lines.
    if (count <= Decimal(0))
        return out;
    auto helper = pricing::BillPriceComputeHelper::create();
    for (size_t i = 0; i < combo.comboDetails.size(); ++i) {
        const PtypeListModel& record = combo.comboDetails[i];
        GoodsDetailDto detail = record.changeModel(kindName(kind));
        // A rate that cannot be read as a number counts as 0. With rate 2 and count 3 the detail's
        // quantity is 6, and a record total of 10 becomes 30.
        const Decimal rate = core::lenient::decimalOf(detail.comboQtyRate).value_or(Decimal(0));
        detail.unitQty = rate * count;
        const Decimal total = record.total.value_or(Decimal(0)) * count;
        detail.costTotal = total;
        detail.currencyTotal = total;
        detail.currencyDisedTaxedTotal = total;
        detail.currencyDisedTotal = total;
        // Runs once the quantity and totals are in place, as it recalculates from them with the
        // quantity as the changed value. Without a helper the totals stay as set above.
        if (helper)
            helper->reCalculate(detail, model::PtypePopValueChangeType::Qty, detail.unitQty.toQString());
        detail.comboRowParId = header.comboRowId;
        // The index is appended as text, not added: header key 1000 and index 2 give 10002.
        // comboRowParId holds the plain header key and ties the detail to its combo.
        detail.comboRowId = header.comboRowId + QString::number(i);
        detail.comboId = combo.id;
        setStoreWarehouse(detail, store);
        out.push_back(std::move(detail));
    }
    return out;
}

QCoro::Task<void> ScanTool::handleCombo(QObject* context, ScanUi& ui, GoodsLines& expanded, GoodsLines lines)
{
    const core::Alive alive(context);
    co_await getPtypeAutoBatch(expanded, context);
    if (!alive)
        co_return;
    const auto headerIt = std::find_if(expanded.begin(), expanded.end(), [](const GoodsDetailDto& l) { return pricing::GoodsTool::isComboRow(l); });
    if (headerIt == expanded.end())
        co_return;
    // An index is kept because the batch dialog may write to the list: an iterator would go stale
    // if the list were reallocated, and the header is needed again afterwards.
    const auto headerIndex = size_t(headerIt - expanded.begin());
    const bool needsBatch = std::any_of(expanded.begin(), expanded.end(), needsBatchDialog);
    if (needsBatch && ui.isShown()) {
        co_await ui.bindComboBatches(expanded, expanded[headerIndex]);
        if (!alive)
            co_return;
    }
    // Worked out after the batch dialog, on the lines as it left them. A detail of quantity 6 with
    // 4 numbers still needs the dialog, and so does one with 7.
    const bool needsSn = std::any_of(expanded.begin(), expanded.end(), [](const GoodsDetailDto& l) {
        return !pricing::GoodsTool::isComboRow(l) && l.snenabled != 0
            && Decimal(qint64(l.serialNoList.size())) != l.unitQty;
    });
    if (needsSn && ui.isShown())
        co_await ui.bindComboSerialNumbers(expanded[headerIndex], expanded, serialNumbersInUse(lines));
}

} // namespace sale
