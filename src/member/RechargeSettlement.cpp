/*
 * Settles a member's recharge: builds the request body, the gift goods bill and the receipt slip,
 * and carries out the steps that follow a successful recharge. paymentRequest() bundles
 * checkPassword(), post() and posted() as callbacks; commit() hands that request to
 * commitMemberPayment() and turns the answer into a yes or no. post() has to run before posted(),
 * because it leaves bill_ and lastLines_ for the stock and printing steps. Toasts, printing, the
 * clock and new bills come from RechargeServices, while stock, events and the password prompt go
 * through the shared rechargeHooks().
 */
#include "member/RechargeSettlement.h"

#include "core/Alive.h"
#include "core/NumberText.h"
#include "core/Seams.h"
#include "kit/dialogs/ZeltoToast.h"
#include "member/VipRechargeModel.h"
#include "model/calls/BillModel.h"
#include "settings/SpTool.h"

#include <QDateTime>

namespace member::recharge {

using core::Decimal;
using core::Json;

// One set of hooks for the whole program, created on first use. A hook may be unset, so callers
// test it before calling.
RechargeHooks& rechargeHooks()
{
    static RechargeHooks hooks;
    return hooks;
}
TILL_SEAM("member::recharge::rechargeHooks().fireEvent", rechargeHooks().fireEvent);
TILL_SEAM("member::recharge::rechargeHooks().takeStock", rechargeHooks().takeStock);
TILL_SEAM("member::recharge::rechargeHooks().setPassword", rechargeHooks().setPassword);

RechargeServices RechargeServices::fromTill(QWidget* page)
{
    // The toast can be asked for after the page was closed; the QPointer is null by then and the
    // text is dropped.
    QPointer<QWidget> at(page);
    RechargeServices s;
    s.newGoodsBill = [](QObject* context) {
        return model::BillModel::getGoodsBill(context, QString(), QStringLiteral("SaleBill"),
                                              QStringLiteral("SaleNormal"));
    };
    s.toast = [at](const QString& text) {
        if (at)
            kit::ZeltoToast::show(at, text);
    };
    s.printSlip = [](const devices::RechargeSlipTexts& texts) {
        // The slip needs no waiting for: the page goes on while it prints.
        auto printing = devices::RechargeSlip::printRecharge(nullptr, texts);
        Q_UNUSED(printing);
    };
    s.printOn = [] { return settings::SpTool::getPrint(); };
    s.now = [] { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
    return s;
}

RechargeSettlement::RechargeSettlement(RechargeArgs args, RechargeServices services, QObject* parent)
    : QObject(parent)
    , args_(std::move(args))
    , services_(std::move(services))
{
}

namespace {
QString money(const Decimal& d) { return QStringLiteral("￥") + d.toQString(); }
QString textOf(const std::optional<QString>& v) { return v.value_or(QString()); }

// The slip's fields with their keys in the record.
using SlipField = QString devices::RechargeSlipTexts::*;
// slipJson() and slipOf() both walk this table, so a key is written and read under the same name.
// A field added here becomes required when reading: records kept without it would no longer give a
// slip. Optional fields belong in the second table.
const std::pair<const char*, SlipField> kSlipFields[] = {
    {"memberName", &devices::RechargeSlipTexts::memberName},
    {"phone", &devices::RechargeSlipTexts::phone},
    {"rechargeAmount", &devices::RechargeSlipTexts::rechargeAmount},
    {"giftAmount", &devices::RechargeSlipTexts::giftAmount},
    {"balanceBefore", &devices::RechargeSlipTexts::balanceBefore},
    {"balanceAfter", &devices::RechargeSlipTexts::balanceAfter},
    {"paidAmount", &devices::RechargeSlipTexts::paidAmount},
    {"paymentWays", &devices::RechargeSlipTexts::paymentWays},
};

// Kept only when set: a record written before they were knows none.
const std::pair<const char*, SlipField> kLaterSlipFields[] = {
    {"cashierName", &devices::RechargeSlipTexts::cashierName},
    {"rechargeTime", &devices::RechargeSlipTexts::rechargeTime},
};
} // namespace

Json slipJson(const devices::RechargeSlipTexts& texts)
{
    Json j = Json::object();
    for (const auto& [key, field] : kSlipFields)
        j[key] = core::sstr(texts.*field);
    for (const auto& [key, field] : kLaterSlipFields)
        if (!(texts.*field).isEmpty())
            j[key] = core::sstr(texts.*field);
    return j;
}

// Gives no slip at all when the JSON is not an object or a key of the first table is missing or
// not a string, so a half-filled slip is not returned. The later fields may be missing and then
// keep their default.
std::optional<devices::RechargeSlipTexts> slipOf(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    devices::RechargeSlipTexts t;
    for (const auto& [key, field] : kSlipFields) {
        const Json* v = core::find(json, key);
        if (!v || !v->is_string())
            return std::nullopt;
        t.*field = core::qstr(v->get<std::string>());
    }
    for (const auto& [key, field] : kLaterSlipFields) {
        const Json* v = core::find(json, key);
        if (v && v->is_string())
            t.*field = core::qstr(v->get<std::string>());
    }
    return t;
}

// A member without loaded assets counts as having a balance of 0.
Decimal RechargeSettlement::balanceBefore() const
{
    return args_.vip.ssVipAsserts ? args_.vip.ssVipAsserts->totalDecimal() : Decimal(0);
}

// The gift counts towards the balance: a recharge of 100 with a gift of 20 on a balance of 50
// gives 170.
Decimal RechargeSettlement::balanceAfter() const
{
    return Decimal(args_.amount) + Decimal(args_.gift) + balanceBefore();
}

// For the same 100, 20 and 50 the rows show ￥100, ￥20, ￥120 and ￥170. paymentRequest() copies them
// in this order.
std::vector<RechargeSettlement::Row> RechargeSettlement::rows() const
{
    return {
        {QStringLiteral("充值金额"), money(Decimal(args_.amount))},
        {QStringLiteral("赠送金额"), money(Decimal(args_.gift))},
        {QStringLiteral("共计储值"), money(Decimal(args_.amount) + Decimal(args_.gift))},
        {QStringLiteral("充值后余额"), money(balanceAfter())},
    };
}

QString RechargeSettlement::summary(const QString& phone, const QString& storeName, long long amount)
{
    return QStringLiteral("顾客[") + phone + QStringLiteral("]的会员卡在[") + storeName + QStringLiteral("]充值")
         + QString::number(amount) + QStringLiteral("元");
}

// Counts UTF-16 units, as QString does; a shorter memo comes back whole, so cutting twice gives
// the same text as cutting once.
QString RechargeSettlement::cutMemo(const QString& memo) { return memo.left(kMemoLimit); }

// True only for a password that is present but empty. When the member or the password field is
// absent nothing is asked, as an absent value does not say that none is set.
bool RechargeSettlement::needsPassword(const std::optional<settings::StoreInfo>& store,
                                       const VipWithLevelAssertsRightsCardDTO& vip)
{
    return store && store->openStoreValuePassword && store->passwordType == 0 && vip.vip && vip.vip->password
        && vip.vip->password->isEmpty();
}

// Updates the local copy of the member, which is what needsPassword() looks at; a non-empty digest
// therefore ends the loop in checkPassword().
void RechargeSettlement::setPassword(const QString& digest)
{
    if (args_.vip.vip)
        args_.vip.vip->password = digest;
}

// Fills the head of the bill from the logged-in user and the store, then adds one gift line for
// each gift that has a rule. Without a store the fields of a default StoreInfo are used. The
// salesman set here is provisional: post() sets it again on each call, together with memo,
// summary, date and store manager.
void RechargeSettlement::fillGiftBill(model::GoodsBillDto& bill, const RechargeArgs& args,
                                      const std::optional<settings::StoreInfo>& store,
                                      const std::optional<settings::StoreEtype>& salesman)
{
    const auto user = settings::SpTool::getLoginUser();
    const settings::StoreInfo s = store.value_or(settings::StoreInfo{});
    bill.createEtypeId = user.employeeId;
    bill.vipCardId = args.vip.vip ? args.vip.vip->id : std::nullopt;
    bill.createEfullname = user.etypeName;
    bill.createUserCode = user.userCode;
    bill.ktypeId = s.ktypeId;
    bill.kfullname = s.ktypeName;
    bill.btypeId = s.btypeId;
    bill.bfullname = s.btypeName;
    bill.otypeId = s.otypeId;
    bill.ofullname = s.otypeFullname;
    bill.etypeId = salesman ? salesman->etypeId.value_or(QString()) : QString();
    bill.efullname = salesman ? salesman->etypeName.value_or(QString()) : QString();
    bill.freightAtypeName = QString();
    bill.freightBillNo = QString();
    bill.freightBtypeId = QStringLiteral("0");
    bill.freightBtypeName = QString();
    bill.freightaTypeTotal = QStringLiteral("0");
    bill.shareType = 0;
    bill.dfullname = QString();
    bill.billType = QStringLiteral("goodsBill");
    bill.postState = QStringLiteral("PROCESS_COMPLETED");
    bill.confirm = true;
    bill.currencyBillTotal = QStringLiteral("0");
    for (const Detail& d : args.giftGoods.value_or(std::vector<Detail>{})) {
        if (!d.rule)
            continue;
        const Rule& r = *d.rule;
        model::GoodsDetailDto line;
        line.gift = true;
        std::vector<model::PtypePropDto> props;
        // The six property slots are checked one by one, so gaps are allowed: ids "7", "0" and "9"
        // in the first three slots give two properties, 7 and 9. An absent, empty or "0" id means
        // the slot is unused.
        const std::pair<const std::optional<QString>*, const std::optional<QString>*> pairs[] = {
            {&r.propValueId1, &r.propValueName1}, {&r.propValueId2, &r.propValueName2},
            {&r.propValueId3, &r.propValueName3}, {&r.propValueId4, &r.propValueName4},
            {&r.propValueId5, &r.propValueName5}, {&r.propValueId6, &r.propValueName6}};
        for (const auto& [id, name] : pairs) {
            if (!*id || (*id)->isEmpty() || **id == QLatin1String("0"))
                continue;
            model::PtypePropDto p;
            p.propvalueId = *id;
            p.propvalueName = *name;
            props.push_back(std::move(p));
        }
        line.prop = std::move(props);
        line.kfullname = s.ktypeName;
        line.ktypeId = s.ktypeId;
        line.pFullName = textOf(r.ptypeName);
        line.ptypeId = textOf(r.ptypeId);
        line.skuId = textOf(r.skuId);
        line.unitId = textOf(r.unitId);
        // A rule without a quantity gives one unit, and one without a unit rate counts 1 to 1.
        line.unitQty = r.valueQty ? Decimal(*r.valueQty) : Decimal(1);
        line.unitName = textOf(r.unitName);
        line.unitRate = r.unitRate.value_or(Decimal(1));
        bill.outDetail.push_back(std::move(line));
    }
}

// With no gift goods it returns without asking for a bill, bill_ stays empty and body() sends
// goodsBill as null.
QCoro::Task<void> RechargeSettlement::prepareGiftBill(std::optional<settings::StoreEtype> salesman)
{
    if (!args_.giftGoods || args_.giftGoods->empty())
        co_return;
    const core::Alive alive(this);
    auto bill = co_await services_.newGoodsBill(this);
    // The settlement may have been destroyed during the wait, so no member may be used before this
    // check; the bill is then dropped.
    if (!alive)
        co_return;
    if (!bill || !bill->vchcode) {
        services_.toast(billFailed);
        co_return;
    }
    // Filled before it is stored, so bill_ does not hold a bill without its head and gift lines.
    fillGiftBill(*bill, args_, settings::SpTool::getStoreInfo(), salesman);
    bill_ = std::move(bill);
}

// Reads bill_ as it stands, so the bill must be complete before this is called. Store, user and
// register are taken from the settings at the time of the call.
Json RechargeSettlement::body(const std::vector<model::PaymentDto>& payments,
                              const std::optional<settings::StoreEtype>& salesman, const QString& memo) const
{
    const auto store = settings::SpTool::getStoreInfo().value_or(settings::StoreInfo{});
    const auto user = settings::SpTool::getLoginUser();
    const auto& vip = args_.vip.vip;
    Json list = Json::array();
    for (const model::PaymentDto& p : payments) {
        // Lines of zero or less are left out: payments of "100" and "0" send one entry.
        // slipTexts() applies the same test, so the slip names the same payment ways as the body.
        if (Decimal::parseOr0(p.currencyAtypeTotal) <= Decimal(0))
            continue;
        Json one = Json::object();
        one["atypeId"] = core::jsonOf(p.atypeId);
        one["paywayId"] = core::jsonOf(p.paywayId);
        // The amount goes out as the text it came in, so no rounding through a number can change
        // it.
        one["currencyAtypeTotal"] = core::sstr(p.currencyAtypeTotal);
        one["paywayType"] = p.paywayType ? Json(*p.paywayType) : Json(nullptr);
        one["paywayFullname"] = core::jsonOf(p.paywayFullname);
        one["outNo"] = core::jsonOf(p.outNo);
        list.push_back(std::move(one));
    }
    Json j = Json::object();
    // Absent member, store and gear ids are written as "", unlike the optional payment and card
    // fields, which become null.
    j["vipId"] = core::sstr(vip ? textOf(vip->id) : QString());
    j["vipLevelId"] = core::sstr(vip ? textOf(vip->vipLevelId) : QString());
    j["rechargeId"] = core::sstr(args_.gear ? textOf(args_.gear->rechargeId) : QString());
    j["rechargeMoney"] = args_.amount;
    j["payment"] = std::move(list);
    j["otypeId"] = core::sstr(textOf(store.otypeId));
    j["ktypeId"] = core::sstr(textOf(store.ktypeId));
    j["btypeId"] = core::sstr(textOf(store.btypeId));
    j["memo"] = core::sstr(cutMemo(memo));
    j["summary"] = core::sstr(summary(vip ? textOf(vip->phone) : QString(), textOf(store.fullname), args_.amount));
    j["giveMoney"] = args_.gift;
    const auto& points = args_.pointsDetail;
    const auto& card = args_.cardDetail;
    // Points and card values need their rule; without the gift or its rule the keys are still
    // written, as null.
    j["score"] = points && points->rule && points->rule->valueQty ? Json(*points->rule->valueQty) : Json(nullptr);
    j["cardId"] = card && card->rule ? core::jsonOf(card->rule->cardTemplateId) : Json(nullptr);
    j["cardQty"] = card && card->rule && card->rule->valueQty ? Json(*card->rule->valueQty) : Json(nullptr);
    j["goodsBill"] = bill_ ? bill_->toJson() : Json(nullptr);
    // No salesman is "0" in the body, whereas the bill's own field is cleared by post().
    const QString etypeId = salesman && salesman->etypeId ? *salesman->etypeId : QStringLiteral("0");
    j["etypeId"] = core::sstr(etypeId);
    j["createEtypeId"] = core::sstr(textOf(user.employeeId));
    j["cashierId"] = core::jsonOf(settings::SpTool::getCashierInfo().id);
    return j;
}

// Prepares what is sent for one attempt: the bill first, then the body that embeds it, then the
// slip kept as the receipt. The parameters are taken by value because the coroutine still needs
// them after its wait.
QCoro::Task<MemberPost> RechargeSettlement::post(std::vector<model::PaymentDto> lines,
                                                 std::optional<settings::StoreEtype> salesman, QString memo)
{
    const core::Alive alive(this);
    // A bill obtained earlier is used again, so a further attempt does not ask for a second one.
    if (!bill_) {
        co_await prepareGiftBill(salesman);
        if (!alive)
            co_return MemberPost{};
    }
    const QString cut = cutMemo(memo);
    const auto& vip = args_.vip.vip;
    if (bill_) {
        // The salesman, memo and time may differ from an earlier attempt that used this same bill,
        // so they are written afresh each time.
        bill_->etypeId = salesman ? salesman->etypeId : std::nullopt;
        bill_->efullname = salesman ? salesman->etypeName : std::nullopt;
        const auto store = settings::SpTool::getStoreInfo();
        bill_->memo = cut;
        bill_->summary = summary(vip ? textOf(vip->phone) : QString(),
                                 store ? textOf(store->fullname) : QString(), args_.amount);
        bill_->date = services_.now();
        bill_->storeManagerId = store ? textOf(store->ownerId) : QString();
    }
    MemberPost p;
    p.kind = MemberPostKind::Recharge;
    p.vipId = vip ? textOf(vip->id) : QString();
    p.phone = vip ? textOf(vip->phone) : QString();
    // Comes after the bill's updates, since body() copies bill_ into the JSON at this point.
    p.body = body(lines, salesman, cut);
    // Kept with the payment's record: a slip printed when it is found
    // recorded later names this recharge's time and its cashier.
    devices::RechargeSlipTexts slip = slipTexts(lines);
    slip.cashierName = settings::SpTool::getLoginUser().etypeName.value_or(QString());
    slip.rechargeTime = services_.now();
    p.receipt = slipJson(slip);
    // Moved last, because body() and slipTexts() above still read the lines; posted() prints from
    // this copy.
    lastLines_ = std::move(lines);
    co_return p;
}

// cashierName and rechargeTime are not filled here; post() adds them to the copy it keeps as the
// receipt.
devices::RechargeSlipTexts RechargeSettlement::slipTexts(const std::vector<model::PaymentDto>& lines) const
{
    const auto& vip = args_.vip.vip;
    devices::RechargeSlipTexts t;
    t.memberName = vip ? textOf(vip->name) : QString();
    t.phone = vip ? textOf(vip->phone) : QString();
    t.rechargeAmount = QString::number(args_.amount);
    t.giftAmount = QString::number(args_.gift);
    // Without assets this text is empty, while balanceAfter() counts the old balance as 0 and
    // still gives a sum.
    t.balanceBefore =
        args_.vip.ssVipAsserts ? core::NumberText::qOfDouble(args_.vip.ssVipAsserts->totalMoney()) : QString();
    t.balanceAfter = balanceAfter().toQString();
    // The paid amount is the recharge amount, not a sum over the payment lines.
    t.paidAmount = QString::number(args_.amount);
    QStringList ways;
    for (const model::PaymentDto& p : lines)
        if (Decimal::parseOr0(p.currencyAtypeTotal) > Decimal(0))
            ways << textOf(p.paywayFullname);
    // Ways with an amount above zero keep the order of the lines: A with 60, B with 0 and C with
    // 40 give "A、C".
    t.paymentWays = ways.join(QStringLiteral("、"));
    return t;
}

// An answer marked earlier has no effects here: no toast, no stock change, no event and no slip.
QCoro::Task<void> RechargeSettlement::posted(MemberPostAnswer answer)
{
    if (answer.earlier)
        co_return;
    services_.toast(QStringLiteral("充值成功") + answer.dataText.value_or(QString()));
    // The hook is called even without a gift bill, then with an empty list, so it must accept one.
    if (const auto& take = rechargeHooks().takeStock)
        take(bill_ ? bill_->outDetail : std::vector<model::GoodsDetailDto>{});
    if (const auto& fire = rechargeHooks().fireEvent)
        fire(QStringLiteral("updateVip"));
    if (services_.printOn())
        services_.printSlip(slipTexts(lastLines_));
    co_return;
}

// Returns true only when the answer counts as recorded; false also covers a settlement destroyed
// while waiting.
QCoro::Task<bool> RechargeSettlement::commit(std::vector<model::PaymentDto> lines,
                                             std::optional<settings::StoreEtype> salesman, QString memo)
{
    const core::Alive alive(this);
    // A local of the coroutine, so the request and its callbacks stay alive until the wait below
    // is over.
    const MemberPaymentRequest request = paymentRequest();
    // once_ is a member, so repeated commits of this settlement pass the same object.
    const MemberPostAnswer answer =
        co_await commitMemberPayment(this, request, once_, std::move(lines), std::move(salesman), std::move(memo));
    if (!alive)
        co_return false;
    // Shows the message only if the answer is not already marked as reported, so the cashier does
    // not see it twice.
    if (!answer.recorded() && !answer.reported && !answer.message.isEmpty())
        services_.toast(answer.message);
    co_return answer.recorded();
}

// Asks for a password until needsPassword() is satisfied; an empty digest therefore brings the
// question up again. Cancelling, or the settlement being destroyed meanwhile, gives false.
QCoro::Task<bool> RechargeSettlement::checkPassword(QWidget* page)
{
    const core::Alive alive(this);
    while (needsPassword(settings::SpTool::getStoreInfo(), args_.vip)) {
        const auto& ask = rechargeHooks().setPassword;
        if (!ask)
            co_return false; // no way to set one: the recharge cannot go on
        // vip.vip is known to be set here, because needsPassword() returned true.
        const QString vipId = textOf(args_.vip.vip->id);
        const auto digest = co_await ask(page, vipId);
        if (!alive || !digest)
            co_return false;
        setPassword(*digest);
    }
    co_return true;
}

MemberPaymentRequest RechargeSettlement::paymentRequest()
{
    MemberPaymentRequest r;
    const auto& vip = args_.vip.vip;
    r.name = vip ? textOf(vip->name) : QString();
    r.phone = vip ? textOf(vip->phone) : QString();
    r.levelName = args_.vip.level ? textOf(args_.vip.level->levelName) : QString();
    // Only the recharge amount is due; the gift appears in the rows but is not paid for.
    r.due = Decimal(args_.amount);
    for (const Row& row : rows())
        r.rows.emplace_back(row.label, row.value);
    r.recharge = true;
    r.memo = args_.memo;
    // The callbacks can outlive the settlement, so they hold a QPointer instead of this. Once it
    // is gone, beforeSubmit refuses, post gives an empty MemberPost and posted does nothing.
    QPointer<RechargeSettlement> self(this);
    r.beforeSubmit = [self](QWidget* page) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->checkPassword(page);
    };
    r.post = [self](std::vector<model::PaymentDto> lines, std::optional<settings::StoreEtype> salesman,
                    QString memo) -> QCoro::Task<MemberPost> {
        if (!self)
            co_return MemberPost{};
        co_return co_await self->post(std::move(lines), std::move(salesman), std::move(memo));
    };
    r.posted = [self](MemberPostAnswer answer) -> QCoro::Task<void> {
        if (self)
            co_await self->posted(std::move(answer));
    };
    // Built from the kind, member id and phone but not the amount, so two recharges of the same
    // member get their code from the same values.
    r.flightCode = MemberPost::flightCode(MemberPostKind::Recharge, vip ? textOf(vip->id) : QString(), r.phone);
    return r;
}

} // namespace member::recharge
