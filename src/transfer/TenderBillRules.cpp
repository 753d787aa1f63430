/*
 * Checks, limits and assembles the bills of the two modes with plain functions that keep no state
 * and touch no widget. checkBill() returns the first reason to refuse, setLineQty() applies the
 * limits to a line, and the two build functions fill a bill passed in by value and return it.
 * setLineQty() and buildOrderBill() also change the caller's lines. The warehouses run in opposite
 * directions: a transfer has the own store in ktypeId and the chosen one in ktypeId2, a
 * requisition the reverse.
 */
#include "transfer/TenderBillRules.h"

#include <algorithm>

namespace transfer {

using core::Decimal;

QString toString(TenderBillType t)
{
    return t == TenderBillType::StockBillApply ? QStringLiteral("TenderBillType.StockBillApply")
                                               : QStringLiteral("TenderBillType.TenderBillApply");
}

QString titleOf(TenderBillType t)
{
    return t == TenderBillType::StockBillApply ? QStringLiteral("库存调拨") : QStringLiteral("要货申请");
}

// A permission without a value counts as not granted. The rights that checkBill() tests and those
// that show the buttons come from different permissions, so a visible button does not mean the
// bill will pass.
TenderBillRights TenderBillRights::from(const settings::PermissionDto& p)
{
    TenderBillRights r;
    r.orderCreate = p.recordsheetGoodsTransOrderBillcreate.value_or(false);
    r.transCreate = p.recordsheetTransGoodsBillcreate.value_or(false);
    r.transSave = p.recordsheetTransGoodsBillsaveBill.value_or(false);
    r.saveButton = p.shopsaletransferOrdercreate.value_or(false);
    r.submitButton = p.shopsaletransferOrderconfirm.value_or(false);
    return r;
}

// Counts the characters on both sides of the point and allows at most 11. "12345678.901" has 8 + 3
// = 11 and passes; "123456789.012" has 12 and does not. A minus sign counts as well.
bool checkSysMax(const QString& quantityText)
{
    qsizetype length = 0;
    for (const QString& piece : quantityText.split(QLatin1Char('.')))
        length += piece.size();
    return length < 12;
}

QString quantityText(const Decimal& qty) { return qty.toQString(); }

// An empty result means the bill may go on. Rights are tested first, then the lines, then the
// store, so the user sees one reason at a time.
QString checkBill(TenderBillType mode, const TenderBillRights& rights, const Lines& lines,
                  const std::optional<model::OtypeWithKtypeDTO>& chosenStore, bool headOffice)
{
    // A store without a warehouse id counts as not chosen, because the bill is addressed by
    // warehouse.
    const bool storeChosen = chosenStore && chosenStore->ktypeId && !chosenStore->ktypeId->isEmpty();
    if (mode == TenderBillType::TenderBillApply) {
        if (!rights.orderCreate)
            return QStringLiteral("没有创建要货订单的权限！");
        if (lines.empty())
            return QStringLiteral("请先添加要货商品");
        // A requisition to head office needs no store. A transfer ignores headOffice and needs one
        // in every case.
        if (!headOffice && !storeChosen)
            return kNoStoreChosen;
        return {};
    }
    if (!rights.transCreate)
        return QStringLiteral("没有库存调拨的权限！");
    if (!rights.transSave)
        return QStringLiteral("没有库存保存过账的权限！");
    if (lines.empty())
        return QStringLiteral("请先添加调拨商品");
    if (!storeChosen)
        return QStringLiteral("请先选择入库门店");
    return {};
}

Decimal totalQty(const Lines& lines)
{
    Decimal sum;
    for (const auto& l : lines)
        sum += l.unitQty;
    return sum;
}

// Returns the quantity the line ends up with, or zero when the line was removed or the index is
// out of range. With a max of 100, a request for 150 gives 100; if the line carries 3 serial
// numbers, it gives 3.
Decimal setLineQty(Lines& lines, std::size_t index, const Decimal& qty, const Decimal& max)
{
    if (index >= lines.size())
        return Decimal();
    Decimal q = qty < Decimal() ? Decimal() : qty;
    // A max of zero or less means no upper limit.
    if (max > Decimal() && q > max)
        q = max;
    auto& line = lines[index];
    // The serial numbers cap the quantity only once some are recorded. Lowering a line from 3 to 2
    // drops the last number, so the list never stays longer than the quantity.
    if (line.snenabled != 0 && !line.serialNoList.empty()) {
        const Decimal count(static_cast<long long>(line.serialNoList.size()));
        if (q > count)
            q = count;
        const auto keep = static_cast<std::size_t>(std::max(0LL, q.toLongLong()));
        if (keep < line.serialNoList.size())
            line.serialNoList.resize(keep);
    }
    // Erasing ends the life of the reference `line` and moves later lines down by one, so the
    // function returns at once and callers must not reuse old indexes.
    if (q <= Decimal()) {
        lines.erase(lines.begin() + std::ptrdiff_t(index));
        return Decimal();
    }
    line.unitQty = q;
    return q;
}

model::BillLoadRequest orderTemplateRequest()
{
    model::BillLoadRequest r;
    r.vchtype = QStringLiteral("TransferOrder");
    r.sourceVchtype = QStringLiteral("TransferOrder");
    r.targetVchtype = QStringLiteral("TransferOrder");
    r.businessType = QStringLiteral("GoodsTrans");
    r.source = QStringLiteral("POS");
    return r;
}

namespace {

// Copies through the JSON form, so a field reaches the copy only if toJson() writes it and
// fromMap() reads it. The session's line stays unchanged, and the quantity is also recorded as the
// requested one.
model::GoodsDetailDto copyLine(const model::GoodsDetailDto& line, const std::optional<QString>& ktypeId,
                               const std::optional<QString>& kfullname)
{
    model::GoodsDetailDto c = model::GoodsDetailDto::fromMap(line.toJson());
    c.vchcode = QStringLiteral("0");
    c.vchtype = std::nullopt;
    c.comboShareScale = Decimal();
    c.ktypeId = ktypeId;
    c.kfullname = kfullname;
    c.memo = QString();
    c.requestUnitQty = line.unitQty;
    return c;
}

} // namespace

// Fields not set here keep the values of the bill passed in. Every line is written twice, going
// out of the own warehouse and into the chosen one: 2 lines give 2 out and 2 in.
model::GoodsBillDto buildTransferBill(model::GoodsBillDto bill, const Lines& lines, const Sender& sender,
                                      const model::OtypeWithKtypeDTO& chosen)
{
    bill.vchtype = QStringLiteral("GoodsTrans");
    bill.createType = QStringLiteral("INPUT");
    bill.customType = 1;
    bill.postState = QStringLiteral("PROCESS_COMPLETED");
    bill.billType = QStringLiteral("goodsBill");
    bill.ktypeId = sender.store.ktypeId;
    bill.kfullname = sender.store.ktypeName;
    bill.ktypeId2 = chosen.ktypeId;
    bill.kfullname2 = chosen.kfullname;
    bill.etypeId = sender.salesman ? sender.salesman->etypeId : std::nullopt;
    bill.efullname = sender.salesman ? sender.salesman->etypeName : std::nullopt;
    bill.createEtypeId = sender.user.employeeId;
    bill.createEfullname = sender.user.user;
    bill.createUserCode = sender.user.userCode;
    bill.otypeId = sender.store.otypeId;
    // Emptied first, so that lines already in the bill passed in do not mix with the collected
    // ones.
    bill.outDetail.clear();
    bill.inDetail.clear();
    for (const auto& l : lines)
        bill.outDetail.push_back(copyLine(l, sender.store.ktypeId, sender.store.ktypeName));
    for (const auto& l : lines)
        bill.inDetail.push_back(copyLine(l, chosen.ktypeId, chosen.kfullname));
    return bill;
}

model::OrderBillDTO buildOrderBill(model::OrderBillDTO bill, Lines& lines, const Sender& sender,
                                   const std::optional<model::OtypeWithKtypeDTO>& chosen, bool confirm)
{
    std::vector<model::GoodsDetailDto> detail;
    // The caller's lines are changed before they are copied, so they keep these values after the
    // call, unlike in buildTransferBill().
    for (auto& l : lines) {
        l.vchcode = QStringLiteral("0");
        l.vchtype = QStringLiteral("TransferOrder");
        l.comboShareScale = Decimal();
        l.memo = QString();
        detail.push_back(model::GoodsDetailDto::fromMap(l.toJson()));
    }
    // With no store passed, the supplying warehouse stays unset.
    bill.ktypeId = chosen ? chosen->ktypeId : std::nullopt;
    bill.kfullname = chosen ? chosen->kfullname : std::nullopt;
    bill.ktypeId2 = sender.store.ktypeId;
    bill.kfullname2 = sender.store.ktypeName;
    bill.detail = std::move(detail);
    bill.etypeId = sender.salesman ? sender.salesman->etypeId : std::nullopt;
    bill.efullname = sender.salesman ? sender.salesman->etypeName : std::nullopt;
    bill.employeeId = bill.etypeId;
    bill.otypeId = sender.store.otypeId;
    bill.customType = 0;
    bill.billType = QStringLiteral("goodsBill");
    // Saving and submitting build the same bill apart from this state.
    bill.postState = confirm ? QStringLiteral("PROCESS_COMPLETED") : QStringLiteral("UNCONFIRMED");
    return bill;
}

QString requisitionDoneText(bool confirm)
{
    return QStringLiteral("已") + (confirm ? QStringLiteral("提交") : QStringLiteral("保存")) + QStringLiteral("要货申请");
}

// The list is taken by value, so the caller's own stays whole. If the own warehouse is unknown,
// only stores that also have no warehouse id are removed.
std::vector<model::OtypeWithKtypeDTO> otherStores(std::vector<model::OtypeWithKtypeDTO> all,
                                                  const std::optional<QString>& ownKtypeId)
{
    std::erase_if(all, [&](const model::OtypeWithKtypeDTO& s) { return s.ktypeId == ownKtypeId; });
    return all;
}

// With the setting off there is no salesman, and the build functions then leave the bill's
// salesman fields unset.
std::optional<settings::StoreEtype> defaultSalesman(bool enabledDefaultEtype, const settings::LoginUserModel& user)
{
    if (!enabledDefaultEtype)
        return std::nullopt;
    settings::StoreEtype e;
    e.etypeName = user.user;
    e.etypeId = user.employeeId;
    return e;
}

} // namespace transfer
