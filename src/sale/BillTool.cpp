/*
 * Fills in a sale bill before it is submitted and prices its goods lines. The functions are static
 * and keep no state of their own: they change the bill or line vector passed in by reference.
 * Lines go in first, since setGoodsBill stamps its code and kind on the lines present at that
 * moment and does nothing on a bill that already has a code. setGoodsBillDefaultValue follows it,
 * because both write postState, confirm and the salesman fields and the later call wins. Pricing
 * runs from loadPtypePrice, which waits for the price rows, into applyPtypePrices, which writes
 * them to the lines.
 */
#include "sale/BillTool.h"

#include "core/Alive.h"
#include "goods/PtypeModel.h"
#include "pricing/PriceCompute.h"
#include "pricing/lines/LineKinds.h"
#include "settings/LoginUserModel.h"
#include "settings/SpTool.h"

#include <QRandomGenerator>
#include <algorithm>
#include <QStringList>

namespace sale {

using model::GoodsBillDto;

namespace {

const core::Decimal kBillZero(0);

} // namespace

QString BillTool::getVchcode() { return getVchcode(QDateTime::currentMSecsSinceEpoch()); }

QString BillTool::getVchcode(qint64 nowMs)
{
    // An identifier, not a secret: an ordinary generator does.
    QString code = QString::number(nowMs);
    // A present-day time has 13 digits, so six random ones follow: 1700000000000 becomes, say,
    // 1700000000000482913. Two bills made in the same millisecond then share a code with a chance
    // of one in a million. Text that already has 19 characters is returned uncut.
    while (code.size() < 19)
        code.append(QChar(u'0' + QRandomGenerator::global()->bounded(10)));
    return code;
}

bool BillTool::setGoodsBill(GoodsBillDto& bill, model::BillType kind, QString* error)
{
    // A repeated submit of the same bill keeps its first code, and header values changed since
    // then are not reset.
    if (bill.vchcode && !bill.vchcode->isEmpty())
        return true;
    const auto store = settings::SpTool::getStoreInfo();
    const auto user = settings::SpTool::getLoginUser();
    // Checked before the first write, so a refused bill is not left half filled. It still has no
    // code, and a call after the next login can fill it.
    if (!store || !user.profileId || user.profileId->isEmpty()) {
        if (error)
            *error = missingStoreOrLogin;
        return false;
    }
    bill.vchcode = getVchcode();
    QString vchtype = model::wireText(kind);
    if (vchtype.isEmpty())
        vchtype = QStringLiteral("SaleBill");
    bill.vchtype = vchtype;
    for (auto* lines : {&bill.outDetail, &bill.inDetail})
        for (auto& line : *lines) {
            line.vchcode = bill.vchcode;
            line.vchtype = vchtype;
        }
    bill.ktypeId = store->ktypeId;
    bill.kfullname = store->ktypeName;
    bill.btypeId = store->btypeId;
    bill.bfullname = store->btypeName;
    bill.createEtypeId = user.employeeId;
    bill.createEfullname = user.etypeName;
    bill.createUserCode = user.userCode;
    bill.otypeId = store->otypeId;
    bill.ofullname = store->otypeFullname;
    // The logged-in user is recorded above as the creator; the salesman stays blank until
    // setGoodsBillDefaultValue sets it.
    bill.etypeId = QString();
    bill.efullname = QString();
    bill.businessType = QStringLiteral("SaleNormal");
    bill.profileId = user.profileId;
    bill.employeeId = user.employeeId;
    bill.pageIndex = 0;
    bill.pageSize = 0;
    bill.balanceType = 0;
    bill.dtypeId = QStringLiteral("0");
    bill.shopId = QStringLiteral("0");
    bill.currencyAtypeTotal = kBillZero;
    bill.summary = QString();
    bill.postState = QStringLiteral("UNCONFIRMED");
    bill.currencyId = QStringLiteral("0");
    bill.exchangeRate = core::Decimal(1);
    bill.currencyOrderFeeAllotTotal = kBillZero;
    bill.confirm = false;
    bill.orderCreate = false;
    bill.validaterOrder = 0;
    model::AuditEnableResponse audit;
    audit.auditEnable = false;
    audit.exsitChildBills = core::Json::object();
    audit.overState = QStringLiteral("UNOVER");
    bill.billAuditInfo.bill = audit;
    bill.balanceReverse = false;
    bill.customType = 0;
    bill.currencyAdvanceTotal = kBillZero;
    bill.printCount = 0;
    bill.billDeliverType = QStringLiteral("NO_DELIVER");
    bill.billMode = 2;
    bill.currencyFeeTotal = kBillZero;
    bill.currencyFreightCollectTotal = kBillZero;
    bill.currencyOrderWipeZeroTotal = kBillZero;
    bill.currencyOtherincomeTotal = kBillZero;
    bill.currencyPreferentialTotal = kBillZero;
    bill.orderOtherincomeTotal = kBillZero;
    bill.currencyBuyerFreightFee = 0;
    bill.currencyDepositTotal = 0;
    bill.needAmountFlag = false;
    bill.onlyPost = false;
    bill.postBillFlag = false;
    bill.submitWarehousing = false;
    bill.whetherPost = true;
    return true;
}

void BillTool::setGoodsBillDefaultValue(GoodsBillDto& bill, const std::optional<settings::StoreEtype>& etype)
{
    bill.freightAtypeName = QString();
    bill.freightBillNo = QString();
    bill.freightBtypeName = QString();
    bill.freightBtypeId = QStringLiteral("0");
    bill.freightaTypeTotal = QStringLiteral("0");
    bill.shareType = 0;
    bill.dfullname = QString();
    bill.billType = QStringLiteral("goodsBill");
    bill.postState = QStringLiteral("PROCESS_COMPLETED");
    bill.confirm = false;
    // Id and name are tested separately: a salesman with an id but no stored name keeps the id and
    // gets a blank name.
    bill.etypeId = etype && etype->etypeId ? *etype->etypeId : QStringLiteral("0");
    bill.efullname = etype && etype->etypeName ? *etype->etypeName : QString();
}

QString BillTool::buildMemo(const GoodsBillDto& bill, const std::optional<member::VipWithLevelAssertsRightsCardDTO>& vip)
{
    QStringList parts;
    if (!bill.tips.isEmpty())
        parts << bill.tips;
    if (vip && vip->vip) {
        if (bill.preferentialHelp.contains(QStringLiteral("giftCoupon")))
            parts << QStringLiteral("礼品券");
        const auto* points = bill.preferentialHelp.find(QStringLiteral("scoreDiscount"));
        // Both must be above zero: value is the number of points and total the money they pay for.
        // With value 100 and total 10 the memo says that 100 points covered 10 yuan.
        if (points && points->total > kBillZero && points->value > kBillZero)
            parts << QStringLiteral("会员:") + vip->vip->name.value_or(QString()) + QStringLiteral("(")
                    + vip->vip->phone.value_or(QString()) + QStringLiteral(")使用") + points->value.toQString()
                    + QStringLiteral("积分抵扣金额") + points->total.toQString() + QStringLiteral("元");
    }
    return parts.join(QLatin1Char(';'));
}

void BillTool::setGoodsBillDate(GoodsBillDto& bill) { setGoodsBillDate(bill, QDateTime::currentDateTime()); }

void BillTool::setGoodsBillDate(GoodsBillDto& bill, const QDateTime& now)
{
    // The offset is quoted text, not computed, so the conversion to UTC has to come first. 08:30
    // in a UTC+8 zone is written as 00:30:00.000+00:00; without toUTC it would be eight hours off.
    bill.date = now.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'+00:00'"));
}

void BillTool::setGoodsDetails(GoodsBillDto& bill, model::BillType kind, std::vector<model::GoodsDetailDto> lines)
{
    if (kind == model::BillType::SaleBill || kind == model::BillType::SaleChangeBill)
        bill.outDetail = std::move(lines);
    else
        bill.inDetail = std::move(lines);
}

void BillTool::deleteGoods(std::size_t index, std::vector<model::GoodsDetailDto>& lines)
{
    if (index >= lines.size())
        return;
    const model::GoodsDetailDto line = lines[index];
    std::vector<model::GoodsDetailDto> kept;
    kept.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == index)
            continue;
        // The parts are found by the head's row id, wherever they stand in the list. A line
        // without comboRow set goes alone.
        if (line.comboRow && lines[i].comboRowParId == line.comboRowId)
            continue;
        kept.push_back(std::move(lines[i]));
    }
    lines = std::move(kept);
}

