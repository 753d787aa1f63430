#pragma once

#include "checkout/CheckoutSide.h"
#include "kit/pages/BaseCommonDialog.h"
#include "model/goods/GoodsDetailDto.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <array>
#include <vector>

namespace checkout {

// One preferential shown in a column: its label and its amount ("-¥3.00"
// for money taken off, "+¥3.00" for a raised price).
struct PreferentialEntryView {
    QString label;
    QString amount;
    bool operator==(const PreferentialEntryView&) const = default;
};

// The entries of the three columns "折扣优惠", "促销优惠", "优惠分摊" for a
// row's preferential map, in the map's order. Entries of 0, the gift stored
// value and kinds of no column are left out.
using PreferentialColumns = std::array<std::vector<PreferentialEntryView>, 3>;
PreferentialColumns preferentialColumns(const model::PreferentialMap& entries);

// The preferential detail dialog of the sale screen: which preferentials
// changed each goods line of the bill and by how much. It only reads.
class PreferentialDetailDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    explicit PreferentialDetailDialog(std::vector<model::GoodsDetailDto> lines, QWidget* parent = nullptr);

    // Opens the dialog over `from` for the bill's out-lines; completes when
    // it closes (its close icon, or a tap outside).
    static QCoro::Task<void> open(const QWidget* from, std::vector<model::GoodsDetailDto> outDetail);

    const std::vector<PreferentialDetailRow>& rows() const { return rows_; }

protected:
    double dialogWidth() const override { return 1400; }
    double dialogHeight() const override { return 900; }
    QString title() const override { return QStringLiteral("优惠明细"); }
    QWidget* buildContent() override;

private:
    std::vector<PreferentialDetailRow> rows_;
};

} // namespace checkout
