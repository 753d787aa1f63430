#pragma once

#include "goods/BackGoodsBindBatch.h"
#include "goods/GoodsInfoMixin.h"
#include "kit/pages/BaseGoodsDialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QLabel;

namespace kit {
class DatePicker;
}

namespace goods {

// The dialog "录入批次号" over BackGoodsBindBatch: "确定" closes with the
// line (a GoodsDetailDto in the QVariant), closing otherwise gives nothing.
class BackGoodsBindBatchPage : public kit::BaseGoodsDialog, public GoodsInfoMixin {
    Q_OBJECT
public:
    explicit BackGoodsBindBatchPage(model::GoodsDetailDto line, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<model::GoodsDetailDto>> open(const QWidget* context,
                                                                  model::GoodsDetailDto line);

    BackGoodsBindBatch& rules() { return rules_; }
    void confirmClicked();
    // Opens the date picker at the production date.
    kit::DatePicker* pickProduceDate();

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return BackGoodsBindBatch::title; }
    QWidget* buildContent() override;

    QString goodsName() const override;
    QString goodsPicUrl() const override;
    QString goodsBarcode() const override;

private:
    void showDates();

    BackGoodsBindBatch rules_;
    QPointer<QLabel> produce_;
    QPointer<QLabel> expire_;
};

} // namespace goods
