/*
 * Works out which unit and SKU record of a goods matches a picked unit and one value per property.
 * The constructor reads unitSkuPtypeList once into property groups and units and picks a starting
 * unit. An accepted tap then edits chosen_ or chosenUnit_ and recomputes chosenRecord_ through
 * changeUnitSku. A value tap goes there by way of changeProp, which also renews the enabled flags
 * with the same filterByProp that finds the record. chosenRecord_ is set only while each group has
 * a choice and some record fits, and confirm hands out a copy of it.
 */
#include "goods/UnitSkuChoice.h"

#include <QSet>
#include <algorithm>

namespace goods {

using model::PtypeListModel;
using model::PtypePropDto;

namespace {

// An id counts only when it is present and, once trimmed, is none of the spellings below: " 0 "
// becomes "0" and is refused, as is "0E-8", a zero in exponent form.
bool isNotZeroOrEmpty(const std::optional<QString>& text)
{
    if (!text)
        return false;
    const QString t = text->trimmed();
    return !t.isEmpty() && t != QLatin1String("null") && t != QLatin1String("0") && t != QLatin1String("0E-8");
}

bool sameUnit(const std::optional<model::UnitsBean>& a, const std::optional<model::UnitsBean>& b)
{
    // Two missing units count as equal, so records without a unit still match while chosenUnit_ is
    // empty. This must come before the dereference below.
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

bool carries(const PtypeListModel& record, const QString& propId, const std::optional<QString>& valueId)
{
    if (!record.sku)
        return false;
    for (int slot = 1; slot <= 6; ++slot) {
        // A missing property id is read as empty, but value ids are compared as optionals: a
        // missing one matches only another missing one.
        if (record.sku->propId(slot).value_or(QString()) == propId && record.sku->propvalueId(slot) == valueId)
            return true;
    }
    return false;
}

} // namespace

UnitSkuChoice::UnitSkuChoice(PtypeListModel ptype)
    : ptype_(std::move(ptype))
{
    // With properties off or unset no group arises, and the unit alone decides the record.
    const bool props = ptype_.propenabled.value_or(false);
    for (const PtypeListModel& record : ptype_.unitSkuPtypeList) {
        if (!props || !record.sku)
            continue;
        for (int slot = 1; slot <= 6; ++slot) {
            const auto& propId = record.sku->propId(slot);
            if (!isNotZeroOrEmpty(propId))
                continue;
            auto group = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return g.propId == *propId; });
            if (group == groups_.end()) {
                groups_.push_back(Group{*propId, record.sku->propName(slot).value_or(QString()), {}});
                // push_back may move the elements, so the iterator is taken anew.
                group = groups_.end() - 1;
            }
            PtypePropDto value;
            value.propvalueId = record.sku->propvalueId(slot);
            value.propvalueName = record.sku->propvalueName(slot).value_or(QString());
            // Records repeat values: Red/S and Red/L both bring Red, which is listed once, where
            // it first appeared.
            const bool known = std::any_of(group->values.begin(), group->values.end(),
                                           [&](const Value& v) { return v.value == value; });
            if (!known)
                group->values.push_back(Value{value, true});
        }
    }
    for (const PtypeListModel& record : ptype_.unitSkuPtypeList) {
        if (record.unit && std::find(units_.begin(), units_.end(), *record.unit) == units_.end())
            units_.push_back(*record.unit);
    }
    if (!units_.empty()) {
        // Unit code 1 wins wherever it stands: codes 2, 1, 3 start on the second unit, codes 2, 3
        // on the first.
        const auto base = std::find_if(units_.begin(), units_.end(), [](const model::UnitsBean& u) { return u.unitCode == 1; });
        chosenUnit_ = base != units_.end() ? *base : units_.front();
    }
    // Runs last because filterByProp reads chosenUnit_. Without groups the test 0 < 0 in
    // changeUnitSku is false, so a fitting record is chosen before any tap.
    changeUnitSku();
}

bool UnitSkuChoice::isChosen(const QString& propId, const QString& valueId) const
{
    return std::any_of(chosen_.begin(), chosen_.end(), [&](const Chosen& c) {
        return c.propId == propId && c.value.propvalueId.value_or(QString()) == valueId;
    });
}

std::vector<const UnitSkuChoice::Chosen*> UnitSkuChoice::chosenExcept(const QString& propId) const
{
    // The pointers lead into chosen_ and may dangle once it changes, so they must be used up
    // before the next edit.
    std::vector<const Chosen*> out;
    for (const Chosen& c : chosen_) {
        if (c.propId != propId)
            out.push_back(&c);
    }
    return out;
}

