#pragma once

#include "goods/GoodsBindSn.h"
#include "goods/GoodsInfoMixin.h"
#include "goods/SearchMixin.h"
#include "kit/fields/ZeltoSearch.h"
#include "kit/pages/BaseGoodsDialog.h"

#include <QPointer>

class QVBoxLayout;

namespace goods {

// The dialog "商品序列号": scans or types the serial numbers of one goods
// line over the rules of GoodsBindSn. Its result is the line (a
// GoodsDetailDto in the QVariant) or nothing when the line must not go on
// the bill; `open` gives it typed.
class GoodsBindSnPage : public kit::BaseGoodsDialog, public GoodsInfoMixin, public SearchMixin, private BindSnPrompts {
    Q_OBJECT
public:
    GoodsBindSnPage(model::GoodsDetailDto line, std::vector<QString> inUse, model::BillType kind,
                    bool snLimitGoodsCount, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<model::GoodsDetailDto>> open(const QWidget* context, model::GoodsDetailDto line,
                                                                  std::vector<QString> inUse, model::BillType kind,
                                                                  bool snLimitGoodsCount);

    const GoodsBindSn& rules() const { return rules_; }
    // The button under the list.
    void confirmClicked();

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return GoodsBindSn::title; }
    QWidget* buildContent() override;
    void onCloseButtonClick() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    QString goodsName() const override;
    QString goodsPicUrl() const override;
    QString goodsBarcode() const override;
    QString searchHintText() const override { return GoodsBindSn::hint; }
    QColor searchFillColor() const override { return QColor(0xF5, 0xF5, 0xF5); }
    void onSearched() override;
    kit::BaseCommonDialog* searchHost() override { return this; }

private:
    void toast(const QString& text) override;
    QCoro::Task<bool> confirm(QString question) override;
    QCoro::Task<void> addNumber(QString text);
    QCoro::Task<void> askDelete(int index);
    void refreshRows();

    GoodsBindSn rules_;
    QPointer<QVBoxLayout> rows_;
};

} // namespace goods
