#pragma once

#include "model/enums/BillEnums.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/item/PtypeListModel.h"
#include "model/page/SmallRequests.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace sale {

using GoodsLines = std::vector<model::GoodsDetailDto>;

// What a scan may need from the screen: feedback and the goods choice,
// batch and serial-number dialogs. The goods-choice screens implement it;
// each dialog is awaited before the scan goes on. A dialog that gives
// nothing back answers nullopt.
class ScanUi {
public:
    virtual ~ScanUi() = default;

    // Whether the calling screen is still shown; asked again after each
    // wait, before a dialog or a toast.
    virtual bool isShown() const { return true; }
    virtual void toast(const QString& text) = 0;
    virtual void playSuccess() {}
    virtual void playFailure() {}

    // Several goods match the code: the cashier picks one (further pages of
    // the same code may be loaded), or closes without a choice.
    virtual QCoro::Task<std::optional<model::PtypeListModel>> chooseGoods(QString code,
                                                                         std::vector<model::PtypeListModel> records) = 0;
    // The batch of a line: a choice among the store's batches on a sale or
    // exchange, a typed batch on other kinds. The line unchanged when the
    // cashier closes the choice.
    virtual QCoro::Task<std::optional<model::GoodsDetailDto>> bindBatch(model::GoodsDetailDto line,
                                                                        model::BillType kind) = 0;
    // The serial numbers of a line; `inUse` are those already on the bill.
    virtual QCoro::Task<std::optional<model::GoodsDetailDto>> bindSerialNumbers(model::GoodsDetailDto line,
                                                                                std::vector<QString> inUse,
                                                                                model::BillType kind,
                                                                                bool snLimitGoodsCount) = 0;
    // The combo dialogs write batches and serial numbers into `lines` (the
    // caller keeps them alive until the task ends).
    virtual QCoro::Task<void> bindComboBatches(GoodsLines& lines, model::GoodsDetailDto& header) = 0;
    virtual QCoro::Task<void> bindComboSerialNumbers(model::GoodsDetailDto& header, GoodsLines& lines,
                                                     std::vector<QString> inUse) = 0;
};

// Turns a scanned or typed code, or a goods record chosen in a list, into
// goods lines ready to be added to a bill. It never adds them itself.
class ScanTool {
public:
    using Found = std::variant<model::PtypeListModel, model::GoodsDetailDto>;

    static inline const QString emptyCodeText = QStringLiteral("请扫描条码");
    static inline const QString alreadyAddedText = QStringLiteral("该商品已经被添加");
    static inline const QString notFoundText = QStringLiteral("未找到对应商品条码");
    static inline const QString serialInUseText = QStringLiteral("该商品序列号已被使用");
    static constexpr int kPageSize = 40;

    // `lines` are the bill's current lines. nullopt: nothing to add. A
    // look-up that fails is told as its failure (the request layer's words,
    // its own message, or the goods search's failure text), never as a code
    // not found.
    static QCoro::Task<std::optional<GoodsLines>> scan(model::BillType kind, QObject* context, ScanUi& ui,
                                                       GoodsLines lines, QString code, bool isCheckBatch = true,
                                                       QString skuBarCode = QString());

    // With `handleBatch` the batch and serial-number pickers are asked where
    // the line needs them; goods that must carry serial numbers and come out
    // of them without any give nothing (the cashier is told "还未设置任何序列号"),
    // whichever screen asked and whether the goods were found online or in
    // the local goods database.
    static QCoro::Task<std::optional<GoodsLines>> handleScanResult(QObject* context, ScanUi& ui, Found found,
                                                                   GoodsLines lines, model::BillType kind,
                                                                   bool handleBatch = true,
                                                                   bool snLimitGoodsCount = false);

    // Fills the batches of the lines that need one from the store's batch
    // stock, when the company sorts batches automatically. True when the
    // back end was asked.
    static QCoro::Task<bool> getPtypeAutoBatch(GoodsLines& lines, QObject* context);

    static bool isSameBatch(const model::GoodsDetailDto& a, const model::GoodsDetailDto& b);

    // A combo record as its header line followed by its detail lines; empty
    // for a record that is no combo.
    static GoodsLines transformComboToGoodsList(const model::PtypeListModel& combo, model::BillType kind);
    // Automatic batches, then the combo batch and serial-number dialogs
    // where lines still need them.
    static QCoro::Task<void> handleCombo(QObject* context, ScanUi& ui, GoodsLines& expanded, GoodsLines lines);

    // A new combo header key: the time in milliseconds, but always above the
    // last key given, so two combos expanded in the same millisecond never
    // share one.
    static QString nextComboRowKey();
    static QString nextComboRowKey(qint64 nowMs);

    // The look-up request of a scan.
    static model::BillPtypeRequest scanRequest(model::BillType kind, const QString& code, const QString& skuBarCode);

    // Whether the code is a serial number bound to one of the lines.
    static bool isSNExist(const GoodsLines& lines, const QString& code);
    // The serial numbers on the lines that take them.
    static std::vector<QString> serialNumbersInUse(const GoodsLines& lines);
};

} // namespace sale
