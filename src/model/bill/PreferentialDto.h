#pragma once

#include "core/Decimal.h"
#include "core/Json.h"
#include "model/enums/Preferential.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace model {

// One preferential entry: how much one kind of preferential took off a goods
// line or a whole bill.
class PreferentialDto {
public:
    std::optional<QString> helpId; // read, never written
    long long type = 0;            // the back end's preferential type number
    QString typeId = QStringLiteral("0");
    core::Decimal discount = core::Decimal(core::Decimal::BigInt(10), 1); // 1.0
    core::Decimal total = core::Decimal(core::Decimal::BigInt(0), 1);     // 0.0
    core::Decimal value = core::Decimal(core::Decimal::BigInt(0), 1);     // 0.0

    // Missing or null keys take the defaults above; never fails on a missing key.
    static PreferentialDto fromMap(const core::Json& map);
    // "type", "typeId", "discount", "total", "value".
    core::Json toJson() const;
};

// The preferential entries of a line or a bill, filed under the kind's name
// ("vipPrice", "giftCoupon", "manualGoods" ...). Keeps the order of filing;
// filing under a name already present replaces that entry in its place.
class PreferentialMap {
public:
    using Entry = std::pair<QString, PreferentialDto>;

    void set(const QString& name, PreferentialDto entry);
    void set(Preferential kind, PreferentialDto entry) { set(wireText(kind), std::move(entry)); }
    PreferentialDto* find(const QString& name);
    const PreferentialDto* find(const QString& name) const;
    PreferentialDto* find(Preferential kind) { return find(wireText(kind)); }
    const PreferentialDto* find(Preferential kind) const { return find(wireText(kind)); }
    bool contains(const QString& name) const { return find(name) != nullptr; }
    bool remove(const QString& name);
    bool remove(Preferential kind) { return remove(wireText(kind)); }
    void clear() { entries_.clear(); }
    bool isEmpty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<Entry>::iterator begin() { return entries_.begin(); }
    std::vector<Entry>::iterator end() { return entries_.end(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    // An object of name to entry object; each value an object.
    static PreferentialMap fromMap(const core::Json& map);
    core::Json toJson() const;

private:
    std::vector<Entry> entries_;
};

} // namespace model
