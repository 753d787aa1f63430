/*
 * Works out a shift's figures from its bill rows and shapes them for the requests, the pies, the
 * printed slip and the handover record. ShiftWindow and ShiftOwner supply the period and the ids
 * that ShiftBodies puts into the request bodies. ShiftRules::recompute then overwrites the counts
 * and way totals in the statistics and returns the paid lines, which feed salesPie(). The other
 * pies, slipData() and handoverRecord() read the updated statistics, so recompute has to run
 * before them. Drawer amounts are not recomputed and stay as the back end gave them.
 */
#include "checkout/ShiftRules.h"

#include "core/DateUtil.h"
#include "core/Json.h"
#include "pricing/DecimalDisplayHelper.h"
#include "settings/SpTool.h"

#include <QRandomGenerator>
#include <set>

namespace checkout {

using core::Decimal;
using core::Json;

namespace {

constexpr long long kSale = 2000;
constexpr long long kReturn = 2100;
constexpr long long kExchange = 2200;

// An absent id and an empty one both mean no account, but "0" counts as one; recompute relies on
// that for returns.
bool hasAccount(const std::optional<QString>& atypeId) { return atypeId && !atypeId->isEmpty(); }

// A text printed again as a decimal, "0" when it is no number.
QString reprinted(const QString& text)
{
    const auto d = Decimal::parse(text);
    return d ? d->toQString() : QStringLiteral("0");
}

// Rounds by formatting at the places set for totals and parsing the text back, so the number held
// equals the number shown.
Decimal shiftTotalFixed(const Decimal& v)
{
    return Decimal::parseOr0(pricing::DecimalDisplayHelper::getTotalFixed(v));
}

// A body over the shift's window in the store, under the call's own keys.
Json shiftWindowBody(const char* startKey, const char* endKey, const ShiftWindow& w, const ShiftOwner& o)
{
    Json b = Json::object();
    b[startKey] = core::sstr(w.startTime);
    b[endKey] = core::sstr(w.endTime);
    b["otypeId"] = core::sstr(o.otypeId);
    return b;
}

} // namespace

ShiftWindow ShiftWindow::of(const QDateTime& shiftStart, const QDateTime& now)
{
    // Both times are made local before formatting. A handover at 23:30 ends its window at 00:30 of
    // the next day, so the end date can differ from today's.
    return {core::DateUtil::formatDate(shiftStart.toLocalTime()),
            core::DateUtil::formatDate(now.toLocalTime().addSecs(3600))};
}

// An absent store, register or employee id becomes an empty text, so the request bodies still
// carry the key.
ShiftOwner ShiftOwner::current()
{
    ShiftOwner o;
    if (const auto store = settings::SpTool::getStoreInfo())
        o.otypeId = store->otypeId.value_or(QString());
    o.cashierId = settings::SpTool::getCashierInfo().id.value_or(QString());
    o.employeeId = settings::SpTool::getLoginUser().employeeId.value_or(QString());
    return o;
}

// The statistics are asked for by cash register, whereas billList() and saleRecord() ask by the
// employee who created the bills.
Json ShiftBodies::statistics(const ShiftWindow& w, const ShiftOwner& o)
{
    Json b = shiftWindowBody("startTime", "endTime", w, o);
    b["cashierId"] = core::sstr(o.cashierId);
    return b;
}

Json ShiftBodies::billList(const ShiftWindow& w, const ShiftOwner& o)
{
    Json b = shiftWindowBody("postBeginTime", "postEndTime", w, o);
    b["createEtypeId"] = core::sstr(o.employeeId);
    b["vchtypes"] = Json::array({kReturn, kSale, kExchange});
    return b;
}

Json ShiftBodies::saleRecord(const ShiftWindow& w, const ShiftOwner& o)
{
    Json b = shiftWindowBody("startTime", "endTime", w, o);
    b["createEtypeId"] = core::sstr(o.employeeId);
    return b;
}

// Goes over the rows twice: first to sum payments, where every row matters, then to count bills,
// where a bill paid in two ways must count once. The sums gather in locals and are written to the
// statistics at the end, replacing the earlier counts, so running it again on the same rows gives
// the same result.
ShiftAccounts ShiftRules::recompute(ShiftChangesDto& s, const std::vector<ShiftChangesNewDto>& rows)
{
    Decimal cash, bank, scan, stored, other, saleOut, refund, unpaid;
    ShiftAccounts out;
    s.otherAccountList.clear();

    for (const ShiftChangesNewDto& row : rows) {
        const QString t = row.total.value_or(QString());
        AccountBalanceItem line{row.billNumber, row.payFullName, row.total, row.atypeId};
        const long long kind = row.vchtype.value_or(0);
        // An absent pay state becomes -1, neither unpaid nor paid. Such a sale is still added to
        // its way, but gives no paid line and does not enter saleOut.
        const long long state = row.payState.value_or(-1);
        const long long way = row.paywayType.value_or(-1);
        // Unknown and absent ways fall to the last sum. The pointer also serves as a mark:
        // addToWay compares it with &other to decide whether the line belongs in the other-account
        // list.
        Decimal* waySum = way == 0 ? &cash : way == 1 ? &bank : way == 2 ? &scan : way == 3 ? &stored : &other;
        const auto addToWay = [&](const Decimal& a) {
            *waySum += a;
            if (waySum == &other)
                s.otherAccountList.push_back(line);
        };
        // A sale's or an exchange's payment: an unpaid one counts apart, the
        // rest go to their way; true for a paid one (listed as paid).
        const auto bookPayment = [&](const Decimal& a) {
            // Unpaid money stays out of the way totals, and so out of saleAmount().
            if (state == 0) {
                unpaid += a;
                return false;
            }
            addToWay(a);
            if (state != 1)
                return false;
            out.paidLines.push_back(line);
            return true;
        };

        if (kind == kSale) {
            const Decimal a = Decimal::parseOr0(t);
            if (bookPayment(a))
                saleOut += a;
        } else if (kind == kExchange) {
            Decimal a = Decimal::parseOr0(t);
            const auto billTotal = Decimal::parse(row.billTotal.value_or(QString()));
            if (billTotal && billTotal->isNegative()) {
                // A refunding exchange: the payment goes back. A payment
                // that is already negative gives no number (counts 0) and
                // its line shows "0", never "--".
                const QString negated = QStringLiteral("-") + t;
                a = Decimal::parseOr0(negated);
                line.total = reprinted(negated);
            }
            // The line's total must be final before this call, because bookPayment copies the line
            // into the lists.
            if (bookPayment(a)) {
                // The sign of the row's own text picks the sum, not the sign of a. On a bill of
                // 80, a payment of "-30" gives a = -30 and raises the refund by 30.
                if (Decimal::parseOr0(t) > Decimal())
                    saleOut += a;
                else
                    refund -= a;
            }
        } else {
            // An unpaid return has moved no money, so it is left out of the unpaid sum as well.
            if (state == 0)
                continue;
            const Decimal a = Decimal::parseOr0(t);
            // The text is negated for display while a keeps its sign for the sums. A return of
            // "30" lists "-30", takes 30 from its way and adds 30 to the refund. The line is
            // finished before addToWay, which may copy it.
            line.total = reprinted(QStringLiteral("-") + (row.total ? t : QStringLiteral("0")));
            // Gives a return without an id the account "0", so that it passes hasAccount and
            // reaches linesWithAccount. An id that is present but empty is left as it is and does
            // not pass.
            if (!line.atypeId)
                line.atypeId = QStringLiteral("0");
            addToWay(-a); // the money went back
            out.paidLines.push_back(line);
            refund += a;
        }
    }

    // Each bill counts once, by its first row.
    Decimal shopCount, shopUnpaid, returnCount, exchangeCount, exchangeUnpaid;
    const Decimal one = Decimal::parseOr0("1");
    std::set<QString> seen;
    for (const ShiftChangesNewDto& row : rows) {
        // Rows without a bill number share one key and count together as a single bill. The
        // leading control character keeps that key apart from a bill really numbered "null".
        if (!seen.insert(row.billNumber.value_or(QStringLiteral("\x01null"))).second)
            continue;
        const long long kind = row.vchtype.value_or(0);
        const long long state = row.payState.value_or(-1);
        // The first row decides for the whole bill: a sale whose first row names no account is not
        // counted, even if a later row names one.
        if (kind == kSale && hasAccount(row.atypeId))
            (state != 0 ? shopCount : shopUnpaid) += one;
        else if (kind == kReturn && state == 1)
            returnCount += one;
        else if (kind == kExchange)
            (state != 0 ? exchangeCount : exchangeUnpaid) += one;
    }

    s.shopOrderCount = shopCount;
    s.shopUnPayOrderCount = shopUnpaid;
    s.returnOrderCount = returnCount;
    s.exchangeOrderCount = exchangeCount;
    s.exchangeUnPayOrderCount = exchangeUnpaid;
    s.cashAtype = AtypeModel{{}, {}, cash};
    // The field names do not follow the ways: payAtype holds scan payments and transferAtype bank
    // payments. Only the totals are set; names and ids stay empty.
    s.payAtype = AtypeModel{{}, {}, scan};
    s.transferAtype = AtypeModel{{}, {}, bank};
    s.storedAtype = AtypeModel{{}, {}, stored};
    s.otherAtype = AtypeModel{{}, {}, other};
    s.saleOutAmount = saleOut;
    s.saleRefundAmount = refund;
    s.unPayAmount = unpaid;
    // The back end's totals per account are dropped, since they do not come from these rows.
    s.multiAtype.clear();

    for (const AccountBalanceItem& line : out.paidLines)
        if (hasAccount(line.atypeId))
            out.linesWithAccount.push_back(line);
    return out;
}

// Built once and returned by reference; salesPie() hands the colours out by position, so their
// order decides which account gets which.
const std::vector<QColor>& ShiftRules::palette()
{
    static const std::vector<QColor> colours = {
        QColor("#2288FC"), QColor("#FF786D"), QColor("#00C79A"), QColor("#AFD527"), QColor("#FDAB2B"),
        QColor("#A26FEA"), QColor("#49A9C5"), QColor("#818B43"), QColor("#FF6B02"), QColor("#FE4C32")};
    return colours;
}

QColor ShiftRules::randomColour()
{
    auto* g = QRandomGenerator::global();
    // The upper bound is exclusive, so each channel lies between 0 and 254; the last argument
    // makes the colour opaque.
    return QColor(g->bounded(255), g->bounded(255), g->bounded(255), 255);
}

std::vector<PieSlice> ShiftRules::salesPie(const std::vector<AccountBalanceItem>& lines,
                                           const std::function<QColor()>& randomColour)
{
    std::vector<PieSlice> slices;
    // Runs parallel to slices: the id at position i belongs to the slice at i, so both must grow
    // together.
    std::vector<QString> ids;
    for (const AccountBalanceItem& line : lines) {
        const QString id = line.atypeId.value_or(QString());
        auto it = std::find(ids.begin(), ids.end(), id);
        // Taken before the push, which may invalidate the iterator. For a new id this equals the
        // old size, the very index the new slice gets.
        std::size_t i = static_cast<std::size_t>(it - ids.begin());
        if (it == ids.end()) {
            ids.push_back(id);
            // The palette has ten colours, so the eleventh account, at i = 10, is the first to
            // call randomColour.
            const QColor colour = i < palette().size() ? palette()[i] : randomColour();
            slices.push_back({line.atypeFullname.value_or(QString()), Decimal(), colour});
        }
        // Rounds after each line, not once at the end. At two places, rounding to nearest, three
        // lines of 0.004 stay at 0, while their sum 0.012 would give 0.01.
        slices[i].value = shiftTotalFixed(slices[i].value + Decimal::parseOr0(line.total.value_or(QString())));
    }
    return slices;
}

std::vector<PieSlice> ShiftRules::billCountPie(const ShiftChangesDto& s)
{
    const auto whole = [](const Decimal& d) { return Decimal::parseOr0(QString::number(d.toLongLong())); };
    return {{QStringLiteral("门店:"), whole(s.shopOrderCount), QColor("#2288FC")},
            {QStringLiteral("门店未支付:"), whole(s.shopUnPayOrderCount), QColor("#FF786D")},
            {QStringLiteral("退货:"), whole(s.returnOrderCount), QColor("#AFD527")},
            {QStringLiteral("换货:"), whole(s.exchangeOrderCount), QColor("#FDAB2B")},
            {QStringLiteral("换货未支付:"), whole(s.exchangeUnPayOrderCount), QColor("#A26FEA")}};
}

// The slices are sizes without direction: money taken out adds to the ring just as money put in
// does. The refund needs abs() because its sign is kept as delivered.
std::vector<PieSlice> ShiftRules::drawerPie(const ShiftChangesDto& s)
{
    return {{QStringLiteral("收款金额:"), s.recAmount, QColor("#2288FC")},
            {QStringLiteral("退款金额:"), s.returnBoxAmount.abs(), QColor("#FF786D")},
            {QStringLiteral("存入金额:"), s.depositAmount, QColor("#00C79A")},
            {QStringLiteral("取出金额:"), s.cashboxTakeout, QColor("#AFD527")}};
}

std::vector<RingSection> ShiftRules::ring(const std::vector<PieSlice>& slices)
{
    Decimal sum;
    for (const PieSlice& s : slices)
        sum += s.value;
    // Tests the sum, not the single values, so slices of 30 and -30 also give the grey ring. Its
    // value of 1 is arbitrary, as a lone section fills the ring.
    if (sum.isZero())
        return {{Decimal::parseOr0("1"), kEmptyRing}};
    std::vector<RingSection> out;
    for (const PieSlice& s : slices)
        out.push_back({s.value, s.colour});
    return out;
}

// A given total matters where the slices do not add up to the figure wanted: drawer slices of 500,
// 20, 100 and 30 sum to 650, while drawerBalance() for them is 550.
QString ShiftRules::centreText(const std::vector<PieSlice>& slices, const std::optional<Decimal>& total)
{
    Decimal sum;
    if (total) {
        sum = *total;
    } else {
        for (const PieSlice& s : slices)
            sum += s.value;
    }
    return pricing::DecimalDisplayHelper::getTotalFixed(sum);
}

ShiftChangesRequset ShiftRules::handoverRecord(const ShiftChangesDto& s, const ShiftOwner& owner,
                                               const QString& startTime, const QString& changeTime)
{
    ShiftChangesRequset r;
    r.otypeId = owner.otypeId;
    r.cashierId = owner.cashierId;
    r.startTime = startTime;
    r.changeTime = changeTime;
    r.totalAmount = s.saleAmount();
    // This is the drawer's received amount from the back end, not the recomputed cashAtype total,
    // so the way amounts in the record need not add up to totalAmount.
    r.cashAmount = s.recAmount;
    r.payAmount = s.payAtype.total;
    r.transferAmount = s.transferAtype.total;
    r.storedAmount = s.storedAtype.total;
    r.cashboxDeposit = s.depositAmount;
    r.cashboxTakeout = s.cashboxTakeout.abs();
    r.returnAmount = s.saleRefundAmount.value_or(Decimal()).abs();
    r.saleTotal = s.shopOrderCount.toLongLong();
    r.returnTotal = s.returnOrderCount.abs();
    // Unpaid sales and unpaid exchanges are reported as one number: 2 and 1 give 3.
    r.unPayTotal = s.shopUnPayOrderCount.toLongLong() + s.exchangeUnPayOrderCount.toLongLong();
    r.unPayAmount = s.unPayAmount.value_or(Decimal());
    r.otherThridAmount = s.otherAtype.total;
    return r;
}

devices::ShiftSlipData ShiftRules::slipData(const ShiftChangesDto& s)
{
    devices::ShiftSlipData d;
    d.shopOrderCount = s.shopOrderCount;
    d.returnOrderCount = s.returnOrderCount;
    d.exchangeOrderCount = s.exchangeOrderCount;
    d.cashTotal = s.cashAtype.total;
    d.payTotal = s.payAtype.total;
    d.transferTotal = s.transferAtype.total;
    d.storedTotal = s.storedAtype.total;
    d.otherTotal = s.otherAtype.total;
    for (const AccountBalanceItem& line : s.otherAccountList)
        d.otherAccountList.push_back({line.atypeId, line.atypeFullname, line.total});
    d.recAmount = s.recAmount;
    d.depositAmount = s.depositAmount;
    d.takeoutAmount = s.cashboxTakeout;
    d.returnBoxAmount = s.returnBoxAmount;
    // An empty time is not copied, so the slip's field keeps its initial state.
    if (!s.changeTime.isEmpty())
        d.changeTime = s.changeTime;
    return d;
}

QString ShiftRules::plainText(const Decimal& v)
{
    QString t = v.toQString();
    // A text with an exponent is left alone, since adding ".0" to something like "1e5" would no
    // longer be a number.
    if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')) && !t.contains(QLatin1Char('E')))
        t += QStringLiteral(".0");
    return t;
}

// A text that is no number parses as 0 and so prints "0.0", the same as an absent one.
QString ShiftRules::receiptAmount(const std::optional<QString>& total)
{
    if (!total)
        return QStringLiteral("0.0");
    return plainText(Decimal::parseOr0(*total));
}

} // namespace checkout
