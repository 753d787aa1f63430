#pragma once

#include "model/item/PtypeListModel.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <vector>

class QWidget;

namespace sale {

// The goods folder's choice dialogs in the shape the sale screens' openers
// take, for whoever wires the screens (the home frame).
struct GoodsChoiceOpeners {
    // "选择商品": the goods and combos of the store.
    static QCoro::Task<std::optional<model::PtypeListModel>> selectGoods(QWidget* context);
    // Several goods match a scanned code.
    static QCoro::Task<std::optional<model::PtypeListModel>> chooseGoods(QWidget* context, QString code,
                                                                        std::vector<model::PtypeListModel> records);
};

} // namespace sale