void BillTool::showComboRowDetail(std::size_t index, std::vector<model::GoodsDetailDto>& lines)
{
    if (index >= lines.size())
        return;
    model::GoodsDetailDto& combo = lines[index];
    combo.visible = !combo.visible;
    // The parts take the head's new state rather than flipping their own, so one that was out of
    // step falls back in line.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (i != index && lines[i].comboRowParId == combo.comboRowId)
            lines[i].visible = combo.visible;
}

bool BillTool::checkPtypeDetailEnable(const model::GoodsDetailDto& line)
{
    if (pricing::BillTool::comboDetailRow(line) || line.promotionGift)
        return false;
    return !line.preferentialHelp.contains(QStringLiteral("giftCoupon"));
}

std::vector<model::GoodsDetailDto> BillTool::getComboDetailsFromGoodsList(const std::vector<model::GoodsDetailDto>& lines,
                                                                          const model::GoodsDetailDto& line)
{
    std::vector<model::GoodsDetailDto> out;
    if (!pricing::GoodsTool::isComboRow(line))
        return out;
    for (const model::GoodsDetailDto& l : lines)
        if (l.comboRowParId == line.comboRowId)
            out.push_back(l);
    return out;
}

QString BillTool::getPayTotal(const GoodsBillDto& bill)
{
    QString total = QStringLiteral("0");
    // The loop runs on after a match: with two such payments of 5 and 8 the result is 8, not 13.
    for (const model::PaymentDto& p : bill.payment)
        if (p.paywayType && *p.paywayType == 2)
            total = p.currencyAtypeTotal;
    return total;
}

