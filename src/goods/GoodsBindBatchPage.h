#pragma once

#include "goods/GoodsBindBatch.h"
#include "goods/GoodsInfoMixin.h"
#include "kit/pages/BaseGoodsDialog.h"

#include <QPointer>

class QVBoxLayout;

namespace goods {

// The dialog "选择批次号": the store's batches of the line's goods; a tap on
// a row closes with the line bound to that batch, closing gives the line
// unchanged. Until the back end answers the list says it is loading (the
// back key leaves it like any time); an answer without batches, or a failed
// request, is said in words under the column titles. The result is a GoodsDetailDto in the QVariant; `open` gives it
// typed.
class GoodsBindBatchPage : public kit::BaseGoodsDialog, public kit::ListAndListTitleMixin, public GoodsInfoMixin {
    Q_OBJECT
public:
    explicit GoodsBindBatchPage(model::GoodsDetailDto line, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<model::GoodsDetailDto>> open(const QWidget* context,
                                                                  model::GoodsDetailDto line);

    const GoodsBindBatch& rules() const { return rules_; }
    // Loads the batches and redraws the list.
    QCoro::Task<void> load();

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return GoodsBindBatch::title; }
    QWidget* buildContent() override;
    void onCloseButtonClick() override;

    QStringList listTitles() const override { return GoodsBindBatch::columnTitles; }
    std::vector<int> listColumnFlex() const override { return {3, 2, 2, 1}; }
    int itemCount() const override { return static_cast<int>(rules_.batches().size()); }
    QWidget* buildListItem(int index) override;

    QString goodsName() const override;
    QString goodsPicUrl() const override;
    QString goodsBarcode() const override;

private:
    // The titled rows, or the titles over the words of GoodsBindBatch::statusText.
    QWidget* buildBatchArea();
    void refreshList();

    GoodsBindBatch rules_;
    QPointer<QVBoxLayout> body_;
    QPointer<QWidget> list_;
};

} // namespace goods
