/*
 * Holds the payment lines of the checkout panel and keeps them consistent while ways are tapped,
 * amounts typed and combined payment switched on or off. Taps and typed texts change the list
 * inside inputs_, and report() then passes it to the owner's onChange; update() replaces inputs_
 * with what the owner sends back. Lines are addressed by their position in that list, so indexes
 * from outside are checked with valid() before use. The amount a field may take is worked out
 * afresh from the other chosen lines each time, not stored. In single payment one way carries the
 * amount due, while combined payment shares it among several.
 */
#include "checkout/PaymentPanelRules.h"

#include "settings/SpTool.h"

#include <exception>

namespace checkout {

namespace {

// The value of a typed text: "12." counts as 12, what is no number as 0.
core::Decimal typedValue(QString text)
{
    // Trimming comes first so that a dot followed by blanks is still found at the end: "12. "
    // becomes "12." and then "12".
    text = text.trimmed();
    if (text.endsWith(u'.'))
        text.chop(1);
    return core::Decimal::parseOr0(text);
}

// The smaller of two limits, where none means unlimited: none capped by 50 gives 50, 80 capped by
// 50 gives 50, and two nones stay none.
std::optional<core::Decimal> cappedBy(std::optional<core::Decimal> value, const std::optional<core::Decimal>& cap)
{
    if (!cap)
        return value;
    if (!value || *cap < *value)
        return cap;
    return value;
}

// A line never takes more than its own limit, when it has one.
core::Decimal withinLimit(const core::Decimal& value, const AtypeInfoBean& line)
{
    // A limit of zero or less means the line has none: 80 against a limit of 50 gives 50, but
    // against a limit of 0 it stays 80.
    if (line.limitTotal > core::Decimal(0) && value > line.limitTotal)
        return line.limitTotal;
    return value;
}

} // namespace

PaymentPanelConfig PaymentPanelConfig::fromSystemConfig()
{
    PaymentPanelConfig config;
    try {
        const auto system = settings::SpTool::getSystemConfig();
        config.totalPlaces = system.sysDigitalTotal;
        // Fields treat a maximum of zero or less as no maximum.
        if (system.sysGlobalDecimalMax > 0)
            config.globalMax = core::Decimal::fromDouble(system.sysGlobalDecimalMax);
    } catch (const std::exception&) {
        // No readable configuration (not logged in yet): the defaults serve.
    }
    return config;
}

PaymentPanelRules::PaymentPanelRules(PaymentPanelInputs inputs, settings::StoreEtype etype, PaymentPanelConfig config,
                                     Hooks hooks)
    : inputs_(std::move(inputs)), etype_(std::move(etype)), config_(std::move(config)), hooks_(std::move(hooks))
{
    // Reads inputs_ because the parameter has already been moved from. An exchange bill counts as
    // a refund only when it pays money back.
    switch (inputs_.billType) {
    case model::BillType::SaleBackBill:
        isRefund_ = true;
        break;
    case model::BillType::SaleChangeBill:
        isRefund_ = inputs_.changeBillBack;
        break;
    default:
        isRefund_ = false;
    }
}

void PaymentPanelRules::update(PaymentPanelInputs inputs)
{
    inputs_ = std::move(inputs);
    // The remembered line is a position, so a shorter new list can leave it pointing past the end;
    // it is dropped then.
    if (remembered_ && !valid(*remembered_))
        remembered_.reset();
    if (!refocus_)
        return;
    // Cleared before the search, so one switch-off moves the focus at most once, even when no
    // chosen line with a way is found.
    refocus_ = false;
    for (int i = 0; i < static_cast<int>(lines().size()); ++i) {
        if (lines()[i].isSelected && lines()[i].hasWay()) {
            if (hooks_.focus)
                hooks_.focus(i);
            return;
        }
    }
}

std::optional<int> PaymentPanelRules::initialFocus() const
{
    for (int i = 0; i < static_cast<int>(lines().size()); ++i)
        if (lines()[i].isSelected)
            return i;
    return std::nullopt;
}

QString PaymentPanelRules::kindName(int paywayType)
{
    switch (static_cast<PaywayKind>(paywayType)) {
    case PaywayKind::Cash:
        return QStringLiteral("现金");
    case PaywayKind::Aggregated:
        return QStringLiteral("Paxvale");
    case PaywayKind::StoredValue:
        return QStringLiteral("储值");
    // Other kinds have no name here, and the toast in onButtonTap() then reads without one.
    default:
        return QString();
    }
}

void PaymentPanelRules::report()
{
    if (inputs_.onChange)
        inputs_.onChange(PaymentEditChange{inputs_.paymentList, inputs_.isPrint, inputs_.isCombiPay, etype_});
}

bool PaymentPanelRules::sameWay(const AtypeInfoBean& a, const AtypeInfoBean& b) const
{
    const QString atypeA = a.atypeId();
    const QString atypeB = b.atypeId();
    // Ids that differ only in surrounding blanks count as equal, while name and type must match
    // exactly.
    const bool sameAtype = atypeA == atypeB || atypeA.trimmed() == atypeB.trimmed();
    return sameAtype && a.paywayName() == b.paywayName() && a.paywayType() == b.paywayType();
}

void PaymentPanelRules::tapWay(int index)
{
    if (!valid(index))
        return;
    // The refusal sits here and not in onButtonTap(), so doCombiPay(), which calls that method
    // directly, is not stopped by it.
    if (isRefund_ && lines()[index].isKind(PaywayKind::StoredValue)) {
        if (hooks_.toastMsg)
            hooks_.toastMsg(QStringLiteral("退货/换货退款储值不可修改"));
        return;
    }
    onButtonTap(index);
}

// Flips the choice of one line, then sets amounts by mode: combined payment starts the tapped line
// at zero or moves an amount to it, single payment gives it the amount due and unchooses the other
// ways. Both end by setting the focus and reporting.
void PaymentPanelRules::onButtonTap(int index, bool editing)
{
    if (!valid(index))
        return;
    auto& list = inputs_.paymentList;
    auto& tapped = list[index];

    if (inputs_.isCombiPay) {
        for (auto& line : list) {
            line.isEditable = true;
            // Single payment leaves old amounts on lines it unchooses, so they are cleared before
            // the tapped line is flipped.
            if (!line.isSelected) {
                line.total = 0;
                line.realTotal = 0;
            }
        }
    }
    tapped.isSelected = !tapped.isSelected;

    if (inputs_.isCombiPay) {
        tapped.total = 0;
        tapped.realTotal = 0;
        tapped.isEditable = true;
        // Apart from bank lines, a newly chosen line takes over from a chosen line of the same
        // type. If that line held 60 and the tapped one has a limit of 50, the tapped line gets 50
        // and the other is zeroed and unchosen.
        if (!tapped.isKind(PaywayKind::Bank) && tapped.isSelected) {
            for (int i = 0; i < static_cast<int>(list.size()); ++i) {
                auto& other = list[i];
                if (i == index || !other.isSelected || other.paywayType() != tapped.paywayType())
                    continue;
                if (other.hasWay()) {
                    tapped.total = withinLimit(other.total, tapped);
                    tapped.realTotal = withinLimit(other.realTotal, tapped);
                    other.total = 0;
                    other.realTotal = 0;
                    other.isSelected = false;
                    if (hooks_.toast)
                        hooks_.toast(QStringLiteral("只能选一个") + kindName(tapped.paywayType())
                                     + QStringLiteral("账户来完成组合支付"));
                }
                // The search ends at the first other chosen line of this type; one without a way
                // keeps its amount and its choice.
                break;
            }
        }
    } else {
        // One way carries the whole amount due, though never more than is
        // left for it (what may still be refunded to it).
        const core::Decimal due = withinLimit(inputs_.payTotal, tapped);
        tapped.total = due;
        tapped.realTotal = due;
        for (auto& line : list)
            line.isEditable = line.isKind(PaywayKind::Cash);
        // Lines of the same way as the tapped one keep their choice; the address check spares the
        // tapped line itself.
        for (auto& line : list)
            if (&line != &tapped && !sameWay(line, tapped))
                line.isSelected = false;
        // Only the real amount is cut to the balance: with 100 due and 30 stored, total stays 100
        // and realTotal becomes 30.
        if (tapped.isKind(PaywayKind::StoredValue) && due > inputs_.storeTotal)
            tapped.realTotal = inputs_.storeTotal;
    }

    if (hooks_.focus) {
        if (tapped.hasWay() && tapped.isSelected && tapped.isEditable && editing)
            hooks_.focus(index);
        else
            hooks_.focus(std::nullopt);
    }
    report();
}

// Takes what the other chosen lines leave of payTotal, then applies the line's own limit and
// `max`. With 100 to pay, 30 on stored value and 50 in cash, an aggregated line may take 70 in a
// sale, where cash is not counted, but 20 in a refund, where it is.
std::optional<core::Decimal> PaymentPanelRules::maxValue(int index, const std::optional<core::Decimal>& max) const
{
    if (!valid(index))
        return core::Decimal(0);
    const auto& line = lines()[index];
    core::Decimal others{0};
    for (const auto& other : lines()) {
        // Lines are told apart by paywayId, so the line's own current amount does not reduce its
        // maximum.
        if (!other.isSelected || other.paywayId() == line.paywayId())
            continue;
        if (isRefund_)
            others += other.total;
        else if (!other.isKind(PaywayKind::Cash))
            others += other.realTotal;
    }

    std::optional<core::Decimal> result;
    if (line.isKind(PaywayKind::Cash) && !isRefund_) {
        // Cash handed over may exceed the amount due: the change covers the rest.
        result = config_.globalMax;
    } else {
        core::Decimal left = inputs_.payTotal - others;
        // What the other lines already cover leaves nothing, never less.
        if (left < core::Decimal(0))
            left = 0;
        result = left;
    }
    if (line.limitTotal > core::Decimal(0))
        result = cappedBy(result, line.limitTotal);
    // A negative `max` is ignored, while zero is a real cap and leaves nothing to type.
    if (max && *max >= core::Decimal(0))
        result = cappedBy(result, max);
    return result;
}

std::vector<int> PaymentPanelRules::amountRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < static_cast<int>(lines().size()); ++i)
        if (lines()[i].isSelected && !lines()[i].isKind(PaywayKind::StoredValue))
            rows.push_back(i);
    if (const auto stored = storedValueRow())
        rows.push_back(*stored);
    return rows;
}

