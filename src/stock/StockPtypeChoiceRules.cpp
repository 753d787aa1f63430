/*
 * Builds the goods search request, turns a found goods record into a stocktaking line and words
 * that line's stock. The choice sends the request first, converts the records of the answer next
 * and asks for the stock text when it draws a line. The functions keep no state of their own.
 */
#include "stock/StockPtypeChoiceRules.h"

#include "model/item/PtypeListModel.h"
#include "settings/StoreInfo.h"

namespace stock {

model::BillPtypeRequest choiceSearchRequest(const settings::StoreInfo& store, const QString& filterValue)
{
    model::BillPtypeRequest r;
    r.btypeId = store.btypeId;
    r.otypeId = store.otypeId;
    r.ktypeId = store.ktypeId;
    r.filterValue = filterValue;
    r.searchBySn = true;
    r.fullBarCode = false;
    r.ptypeLimit = true;
    r.stockSelect = true;
    r.searchByPtype = false;
    return r;
}

StockCheckInfoEntity choiceLine(const model::PtypeListModel& goods)
{
    StockCheckInfoEntity line;
    line.ptypeId = goods.id;
    // The goods id goes into both `ptypeId` and `id`, because
    // `StockCheckBillQueryEntity::ofChosen` later builds its query from `id`.
    line.id = goods.id;
    line.fullname = goods.fullname;
    line.barcode = goods.fullbarcode;
    const auto& sku = goods.sku;
    line.propValues = sku ? sku->propvalueNames.value_or(QString()) : QString();
    line.unitName = goods.unit ? goods.unit->unitName.value_or(QString()) : QString();
    // The quantity is read as written: a fractional stock stays whole.
    line.stockQty = goods.qty ? core::Decimal::parse(*goods.qty) : std::nullopt;
    // An absent switch or number becomes false or 0, so the line cannot tell it from a zero that
    // was sent.
    line.batchenabled = goods.batchenabled.value_or(false);
    line.skuId = sku ? sku->id.value_or(QString()) : QString();
    line.costMode = goods.costMode.value_or(0);
    line.snenabled = goods.snenabled.value_or(0);
    line.protectDays = goods.protectDays.value_or(0);
    line.protectDaysUnit = goods.protectDaysUnit.value_or(0);
    line.propenabled = goods.propenabled.value_or(false);
    if (sku) {
        line.propvalueName1 = sku->propvalueName1.value_or(QString());
        line.propvalueName2 = sku->propvalueName2.value_or(QString());
        line.propvalueName3 = sku->propvalueName3.value_or(QString());
        line.propvalueName4 = sku->propvalueName4.value_or(QString());
        line.propvalueName5 = sku->propvalueName5.value_or(QString());
        line.propvalueName6 = sku->propvalueName6.value_or(QString());
    }
    return line;
}

QString choiceStockText(const std::optional<core::Decimal>& stock)
{
    // A missing stock and a stock of zero read the same; 2.5 goes through `toQString`.
    return !stock || stock->isZero() ? QStringLiteral("0") : stock->toQString();
}

} // namespace stock
