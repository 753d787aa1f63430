/*
 * Fills the parts of a goods bill that come from the exchanged item, the store and the signed-in
 * user. The functions share no state: one writes the head in place, one builds a fresh line, and
 * one overwrites the money fields and memo of a line that already exists. exchangeGoodsLine does
 * not touch the money fields, so a line carries its zero amounts only after markExchangeLine.
 */
#include "member/CreditsExchangeBill.h"

#include "core/StringUtil.h"
#include "settings/LoginUserModel.h"
#include "settings/StoreInfo.h"

namespace member {

using core::Decimal;
using core::StringUtil;

void fillExchangeBillHead(model::GoodsBillDto& bill, const QString& vipId, const settings::StoreInfo& store,
                          const settings::LoginUserModel& user)
{
    bill.createEtypeId = user.employeeId;
    bill.vipCardId = vipId;
    // The optional name is passed on as it is here, while efullname below falls back to an empty
    // string when the user has none.
    bill.createEfullname = user.user;
    bill.createUserCode = user.userCode.value_or(QString());
    bill.ktypeId = store.ktypeId;
    bill.kfullname = store.ktypeName;
    bill.btypeId = store.btypeId;
    bill.bfullname = store.btypeName;
    bill.otypeId = store.otypeId;
    bill.ofullname = store.otypeFullname;
    bill.etypeId = user.employeeId;
    bill.efullname = user.user.value_or(QString());
    bill.source = QStringLiteral("积分兑换");
    bill.freightAtypeName = QString();
    bill.freightBillNo = QString();
    bill.freightBtypeName = QString();
    bill.dfullname = QString();
    bill.freightBtypeId = QStringLiteral("0");
    bill.freightaTypeTotal = QStringLiteral("0");
    bill.currencyBillTotal = QStringLiteral("0");
    bill.shareType = 0;
    bill.billType = QStringLiteral("goodsBill");
    bill.postState = QStringLiteral("PROCESS_COMPLETED");
    bill.confirm = true;
}

model::GoodsDetailDto exchangeGoodsLine(const PromotionCreditsDTO& item, const settings::StoreInfo& store)
{
    model::GoodsDetailDto line;
    std::vector<model::PtypePropDto> props;
    // Slots are numbered from 1. Skipped slots leave no gap: with ids "11", "0" and "12" in the
    // first three and none after, prop holds two entries.
    for (int n = 1; n <= 6; ++n) {
        const auto& id = item.propvalueIdAt(n);
        if (StringUtil::isEmpty(id) || *id == QLatin1String("0"))
            continue;
        model::PtypePropDto prop;
        prop.propvalueId = id;
        prop.propvalueName = item.propValueNameAt(n);
        props.push_back(std::move(prop));
    }
    line.prop = std::move(props);
    line.kfullname = store.ktypeName;
    line.ktypeId = store.ktypeId;
    line.pFullName = item.creditsName.value_or(QString());
    line.ptypeId = item.ptypeId.value_or(QStringLiteral("0"));
    line.skuId = item.skuId.value_or(QStringLiteral("0"));
    line.unitId = item.unitId.value_or(QStringLiteral("0"));
    // " 12 " is trimmed and gives 12; a missing rate and one that cannot be parsed both give 1.
    line.unitRate = item.unitRate ? Decimal::parse(item.unitRate->trimmed()).value_or(Decimal(1)) : Decimal(1);
    line.unitName = item.unitName.value_or(QString());
    line.unitQty = Decimal(1);
    line.stockQty = Decimal(1);
    line.fullbarcode = item.fullbarcode.value_or(QString());
    line.batchenabled = item.batchenabled == 1;
    line.picUrl = item.picUrl;
    line.costMode = item.costMode.value_or(0);
    line.snenabled = item.snenabled.value_or(0);
    return line;
}

// Replaces any earlier memo but leaves quantities, unit and batch fields alone, so it can run
// after the line has been completed.
void markExchangeLine(model::GoodsDetailDto& line)
{
    line.currencyPrice = Decimal(0);
    line.currencyTaxTotal = Decimal(0);
    line.currencyTotal = Decimal(0);
    line.currencyDisedPrice = Decimal(0);
    line.currencyDisedTaxedPrice = Decimal(0);
    line.currencyDisedTaxedTotal = Decimal(0);
    line.currencyDisedTotal = Decimal(0);
    line.preferentialDiscount = Decimal(0);
    line.memo = QStringLiteral("促销：积分兑换");
}

} // namespace member