std::optional<int> PaymentPanelRules::storedValueRow() const
{
    for (int i = 0; i < static_cast<int>(lines().size()); ++i)
        if (lines()[i].isSelected && lines()[i].isKind(PaywayKind::StoredValue))
            return i;
    return std::nullopt;
}

std::optional<int> PaymentPanelRules::keypadFallback() const
{
    // amountRows() holds only chosen lines, so an unchosen cash line is not picked.
    for (const int line : amountRows())
        if (lines()[line].isKind(PaywayKind::Cash) && lines()[line].isEditable)
            return line;
    return std::nullopt;
}

bool PaymentPanelRules::storedValueEditable(int index) const
{
    if (!valid(index) || !lines()[index].isEditable)
        return false;
    // isCombi says that the switch is offered, not that it is on; the line's own isEditable,
    // checked above, carries the current mode.
    return (inputs_.isCombi && inputs_.billType == model::BillType::SaleBill)
        || (inputs_.billType == model::BillType::SaleChangeBill && !inputs_.changeBillBack);
}

std::optional<core::Decimal> PaymentPanelRules::storedValueMax(int index) const
{
    // Only a sale is capped by the balance: with 70 left to pay and 40 stored, the field takes 40.
    if (inputs_.billType == model::BillType::SaleBill)
        return maxValue(index, inputs_.storeTotal);
    return maxValue(index);
}

