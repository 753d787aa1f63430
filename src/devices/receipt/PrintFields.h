#pragma once

#include "core/Json.h"

#include <QString>
#include <initializer_list>
#include <span>
#include <string_view>

namespace devices {

// The print switches of one bill kind: field key -> flag. A field is on only
// when the map holds its key with the value true; a missing key, false or a
// value of another kind is off.
class PrintFieldMap {
public:
    PrintFieldMap() = default;
    // Anything but a JSON object is read as the empty map.
    explicit PrintFieldMap(core::Json map);

    bool on(std::string_view key) const;
    bool anyOn(std::initializer_list<std::string_view> keys) const;
    // Drops every key that is not in `keys` (the pre-settlement slip).
    void keepOnly(std::span<const std::string_view> keys);

    const core::Json& json() const { return map_; }

private:
    core::Json map_ = core::Json::object();
};

// The bill kinds of the template, as the bill model names them.
namespace printkind {
inline constexpr std::string_view saleBill = "SaleBill";
inline constexpr std::string_view saleBackBill = "SaleBackBill";
inline constexpr std::string_view goodsTrans = "GoodsTrans";
inline constexpr std::string_view transferOrder = "TransferOrder";
inline constexpr std::string_view channelBill = "ChannelBill";
} // namespace printkind

// A bill kind's field keys in the order the receipt-style editor lists them;
// empty for a kind without a list (an exchange bill, say).
std::span<const std::string_view> defaultPrintFields(std::string_view billKind);
// On whenever the stored map lacks them; the editor offers no switch.
std::span<const std::string_view> fixedPrintFields();
// On while the stored map lacks them; a stored false switches them off.
std::span<const std::string_view> onByDefaultPrintFields();
// The keys a pre-settlement slip keeps.
std::span<const std::string_view> previewPrintFields();

struct PrintFieldLabel {
    std::string_view key;
    const char* label; // UTF-8
};
// Every key with the label the editor shows, keys without a default list
// included.
std::span<const PrintFieldLabel> printFieldLabels();
// The label of a key; empty for an unknown key.
QString printFieldLabel(std::string_view key);

// The field map of a bill kind: the stored switches of the kind (per store,
// else per login), with the missing keys of the kind's default list filled
// in (fixed and on-by-default keys on). Keys stored outside the list stay as
// stored; nothing is written back. Never fails.
PrintFieldMap getPrintConfig(const QString& billKind);
// The merge alone, on a stored map of the kind.
PrintFieldMap mergePrintFields(std::string_view billKind, core::Json stored);

} // namespace devices
