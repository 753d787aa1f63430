/*
 * Holds the input rules of the two stock dialogs apart from their widgets. BatchForm keeps the two
 * dates a shelf life apart, and verifyInfo must accept the input before batch() turns it into row
 * values. SerialList keeps the editable lines, blanks and duplicates included, until confirmed()
 * filters them.
 */
#include "stock/StockDialogRules.h"

#include "core/HalfWidth.h"
#include "stock/StockCountRules.h"

namespace stock {

namespace {
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");
} // namespace

ShelfLife shelfLife(int protectDays, int protectDaysUnit)
{
    // The amount arrives in days whatever the unit, and the division drops the remainder: 10 days
    // shown in weeks gives 1.
    switch (protectDaysUnit) {
    case 0: return {protectDays, QStringLiteral("天")};
    case 1: return {protectDays / 7, QStringLiteral("周")};
    case 2: return {protectDays / 30, QStringLiteral("月")};
    case 3: return {protectDays / 365, QStringLiteral("年")};
    default: return {0, QString()};
    }
}

BatchForm::BatchForm(int protectDays, const QDate& opened) : protectDays_(protectDays)
{
    produceDate = opened.toString(kDayFormat);
    expireDate = opened.addDays(protectDays).toString(kDayFormat);
}

void BatchForm::pickProduceDate(const QDate& date)
{
    produceDate = date.toString(kDayFormat);
    expireDate = date.addDays(protectDays_).toString(kDayFormat);
}

void BatchForm::pickExpireDate(const QDate& date)
{
    expireDate = date.toString(kDayFormat);
    // Counts back from the expiry: 31 March with a shelf life of 30 days gives 1 March.
    produceDate = date.addDays(-protectDays_).toString(kDayFormat);
}

QString BatchForm::verifyInfo() const
{
    if (quantity.isEmpty())
        return QStringLiteral("请输入盘点数量");
    // Converted first because cnIsNumber accepts only the plain digits 0 to 9; batch() repeats the
    // conversion on the same text.
    const QString count = core::toHalfWidth(quantity);
    if (!cnIsNumber(count))
        return QStringLiteral("盘点数量请输入纯数字");
    if (const QString beyond = boundsRefusal(count, bounds); !beyond.isEmpty())
        return beyond;
    if (protectDays_ > 0 && produceDate.isEmpty())
        return QStringLiteral("请输入生产日期");
    if (protectDays_ > 0 && expireDate.isEmpty())
        return QStringLiteral("请输入到期日期");
    if (batchno.isEmpty())
        return QStringLiteral("请输入批次号");
    return QString();
}

BatchForm::Batch BatchForm::batch() const
{
    Batch b;
    if (protectDays_ >= 1) {
        b.produceDate = produceDate;
        b.expireDate = expireDate;
    }
    b.batchno = batchno;
    b.qtyText = core::toHalfWidth(quantity);
    b.checkQty = core::Decimal::parseOr0(b.qtyText);
    return b;
}

SerialList::SerialList(const QStringList& serials) : lines_(serials)
{
    lines_.push_back(QString());
}

void SerialList::setLine(int index, const QString& text)
{
    if (index >= 0 && index < lines_.size())
        lines_[index] = text;
}

void SerialList::add()
{
    lines_.push_back(QString());
}

void SerialList::remove(int index)
{
    // The last line cannot be removed, so there is still a field to type in.
    if (canRemove() && index >= 0 && index < lines_.size())
        lines_.removeAt(index);
}

QStringList SerialList::confirmed() const
{
    QStringList out;
    // Duplicates are compared as exact text, and the first one keeps its place: "A1", "", "B2",
    // "A1" gives "A1", "B2".
    for (const QString& line : lines_)
        if (!line.isEmpty() && !out.contains(line))
            out.push_back(line);
    return out;
}

} // namespace stock
