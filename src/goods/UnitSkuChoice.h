#pragma once

#include "model/goods/PtypePropDto.h"
#include "model/goods/UnitsBean.h"
#include "model/item/PtypeListModel.h"

#include <QString>
#include <optional>
#include <vector>

namespace goods {

// The choice of one unit and SKU record of a goods shown once per goods: a
// value of each property, a unit and a quantity. After each pick of a value,
// the values that no record of the chosen unit carries together with the
// other chosen values are disabled.
class UnitSkuChoice {
public:
    struct Value {
        model::PtypePropDto value;
        bool enabled = true;
    };
    struct Group {
        QString propId;
        QString name;
        std::vector<Value> values;
    };
    struct Chosen {
        QString propId;
        model::PtypePropDto value;
    };

    static inline const QString title = QStringLiteral("规格选择");
    static inline const QString nothingChosenText = QStringLiteral("还未选择一个商品");
    static inline const QString quantityTooSmallText = QStringLiteral("购买数量必须大于0");

    explicit UnitSkuChoice(model::PtypeListModel ptype);

    const model::PtypeListModel& ptype() const { return ptype_; }
    const std::vector<Group>& groups() const { return groups_; }
    const std::vector<model::UnitsBean>& units() const { return units_; }
    const std::optional<model::UnitsBean>& chosenUnit() const { return chosenUnit_; }
    const std::optional<model::PtypeListModel>& chosenRecord() const { return chosenRecord_; }
    // In the order in which their groups were chosen.
    const std::vector<Chosen>& chosenValues() const { return chosen_; }
    int quantity() const { return quantity_; }
    bool isChosen(const QString& propId, const QString& valueId) const;

    // A tap on a value chip: chooses it, or drops the choice when it was the
    // group's choice. A disabled or unknown value changes nothing.
    void tapValue(const QString& propId, const QString& valueId);
    // A tap on a unit chip (by index in units()).
    void tapUnit(int index);
    void plus() { ++quantity_; }
    // False (and the quantity kept) at 1: the caller shows
    // quantityTooSmallText.
    bool minus();
    // The answer of "确定": a copy of the chosen record carrying the quantity
    // as its count; none without a chosen record (nothingChosenText).
    std::optional<model::PtypeListModel> confirm() const;
    // The left text of the bottom bar without the stock: "已选：" with the
    // quantity, the unit name and the chosen value names.
    QString selectedText() const;

private:
    std::vector<model::PtypeListModel> filterByProp(const std::vector<const Chosen*>& chosen) const;
    void changeProp();
    void changeUnitSku(const std::vector<model::PtypeListModel>* filtered = nullptr);
    std::vector<const Chosen*> chosenExcept(const QString& propId) const;

    model::PtypeListModel ptype_;
    std::vector<Group> groups_;
    std::vector<model::UnitsBean> units_;
    std::vector<Chosen> chosen_;
    std::optional<model::UnitsBean> chosenUnit_;
    std::optional<model::PtypeListModel> chosenRecord_;
    int quantity_ = 1;
};

} // namespace goods