core::Decimal PaymentPanelRules::balanceAfter(const core::Decimal& typed) const
{
    // For an exchange bill isCombi decides the direction here. With a balance of 100 and 30 typed,
    // the result is 130 when money is given back, else 70.
    const bool givesBack = inputs_.billType == model::BillType::SaleBackBill
        || (inputs_.billType == model::BillType::SaleChangeBill && !inputs_.isCombi);
    return givesBack ? inputs_.storeTotal + typed : inputs_.storeTotal - typed;
}

std::optional<core::Decimal> PaymentPanelRules::fieldMax(int index) const
{
    if (valid(index) && lines()[index].isKind(PaywayKind::StoredValue))
        return storedValueMax(index);
    return maxValue(index);
}

core::Decimal PaymentPanelRules::editChanged(int index, const QString& text)
{
    if (!valid(index))
        return 0;
    core::Decimal value = typedValue(text);
    // The cap is taken before the line is written: with a maximum of 70, "85" is stored as 70 in
    // both amounts and returned, so the field can show it.
    if (const auto max = fieldMax(index); max && value > *max)
        value = *max;
    auto& line = inputs_.paymentList[index];
    line.total = value;
    line.realTotal = value;
    report();
    return value;
}

void PaymentPanelRules::doCombiPay()
{
    inputs_.isCombiPay = !inputs_.isCombiPay;
    if (inputs_.isCombiPay) {
        if (lines().empty())
            return;
        // Remembers the first chosen line, so that switching off can return the whole amount to
        // it.
        remembered_ = initialFocus();
        if (remembered_)
            inputs_.paymentList[*remembered_].isEditable = true;
        report();
        return;
    }
    // Switched off without a remembered way (none was chosen when it was
    // switched on, or the panel opened with it on): the first chosen way, if
    // any, carries the amount alone.
    const auto line = remembered_ ? remembered_ : initialFocus();
    remembered_.reset();
    if (!line) {
        report();
        return;
    }
    // onButtonTap() flips the choice, so the line is unchosen first to end up chosen. isCombiPay
    // is already off, so the call takes the single-payment branch and unchooses the other ways.
    inputs_.paymentList[*line].isSelected = false;
    // Set before the tap, because the report inside it may lead the owner to call update(), which
    // uses this flag.
    refocus_ = true;
    onButtonTap(*line, false);
}

void PaymentPanelRules::chooseEtype(const settings::StoreEtype& etype)
{
    etype_ = etype;
    report();
}

void PaymentPanelRules::confirm()
{
    // Only an empty list holds the submit back; choices and sums are not looked at here.
    if (lines().empty()) {
        if (hooks_.toast)
            hooks_.toast(QStringLiteral("请选择支付方式"));
        return;
    }
    if (inputs_.onSubmit)
        inputs_.onSubmit();
}

void PaymentPanelRules::remark()
{
    if (inputs_.onTips)
        inputs_.onTips();
}

} // namespace checkout