std::vector<PtypeListModel> UnitSkuChoice::filterByProp(const std::vector<const Chosen*>& chosen) const
{
    std::vector<PtypeListModel> kept;
    for (const PtypeListModel& record : ptype_.unitSkuPtypeList) {
        if (!sameUnit(record.unit, chosenUnit_))
            continue;
        // With no choices all_of is true, so every record of the chosen unit is kept.
        const bool all = std::all_of(chosen.begin(), chosen.end(), [&](const Chosen* c) {
            return carries(record, c->propId, c->value.propvalueId);
        });
        if (all)
            kept.push_back(record);
    }
    return kept;
}

void UnitSkuChoice::tapValue(const QString& propId, const QString& valueId)
{
    const auto group = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return g.propId == propId; });
    if (group == groups_.end())
        return;
    const auto value = std::find_if(group->values.begin(), group->values.end(),
                                    [&](const Value& v) { return v.value.propvalueId.value_or(QString()) == valueId; });
    if (value == group->values.end() || !value->enabled)
        return;
    const auto current = std::find_if(chosen_.begin(), chosen_.end(), [&](const Chosen& c) { return c.propId == propId; });
    if (current != chosen_.end() && current->value == value->value)
        chosen_.erase(current);
    else if (current != chosen_.end())
        current->value = value->value; // the group keeps its place in the order
    else
        chosen_.push_back(Chosen{propId, value->value});
    changeProp();
}

// A group with a choice is tested against the other groups' choices only; otherwise its remaining
// values would be disabled and could not be switched to. Take records Red/S, Red/L and Blue/S with
// L chosen: filtered holds Red/L, so Blue is disabled, while the size group is tested without L,
// sees all three records and keeps S and L enabled.
void UnitSkuChoice::changeProp()
{
    const auto all = chosenExcept(QString()); // every choice: no group has an empty id
    const std::vector<PtypeListModel> filtered = filterByProp(all);
    for (Group& group : groups_) {
        const bool hasChoice = std::any_of(chosen_.begin(), chosen_.end(), [&](const Chosen& c) { return c.propId == group.propId; });
        const std::vector<PtypeListModel> others = hasChoice ? filterByProp(chosenExcept(group.propId)) : filtered;
        QSet<QString> available;
        for (const PtypeListModel& record : others) {
            if (!record.sku)
                continue;
            for (int slot = 1; slot <= 6; ++slot) {
                if (record.sku->propId(slot).value_or(QString()) == group.propId)
                    available.insert(record.sku->propvalueId(slot).value_or(QString()));
            }
        }
        for (Value& v : group.values)
            v.enabled = available.contains(v.value.propvalueId.value_or(QString()));
    }
    changeUnitSku(&filtered);
}

void UnitSkuChoice::changeUnitSku(const std::vector<PtypeListModel>* filtered)
{
    // Cleared first, so that an incomplete or unmatched choice leaves no earlier record for
    // confirm to return.
    chosenRecord_.reset();
    if (chosen_.size() < groups_.size())
        return;
    // The constructor and tapUnit pass no list, so the filtering happens here; own keeps the
    // result alive for the reference below.
    const std::vector<PtypeListModel> own = filtered ? std::vector<PtypeListModel>() : filterByProp(chosenExcept(QString()));
    const std::vector<PtypeListModel>& records = filtered ? *filtered : own;
    if (!records.empty())
        chosenRecord_ = records.front();
}

void UnitSkuChoice::tapUnit(int index)
{
    if (index < 0 || index >= int(units_.size()))
        return;
    const model::UnitsBean& unit = units_[size_t(index)];
    if (chosenUnit_ && *chosenUnit_ == unit)
        return;
    chosenUnit_ = unit;
    // The chosen values stay, so the record is looked up again for the new unit; there is none if
    // that unit lacks the combination.
    changeUnitSku();
}

bool UnitSkuChoice::minus()
{
    // At 1 the result would be 0 and the step is refused; at 2 it goes down to 1.
    if (quantity_ - 1 <= 0)
        return false;
    --quantity_;
    return true;
}

std::optional<PtypeListModel> UnitSkuChoice::confirm() const
{
    if (!chosenRecord_)
        return std::nullopt;
    // The copy goes through the JSON map, so it holds what toJson writes and fromMap reads back.
    // The count is set on the copy alone.
    PtypeListModel copy = PtypeListModel::fromMap(chosenRecord_->toJson());
    copy.count = core::Decimal(quantity_);
    return copy;
}

QString UnitSkuChoice::selectedText() const
{
    QString text = QStringLiteral("已选：") + QString::number(quantity_);
    if (chosenUnit_)
        text += chosenUnit_->unitName.value_or(QString());
    // Quantity 2, unit 件 and the values 红, then L, give "已选：2件，红，L"; without choices the text ends
    // after the unit.
    if (!chosen_.empty()) {
        QStringList names;
        for (const Chosen& c : chosen_)
            names << c.value.propvalueName.value_or(QString());
        text += QStringLiteral("，") + names.join(QStringLiteral("，"));
    }
    return text;
}

} // namespace goods
