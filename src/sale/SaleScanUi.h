#pragma once

#include "sale/ScanTool.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace sale {

// A sale screen's answers to a scan: toasts over the screen, the till's
// success and failure sounds, the goods binding dialogs of the goods folder
// for batches, serial numbers and combos, and the goods choice of several
// matches through the screen's opener.
class SaleScanUi : public ScanUi {
public:
    using ChooseGoods = std::function<QCoro::Task<std::optional<model::PtypeListModel>>(
        QWidget* context, QString code, std::vector<model::PtypeListModel> records)>;

    explicit SaleScanUi(QWidget* screen);

    // Without a choice the cashier is told the code matched several goods and
    // nothing is added.
    ChooseGoods chooseGoodsOpener;

    bool isShown() const override;
    void toast(const QString& text) override;
    void playSuccess() override;
    void playFailure() override;
    QCoro::Task<std::optional<model::PtypeListModel>> chooseGoods(QString code,
                                                                 std::vector<model::PtypeListModel> records) override;
    // A closed batch dialog gives the line unchanged (ScanTool keeps goods
    // that must carry serial numbers off the bill then).
    QCoro::Task<std::optional<model::GoodsDetailDto>> bindBatch(model::GoodsDetailDto line,
                                                                model::BillType kind) override;
    QCoro::Task<std::optional<model::GoodsDetailDto>> bindSerialNumbers(model::GoodsDetailDto line,
                                                                        std::vector<QString> inUse,
                                                                        model::BillType kind,
                                                                        bool snLimitGoodsCount) override;
    QCoro::Task<void> bindComboBatches(GoodsLines& lines, model::GoodsDetailDto& header) override;
    QCoro::Task<void> bindComboSerialNumbers(model::GoodsDetailDto& header, GoodsLines& lines,
                                             std::vector<QString> inUse) override;

    static inline const QString severalGoodsText = QStringLiteral("条码对应多个商品，请用选择商品添加");

private:
    QPointer<QWidget> screen_;
};

} // namespace sale
