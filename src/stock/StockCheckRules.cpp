/*
 * Holds the small decisions of a stocktaking that need neither screen nor back end: where a send
 * goes, how its goods were found, and what the request bodies contain. The free functions keep no
 * state and work from their arguments; CountEdit is the exception and remembers the last count it
 * took.
 */
#include "stock/StockCheckRules.h"

#include "core/DateUtil.h"
#include "core/HalfWidth.h"

namespace stock {

bool scanSendable(const QString& text)
{
    return !text.trimmed().isEmpty();
}

bool CountEdit::take(const QString& text)
{
    // A taken count is drawn in its half-width form: the focus loss that
    // follows its Enter reports that form, the same count.
    const QString count = core::toHalfWidth(text);
    // If １２ is entered, Enter takes it as 12; the focus loss then reports 12 and is refused. After
    // edited() the same 12 would be taken again.
    if (handled_ && count == last_)
        return false;
    handled_ = true;
    last_ = count;
    return true;
}

ScanKeys scanKeys(bool isScanPtype, bool isSnno, const QString& scan)
{
    ScanKeys k;
    if (isScanPtype) {
        k.scanMode = QStringLiteral("barcode");
        k.scanPtypeFilter = scan;
    }
    // Tested second so that a serial number wins: with both flags set the mode ends as snno, not
    // barcode.
    if (isSnno) {
        k.scanMode = QStringLiteral("snno");
        k.scanPtypeFilter = scan;
    }
    return k;
}

SendKind sendKind(const QString& checkId, bool insert)
{
    // Without an id there is nothing to add to or update, so insert is not looked at.
    if (checkId.isEmpty())
        return SendKind::create;
    return insert ? SendKind::add : SendKind::update;
}

int checkTypeOf(CheckTableType mode)
{
    return mode == CheckTableType::select ? 1 : 0;
}

CheckTableType modeOf(long long checkType)
{
    return checkType == 1 ? CheckTableType::select : CheckTableType::all;
}

StockCreateEntity createBody(std::vector<StockCheckInfoEntity> rows, const CheckHead& head, const ScanKeys& keys)
{
    StockCreateEntity b;
    b.checkPtypes = std::move(rows);
    b.checkId = 0;
    b.checkBatchStock = true;
    b.scanMode = keys.scanMode;
    b.scanPtypeFilter = keys.scanPtypeFilter;
    b.checkMode = 0;
    b.checkKtypeId = head.ktypeId;
    b.summary = QStringLiteral("盘点开单");
    b.checkTime = head.startTime.toString(core::DateUtil::kDefaultPattern);
    b.number = head.number;
    b.reCheck = false;
    b.checkType = checkTypeOf(head.mode);
    b.checkEtypeId = head.checker;
    return b;
}

StockCreateEntity addBody(std::vector<StockCheckInfoEntity> rows, long long checkId, const ScanKeys& keys)
{
    StockCreateEntity b;
    b.checkPtypes = std::move(rows);
    b.checkId = checkId;
    b.checkBatchStock = true;
    b.scanMode = keys.scanMode;
    b.scanPtypeFilter = keys.scanPtypeFilter;
    b.checkMode = 0;
    return b;
}

bool scanHasSerial(const std::vector<StockCheckInfoEntity>& hits)
{
    // One hit with a serial marks the whole scan; an snno holding an empty text is not null and
    // counts too.
    for (const auto& hit : hits)
        if (!hit.snno.is_null())
            return true;
    return false;
}

} // namespace stock