bool BillTool::checkBillTotalIsTooLarge(const QString& amount, QString* message)
{
    const qsizetype point = amount.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? amount : amount.left(point);
    // True is the passing result. The length is compared, not the value: 999999999.99 has nine
    // characters before the point and passes, while 1000000000 has ten and is refused, and so is
    // -100000000.
    if (whole.size() < 10)
        return true;
    if (message)
        *message = billTotalTooLarge;
    return false;
}

QCoro::Task<void> BillTool::getPtypePrice(QObject* context, std::vector<model::GoodsDetailDto>& lines,
                                          bool calculateDiscount)
{
    co_await loadPtypePrice(context, lines, calculateDiscount);
}

QCoro::Task<backend::Result<bool>> BillTool::loadPtypePrice(QObject* context, std::vector<model::GoodsDetailDto>& lines,
                                                            bool calculateDiscount)
{
    const core::Alive alive(context);
    // The request works on a copy held by this coroutine, because the caller's vector may change
    // or vanish during the wait.
    const std::vector<model::GoodsDetailDto> asked = lines;
    auto rows = co_await goods::PtypeModel::getPtypePrice(context, asked);
    if (!rows)
        co_return rows.error();
    // The lines belong to the screen that asked: gone with it.
    if (!alive)
        co_return false;
    // The count is compared with the list as it is after the wait, not with the one asked about.
    // An empty list gives 0 == 0 and so true.
    co_return applyPtypePrices(lines, rows.value(), calculateDiscount) == lines.size();
}

std::size_t BillTool::applyPtypePrices(std::vector<model::GoodsDetailDto>& lines,
                                       const std::vector<model::PtypePriceDto>& rows, bool calculateDiscount)
{
    std::optional<pricing::BillPriceComputeHelper> compute;
    if (calculateDiscount)
        compute = pricing::BillPriceComputeHelper::create();
    // One flag per line rather than a counter: a line matched by two rows counts once, and the
    // later row's price stands.
    std::vector<bool> priced(lines.size(), false);
    for (const model::PtypePriceDto& row : rows) {
        // The SKU is ignored only for a row with SKU id "0" whose skuPrice is not 1; a missing
        // skuPrice counts as 0. So id "0" with skuPrice 0 fits any SKU of that goods and unit,
        // while id "0" with skuPrice 1 fits just the lines whose SKU id is "0".
        const bool compareSku = !(row.skuId.value_or(QString()) == QStringLiteral("0") && row.skuPrice.value_or(0) != 1);
        const core::Decimal store = row.otypePrice.value_or(core::Decimal(0));
        // A row with neither a store price nor a retail price prices
        // nothing: its lines stay as they were, never at 0.
        if (store <= core::Decimal(0) && !row.retailPrice)
            continue;
        // The check above guarantees a retail price here when the store price is not above 0,
        // which makes the dereference valid. Store 0 and retail 12 give 12.
        const core::Decimal price = store > core::Decimal(0) ? store : *row.retailPrice;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            model::GoodsDetailDto& line = lines[i];
            if (line.ptypeId != row.ptypeId.value_or(QString()) || line.unitId != row.unitId.value_or(QString()))
                continue;
            if (compareSku && line.skuId.value_or(QString()) != row.skuId.value_or(QString()))
                continue;
            priced[i] = true;
            line.currencyPrice = price;
            // Raised before the recomputation below, which then gets a line with a quantity above
            // 0.
            if (line.unitQty <= core::Decimal(0))
                line.unitQty = core::Decimal(1);
            // A row without a member price clears the old one, so a stale value does not outlive
            // the reload.
            line.saleOtypeVipPrice = row.vipPrice ? std::optional<QString>(row.vipPrice->toQString()) : std::nullopt;
            if (compute)
                compute->onValueChange(line, model::PtypePopValueChangeType::PRICE, price.toQString());
        }
    }
    return std::size_t(std::count(priced.begin(), priced.end(), true));
}

} // namespace sale
