#pragma once

#include "core/JsonFwd.h"
#include "core/ZeltoTreeNodeDto.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

namespace goods {

// The form of a goods item made at the till: name, code, class, unit,
// retail and member price (prices as typed).
struct BaseInfoPtypeAddModel {
    QString fullname;
    QString usercode;
    std::optional<core::ZeltoTreeNodeDto> classNode; // none: no class
    QString unitName;
    QString retailPrice = QStringLiteral("0");
    QString vipPrice = QStringLiteral("0");
};

// The two halves of the save request, keys in the back end's order.
class GoodsCreationRequest {
public:
    // The full goods record with one unit, one retail price and one default
    // barcode row; `rowindex` is the time of the save in milliseconds.
    static core::Json baseInfoRequestDto(const BaseInfoPtypeAddModel& form, qint64 rowindex);
    // The store's own retail price book entry ("OtypeRetailSale").
    static core::Json baseInfoOtypeRequest(const BaseInfoPtypeAddModel& form, const QString& otypeId);
    // {"ptype": ..., "otype": ...}
    static core::Json body(const BaseInfoPtypeAddModel& form, const QString& otypeId, qint64 rowindex);
};

// Goods creation without widgets: the check, the save and the pull of the
// new goods into the local goods database.
class GoodsCreation {
public:
    explicit GoodsCreation(QObject* context, std::function<qint64()> nowMs = {});

    BaseInfoPtypeAddModel& form() { return form_; }
    const BaseInfoPtypeAddModel& form() const { return form_; }

    // False (after "商品名称为空") when the name is empty.
    bool checkSave() const;
    // The save: true when the goods are saved (the screen then closes);
    // false when refused or failed ("新增商品失败"; the form keeps its
    // values). Offline nothing can be saved, which is a failure too. When
    // the saved goods cannot be pulled into the local goods tables in use,
    // the cashier is told (kNotLocal) and the save still counts: the goods
    // are on the back end, and saving again would create them twice.
    QCoro::Task<bool> save();

    enum class LocalPull {
        Written,  // the new goods are in the local tables
        NotInUse, // the local goods database is off or was never filled
        Failed,   // in use, but the goods did not arrive or were not written
    };
    // Pulls the given goods into the local goods tables of the current
    // generation, when the local goods database is on and filled.
    static QCoro::Task<LocalPull> syanGoodsInfo(QObject* context, QStringList ids);

    static inline const QString kEmptyName = QStringLiteral("商品名称为空");
    static inline const QString kFailed = QStringLiteral("新增商品失败");
    static inline const QString kSaved = QStringLiteral("新增商品成功");
    static inline const QString kNotLocal =
        QStringLiteral("商品已保存，但未能写入本地商品库，扫码前请先同步商品数据");

private:
    QObject* context_;
    std::function<qint64()> nowMs_;
    BaseInfoPtypeAddModel form_;
    bool saving_ = false;
};

} // namespace goods
