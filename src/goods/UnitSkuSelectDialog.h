#pragma once

#include "goods/UnitSkuChoice.h"
#include "kit/pages/BaseCommonDialog.h"

#include <QPointer>
#include <QSizeF>
#include <vector>

#include <QLabel>
#include <QPushButton>

namespace goods {

// "规格选择": the cashier picks a value of each property, a unit and a
// quantity of a goods shown once per goods; the answer is the matching unit
// and SKU record carrying the quantity as its count.
class UnitSkuSelectDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    UnitSkuSelectDialog(model::PtypeListModel ptype, QSizeF size, QWidget* parent = nullptr);

    // Opens the dialog over `context`; the chosen record, none when closed.
    static QCoro::Task<std::optional<model::PtypeListModel>> choose(const QWidget* context, model::PtypeListModel ptype,
                                                                   QSizeF size);

    UnitSkuChoice& choice() { return choice_; }
    // A value chip or a unit chip as the cashier taps it.
    QPushButton* valueChip(const QString& propId, const QString& valueId) const;
    QPushButton* unitChip(int index) const;
    QPushButton* minusButton() const { return minus_; }
    QPushButton* plusButton() const { return plus_; }
    QPushButton* confirmButton() const { return confirm_; }
    QLabel* selectedLabel() const { return selected_; }
    // The bottom bar's left text: the choice and the chosen record's stock.
    QString selectedText() const;

protected:
    double dialogWidth() const override { return size_.width(); }
    double dialogHeight() const override { return size_.height(); }
    QString title() const override { return UnitSkuChoice::title; }
    QWidget* buildContent() override;

private:
    struct ValueChip {
        QString propId;
        QString valueId;
        QPointer<QPushButton> button;
    };
    void refresh();
    void confirmClicked();

    UnitSkuChoice choice_;
    QSizeF size_;
    std::vector<ValueChip> valueChips_;
    std::vector<QPointer<QPushButton>> unitChips_;
    QPointer<QLabel> name_;
    QPointer<QLabel> price_;
    QPointer<QLabel> barcode_;
    QPointer<QLabel> quantity_;
    QPointer<QLabel> selected_;
    QPointer<QPushButton> minus_;
    QPointer<QPushButton> plus_;
    QPointer<QPushButton> confirm_;
};

} // namespace goods
