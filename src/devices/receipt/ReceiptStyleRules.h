#pragma once

#include "core/Json.h"
#include "devices/receipt/PrintFields.h"

#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace devices {

// One bill kind the receipt-style editor offers.
struct ReceiptStyleKind {
    const char* title; // UTF-8
    std::string_view billType;
};
// "销售出库单", "销售退货单", "调拨单", "调拨订单", "全渠道订单" in this order
// (the exchange bill prints with the sale's switches and is not offered).
std::span<const ReceiptStyleKind> receiptStyleKinds();

// The rules of the receipt-style editor, without widgets: the switches of one
// bill kind being edited, the rows the field column shows for them, the
// question before edits are dropped, and the save. The switches are read
// from and written to the store's print field template.
class ReceiptStyleRules {
public:
    // Where the switches come from and go to; the preference store unless a
    // test gives its own.
    struct Store {
        std::function<PrintFieldMap(const QString& billType)> read;
        std::function<QCoro::Task<bool>(QString billType, core::Json fields)> write;
        static Store preferences();
    };

    // Opens on the first kind with its stored switches, for the paper width
    // of the till settings.
    explicit ReceiptStyleRules(Store store = Store::preferences());
    ReceiptStyleRules(bool paper80mm, Store store);

    // ---- the bill kind
    int selectIndex() const { return selectIndex_; }
    QString billType() const;
    QString title() const;
    // Whether the switches differ from the stored ones of the shown kind:
    // a key of the edited map that the store lacks or holds with another
    // value. Reads the store afresh.
    bool checkUnSaveTips() const;
    // Shows the kind of that index (also the one shown) with its stored
    // switches; unsaved edits are dropped. An index out of range does nothing.
    void changeBill(int index);

    // ---- the switches
    // The kind's field keys in the order the field column lists them.
    std::span<const std::string_view> printKeys() const { return printKeys_; }
    const core::Json& printFieldMap() const { return map_; }
    PrintFieldMap fields() const { return PrintFieldMap(map_); }
    bool on(std::string_view key) const { return fields().on(key); }
    static bool isFixed(std::string_view key);
    // Turns an editable key over (missing counts as off); a fixed key stays.
    void toggle(std::string_view key);
    // The goods-code choice: the chosen sub-key on, the other off. Only
    // while "pTypeCode" is on; a key that is not a code sub-key does nothing.
    void chooseCode(std::string_view subKey);
    // The sub-key the code radios show chosen: "pTypeSkuCode" when it is on,
    // else "pTypUserCode" (also when neither is stored).
    std::string_view chosenCode() const;

    // ---- what the field column shows
    enum class RowKind { Switch, Fixed, Radio };
    struct Row {
        std::string_view key;
        QString label; // as shown, with its indent
        RowKind kind = RowKind::Switch;
        bool checked = false; // ticked, or the chosen radio
    };
    struct Card {
        std::string_view key;
        std::vector<Row> rows;
    };
    // One card per key of printKeys but the sub-keys, which show inside
    // their parent's card: the bill number's QR switch always, the code
    // radios only while "pTypeCode" is on.
    std::vector<Card> cards() const;

    // ---- the preview paper
    bool paper80mm() const { return paper80mm_; }
    // Changes only the width the preview is drawn for; nothing is stored.
    void setPaper80mm(bool on) { paper80mm_ = on; }

    // Writes the shown kind's switches as a whole, keeping the other kinds;
    // completes with whether the write succeeded.
    QCoro::Task<bool> save() const;

private:
    Store store_;
    bool paper80mm_ = false;
    int selectIndex_ = 0;
    std::span<const std::string_view> printKeys_;
    core::Json map_ = core::Json::object();
};

} // namespace devices
