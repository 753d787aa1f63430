#pragma once

#include "goods/PtypeDetailKeyboard.h"
#include "goods/PtypeDetailPageRules.h"
#include "goods/PtypeTextField.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/pages/BaseCommonDialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace goods {

// The goods-line detail: the line's picture, name and price, its discount,
// discounted price, quantity, amount and gift flag on the keypad, its unit,
// retail price, batch and serial numbers. It edits a copy of the bill; only
// "确定" hands the line back (close and a tap outside discard everything).
class PtypeDetailPage : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    // Loads the store prices of the one line after a unit change (the sale
    // tables hand theirs to `open`); without it a unit cannot be changed.
    using PriceRefresher = PtypeDetailRules::UnitPriceLoader;
    // Asks for a new retail price starting from the given text with the
    // given places; nothing when cancelled. Without it there is no retail
    // price edit.
    using RetailPriceInput = std::function<QCoro::Task<std::optional<QString>>(QWidget* from, QString start, int places)>;
    static void setRetailPriceInput(RetailPriceInput input);
    static const RetailPriceInput& retailPriceInput();

    PtypeDetailPage(int index, const model::GoodsBillDto& bill, model::BillType billType, bool editable,
                    QWidget* parent = nullptr);

    // Opens the dialog modally; the result of "确定", or nothing.
    static QCoro::Task<std::optional<PtypeDetailResult>> open(const QWidget* context, int index,
                                                              model::GoodsBillDto bill, model::BillType billType,
                                                              bool editable, PriceRefresher refresher = {});

    PtypeDetailRules& rules() { return rules_; }
    PtypeTextField* discountField() const { return discount_; }
    PtypeTextField* priceField() const { return price_; }
    QWidget* quantity() const { return quantity_; }
    kit::ZeltoPosSwitch* giftSwitch() const { return gift_; }
    PtypeDetailKeyboard* keyboard() const { return keyboard_; }
    QWidget* confirmButton() const { return confirm_; }
    // "确定": closes with the result unless the subtotal is negative.
    void confirmClicked();
    QCoro::Task<void> chooseUnit();
    QCoro::Task<void> editRetailPrice();
    QCoro::Task<void> bindBatch();
    QCoro::Task<void> bindSerials();

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QWidget* buildTitle() override;
    QWidget* buildContent() override;

private:
    void showValues();
    QWidget* fieldRow(const QString& label, QWidget* field, const QString& unit);
    QWidget* header();
    QWidget* bottomBar();

    PtypeDetailRules rules_;
    QPointer<PtypeTextField> discount_;
    QPointer<PtypeTextField> price_;
    QPointer<PtypeTextField> total_;
    QPointer<QWidget> quantity_;
    QPointer<QVBoxLayout> quantityBox_;
    QPointer<kit::ZeltoPosSwitch> gift_;
    QPointer<PtypeDetailKeyboard> keyboard_;
    QPointer<QWidget> confirm_;
    QPointer<QLabel> priceLabel_;
    QPointer<QLabel> unitLabel_;
    std::vector<model::PtypeUnitDto> units_;
    PriceRefresher refresher_;
};

} // namespace goods
