/*
 * Holds the transfer bill on display, decides whether this till may receive it, and posts the
 * receipt. Loading replaces the whole bill and signals the change; confirming posts, runs the
 * follow-up callbacks on success and then loads again. The callbacks are plain function members:
 * stock and printing get defaults in the constructor, the others stay empty until the owner sets
 * them.
 */
#include "transfer/TenderDetail.h"

#include "core/Alive.h"
#include "core/Decimal.h"
#include "devices/receipt/TransferSlip.h"
#include "goods/PtypeModel.h"
#include "model/calls/BillModel.h"
#include "model/calls/BillModelOther.h"
#include "transfer/StoredSettings.h"
#include "transfer/TenderReceipt.h"
#include "transfer/TransferColumns.h"

#include <QDateTime>
#include <QTimeZone>

namespace transfer {

using core::Decimal;

// Tries date-time forms first, then a bare date, which is returned without any zone shift. On a
// till at UTC+8, 16:30 UTC becomes 00:30 and so gives the next day's date.
QString parseDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QString iso = t;
    // Index 10 is the place right after yyyy-MM-dd, so only a space between date and time is
    // replaced; the size test keeps the index in range.
    if (iso.size() > 10 && iso[10] == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(iso, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(iso, Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    }
    return dt.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// A combo row with quantity 2, its two detail lines and a loose line of 3 give 5: the combo counts
// through its own row, and adding its details would count it twice.
QString countText(const std::vector<model::GoodsDetailDto>& lines)
{
    Decimal sum;
    for (const auto& l : lines) {
        const bool comboDetail = l.comboId == QStringLiteral("0") && !l.comboRow && l.comboRowParId != QStringLiteral("0");
        if (!comboDetail)
            sum += l.unitQty;
    }
    return QStringLiteral("总数量:") + sum.stripped().toQString();
}

TenderDetail::TenderDetail(QObject* parent) : QObject(parent)
{
    const auto rights = transferRights();
    // A right that is not stored counts as refused.
    receiveRight_ = rights.shopsaletenderManageconfirm.value_or(false);
    printRight_ = rights.shopsaletenderManageprint.value_or(false);
    autoPrintRight_ = rights.shopsaletenderManageautoPrint.value_or(false);
    ownKtypeId_ = storeWarehouse();
    raiseLocalStock = [](const std::vector<model::GoodsDetailDto>& in) {
        goods::PtypeModel::changePtypeStockQtyByGoodsBill(in, {});
    };
    printBill = [this](const model::GoodsBillDto& bill) {
        devices::TransferSlip::printTenderBill(this, bill).then([](auto) {});
    };
}

// The reference points into the loaded bill, so it must not be kept across a load.
const std::vector<model::GoodsDetailDto>& TenderDetail::shownLines() const
{
    return bill_.outDetail.empty() ? bill_.inDetail : bill_.outDetail;
}

// Without the first two tests, a till with no warehouse could match a bill that names none either.
bool TenderDetail::isReceive() const
{
    return ownKtypeId_ && !ownKtypeId_->isEmpty() && bill_.ktypeId2 == ownKtypeId_;
}

bool TenderDetail::enableReceive() const
{
    const QString state = bill_.postState.value_or(QString());
    return isReceive() && (state == QStringLiteral("PROCESS_COMPLETED") || state == QStringLiteral("STOCK_INOUT_PART"))
        && receiveRight_;
}

QCoro::Task<void> TenderDetail::load(std::optional<QString> vchcode)
{
    const core::Alive alive(this);
    const int mine = ++loads_;
    shownVchcode_ = vchcode;
    // The load number was already raised above, so an older request still under way cannot bring
    // its bill back after this clearing.
    if (!vchcode || vchcode->isEmpty()) {
        bill_ = model::GoodsBillDto();
        emit billChanged();
        co_return;
    }
    auto got = co_await model::BillModel::getGoodsBill(this, *vchcode, QStringLiteral("GoodsTrans"),
                                                       QStringLiteral("GoodsTrans"));
    if (!alive || mine != loads_)
        co_return;
    // A failed load shows an empty bill rather than leaving the previous one under the new
    // selection.
    bill_ = got.value_or(model::GoodsBillDto());
    emit billChanged();
}

QCoro::Task<void> TenderDetail::confirm(core::Json request)
{
    const core::Alive alive(this);
    // Another bill may be loaded during the wait; the copy makes sure the slip shows the bill that
    // was received.
    const model::GoodsBillDto shown = bill_;
    // Must come before the post: it takes the goods copies out of the request, which is then sent
    // without them.
    std::vector<model::GoodsDetailDto> copies = TenderReceipt::takeGoods(request);
    auto answer = co_await model::BillModelOther::goodsTransInStock(this, request);
    if (!alive)
        co_return;
    if (answer && answer.value()) {
        const model::BillSaveResultDto& result = *answer.value();
        if (result.resultType == model::BillSaveResultType::SUCCESS) {
            if (TenderManageConfig::stored().autoPrint && autoPrintRight_ && printBill)
                printBill(shown);
            if (result.intPostState.value_or(0) >= 600 && onChanged)
                onChanged();
            if (!copies.empty() && raiseLocalStock)
                raiseLocalStock(copies);
        } else if (toastError) {
            toastError(result.failureMessage());
        }
    }
    // Also runs when no answer came. It loads whichever bill is selected by now, which need not be
    // the one just received.
    co_await reload();
}

} // namespace transfer
