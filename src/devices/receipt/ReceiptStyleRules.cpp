/*
 * Keeps the print-field switches of one selected bill kind while they are edited. changeBill()
 * loads them from the store into map_, toggle() and chooseCode() alter only that copy, and cards()
 * turns it into the rows to show. checkUnSaveTips() compares the copy with the store, and save()
 * writes it back.
 */
#include "devices/receipt/ReceiptStyleRules.h"

#include "settings/SpTool.h"

#include <QDebug>
#include <algorithm>

namespace devices {

namespace {

// selectIndex_ indexes this table and the constructor selects entry 0, so the order matters.
constexpr ReceiptStyleKind kStyleKinds[] = {
    {"销售出库单", printkind::saleBill},        {"销售退货单", printkind::saleBackBill},
    {"调拨单", printkind::goodsTrans},          {"调拨订单", printkind::transferOrder},
    {"全渠道订单", printkind::channelBill},
};

constexpr std::string_view kUserCode = "pTypUserCode";
constexpr std::string_view kSkuCode = "pTypeSkuCode";
constexpr std::string_view kCodeKeys[] = {kUserCode, kSkuCode};
// Shown as rows inside their parent's card, so cards() gives them none of their own.
constexpr std::string_view kSubKeys[] = {"bill_number_qrcode", kUserCode, kSkuCode};

bool listedIn(std::span<const std::string_view> keys, std::string_view key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool tillPaper80mm()
{
    try {
        // A width setting of 0 means 80 mm; unreadable settings count as not 80 mm.
        return settings::SpTool::getSetting().printPaperWidth == 0;
    } catch (const std::exception& e) {
        qWarning() << "receipt style: till settings unreadable:" << e.what();
        return false;
    }
}

} // namespace

std::span<const ReceiptStyleKind> receiptStyleKinds() { return kStyleKinds; }

ReceiptStyleRules::Store ReceiptStyleRules::Store::preferences()
{
    Store s;
    s.read = [](const QString& billType) { return getPrintConfig(billType); };
    s.write = [](QString billType, core::Json fields) { return settings::SpTool::savePrintField(billType, fields); };
    return s;
}

ReceiptStyleRules::ReceiptStyleRules(Store store)
    : ReceiptStyleRules(tillPaper80mm(), std::move(store))
{
}

ReceiptStyleRules::ReceiptStyleRules(bool paper80mm, Store store)
    : store_(std::move(store))
    , paper80mm_(paper80mm)
{
    // Reads through store_, so it has to run after the members are set.
    changeBill(0);
}

QString ReceiptStyleRules::billType() const
{
    return QString::fromUtf8(kStyleKinds[selectIndex_].billType.data(), qsizetype(kStyleKinds[selectIndex_].billType.size()));
}

QString ReceiptStyleRules::title() const { return QString::fromUtf8(kStyleKinds[selectIndex_].title); }

// Reads the store anew and reports a key that is missing there or differs. A key absent from the
// store but toggled twice is now in map_, so it still counts as unsaved.
bool ReceiptStyleRules::checkUnSaveTips() const
{
    const core::Json stored = store_.read(billType()).json();
    for (auto it = map_.begin(); it != map_.end(); ++it) {
        const core::Json* value = core::find(stored, it.key());
        if (!value || *value != it.value())
            return true;
    }
    return false;
}

// Replaces map_, so unsaved edits are lost; ask checkUnSaveTips() first. An index out of range
// changes nothing.
void ReceiptStyleRules::changeBill(int index)
{
    if (index < 0 || index >= int(std::size(kStyleKinds)))
        return;
    selectIndex_ = index;
    printKeys_ = defaultPrintFields(kStyleKinds[index].billType);
    map_ = store_.read(billType()).json();
}

bool ReceiptStyleRules::isFixed(std::string_view key) { return listedIn(fixedPrintFields(), key); }

void ReceiptStyleRules::toggle(std::string_view key)
{
    if (isFixed(key))
        return;
    map_[std::string(key)] = !on(key);
}

void ReceiptStyleRules::chooseCode(std::string_view subKey)
{
    if (!on("pTypeCode") || !listedIn(kCodeKeys, subKey))
        return;
    // Clearing both first leaves exactly one code switched on.
    for (std::string_view k : kCodeKeys)
        map_[std::string(k)] = false;
    map_[std::string(subKey)] = true;
}

// The last one on wins: pTypeSkuCode when both are on, pTypUserCode when neither is.
std::string_view ReceiptStyleRules::chosenCode() const
{
    std::string_view chosen = kUserCode;
    for (std::string_view k : kCodeKeys)
        if (on(k))
            chosen = k;
    return chosen;
}

std::vector<ReceiptStyleRules::Card> ReceiptStyleRules::cards() const
{
    std::vector<Card> out;
    for (std::string_view key : printKeys_) {
        if (listedIn(kSubKeys, key))
            continue;
        Card card{key, {}};
        const bool fixed = isFixed(key);
        // A fixed field shows as on even if map_ says off.
        card.rows.push_back(Row{key, printFieldLabel(key), fixed ? RowKind::Fixed : RowKind::Switch, fixed || on(key)});
        if (key == "billNumber") {
            // Shown, and switchable, whatever the number's own switch says.
            const std::string_view sub = "bill_number_qrcode";
            card.rows.push_back(Row{sub, QStringLiteral("    ") + printFieldLabel(sub),
                                    fixed ? RowKind::Fixed : RowKind::Switch, fixed || on(sub)});
        } else if (key == "pTypeCode" && on(key)) {
            const std::string_view chosen = chosenCode();
            for (std::string_view k : kCodeKeys)
                card.rows.push_back(
                    Row{k, QStringLiteral("   ") + printFieldLabel(k) + QLatin1Char(' '), RowKind::Radio, k == chosen});
        }
        out.push_back(std::move(card));
    }
    return out;
}

QCoro::Task<bool> ReceiptStyleRules::save() const
{
    // The write gets its own copies: the editor may close before it ends.
    return store_.write(billType(), map_);
}

} // namespace devices
