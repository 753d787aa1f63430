#pragma once

#include "model/enums/BillEnums.h"
#include "model/goods/GoodsDetailDto.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>
#include <vector>

namespace goods {

// What the serial-number rules need from the screen.
class BindSnPrompts {
public:
    virtual ~BindSnPrompts() = default;
    virtual void toast(const QString& text) = 0;
    // A yes/no question ("取消" / "确定"); true for "确定".
    virtual QCoro::Task<bool> confirm(QString question) = 0;
};

// The serial numbers of one goods line: numbers are added one at a time,
// checked against those already on the bill and, on a sale or an exchange,
// against the back end's records. The line itself only changes on confirm,
// which gives a changed copy.
class GoodsBindSn {
public:
    static inline const QString title = QStringLiteral("商品序列号");
    static inline const QString hint = QStringLiteral("扫描或输入序列号");
    static inline const QString tooManyText = QStringLiteral("序列号数量不能大于");
    static inline const QString inUseText = QStringLiteral("该序列号已被使用");
    static inline const QString noneSetText = QStringLiteral("还未设置任何序列号");
    static inline const QString deleteQuestion = QStringLiteral("是否删除该序列号");
    static inline const QString unknownReason = QStringLiteral("已被使用或不存在");
    static inline const QString notInStockReason = QStringLiteral("不在库");
    static inline const QString otherGoodsReason = QStringLiteral("已被其他商品或sku绑定");
    static constexpr int kMaxLength = 100;

    GoodsBindSn(model::GoodsDetailDto line, std::vector<QString> inUse, model::BillType kind,
                bool snLimitGoodsCount);

    const model::GoodsDetailDto& line() const { return line_; }
    const std::vector<model::PtypeSerialNoDto>& records() const { return records_; }
    const std::vector<QString>& inUse() const { return inUse_; }
    // Goods that may never be sold without their numbers.
    bool isStrict() const { return line_.snenabled == 1; }

    // Adds a typed or scanned number (trimmed). True when it joined the list.
    // `context` is the screen: when it is gone after the back-end check,
    // nothing is added and `this` is not touched.
    QCoro::Task<bool> add(QObject* context, BindSnPrompts& ui, QString text);
    // Removes the record at `index` and frees its number on the bill.
    void remove(int index);
    // The line with the numbers, its quantity raised to their count; none
    // (with a toast) while strict goods have no number.
    std::optional<model::GoodsDetailDto> confirm(BindSnPrompts& ui) const;
    // What closing without confirm gives: the line unchanged, except that
    // strict goods that still have no number are not put on the bill.
    std::optional<model::GoodsDetailDto> closed() const;

    // The reason the back end's answer refuses the number for `line`, empty
    // when it is accepted. `inStock` turns false for an unknown number or one
    // in another warehouse.
    static QString refusal(const model::GoodsDetailDto& line, const std::optional<model::GoodsDetailDto>& found,
                           const QString& storeKtypeId, bool& inStock);
    static QString question(const QString& number, const QString& reason);
    static QString wrongBatchReason(const QString& batchNo);

private:
    bool isTaken(const QString& number) const;
    // With the count limit: as many numbers as the line's quantity.
    bool isFull() const;

    model::GoodsDetailDto line_;
    std::vector<QString> inUse_;
    model::BillType kind_;
    bool limit_;
    std::vector<model::PtypeSerialNoDto> records_;
    std::vector<QString> checking_;
};

} // namespace goods
