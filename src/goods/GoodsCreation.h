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
    // values). Offline nothing can be saved, which is a failure too.
    QCoro::Task<bool> save();
    // Pulls the given goods into the local goods tables of the current
    // generation, when the local goods database is on and filled. False
    // when nothing was written.
    static QCoro::Task<bool> syanGoodsInfo(QObject* context, QStringList ids);

    static inline const QString kEmptyName = QStringLiteral("商品名称为空");
    static inline const QString kFailed = QStringLiteral("新增商品失败");
    static inline const QString kSaved = QStringLiteral("新增商品成功");

private:
    QObject* context_;
    std::function<qint64()> nowMs_;
    BaseInfoPtypeAddModel form_;
    bool saving_ = false;
};

} // namespace goods
