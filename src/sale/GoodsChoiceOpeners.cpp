/*
 * Forwards the two goods choices to the dialogs of the goods folder and hands their tasks back
 * unchanged, so the result is whatever the dialog returns.
 */
#include "sale/GoodsChoiceOpeners.h"

#include "goods/GoodsAndComboSelectListPage.h"
#include "goods/PtypeSelector.h"

namespace sale {

QCoro::Task<std::optional<model::PtypeListModel>> GoodsChoiceOpeners::selectGoods(QWidget* context)
{
    return goods::GoodsAndComboSelectListPage::select(context);
}

QCoro::Task<std::optional<model::PtypeListModel>> GoodsChoiceOpeners::chooseGoods(
    QWidget* context, QString code, std::vector<model::PtypeListModel> records)
{
    return goods::PtypeSelector::choose(context, std::move(code), std::move(records));
}

} // namespace sale
