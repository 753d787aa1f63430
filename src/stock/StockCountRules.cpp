/*
 * Decides what a typed count, a page request or a delete tap means, without touching a widget or
 * sending anything. A count goes through checkCount, which normalises the text, tests it with
 * cnIsNumber, then boundsRefusal, and only then compares it with the serial numbers. buildQty
 * derives the row's counted state from a text and the count read from it. Only countBoundsOf reads
 * stored settings; the other functions work from their arguments alone.
 */
#include "stock/StockCountRules.h"

#include "core/HalfWidth.h"
#include "core/Json.h"
#include "settings/SpTool.h"

#include <QRegularExpression>

namespace stock {

QString qtyText(const core::Decimal& value)
{
    QString s = value.toQString();
    if (!s.contains(QLatin1Char('.')))
        s += QStringLiteral(".0");
    return s;
}

bool cnIsNumber(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9.]+$"));
    if (!pattern.match(text).hasMatch())
        return false;
    // The pattern lets several points through, and a lone one, so both are sorted out here:
    // "1.2.3" and "." fail, while ".5" and "3." pass.
    return text.count(QLatin1Char('.')) <= 1 && text != QStringLiteral(".");
}

CountBounds countBounds(const core::Json& weighted, int qtyPlaces, double globalMax)
{
    // The back end sends the flag as a boolean, a number or a text.
    const bool byWeight = (weighted.is_boolean() && weighted.get<bool>())
        || (weighted.is_number() && weighted.get<double>() != 0)
        || (weighted.is_string() && (weighted.get<std::string>() == "true" || weighted.get<std::string>() == "1"));
    CountBounds b;
    // Weighted "1" with qtyPlaces 3 allows 3 places; a goods not sold by weight gets 0 whatever
    // qtyPlaces is. A negative setting counts as 0.
    b.places = byWeight ? std::max(qtyPlaces, 0) : 0;
    // Zero or less means no company limit, and the default maximum of CountBounds stays.
    if (globalMax > 0)
        b.max = core::Decimal::fromDouble(globalMax);
    return b;
}

CountBounds countBoundsOf(const StockCheckInfoEntity& row)
{
    const auto config = settings::SpTool::getSystemConfig();
    return countBounds(row.weighted, int(config.sysDigitalQty), config.sysGlobalDecimalMax);
}

namespace {

int placesOf(const QString& text)
{
    // Counts the characters written after the point, not the value: "2.50" has 2 places, "3." has
    // 0.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(text.size() - point - 1);
}

} // namespace

QString boundsRefusal(const QString& count, const CountBounds& bounds)
{
    // Places are tested before size, so a text beyond both limits gets the places message. A count
    // equal to the maximum passes.
    if (placesOf(count) > bounds.places)
        return bounds.places == 0 ? QStringLiteral("该商品按件盘点，盘点数量不能有小数")
                                  : QStringLiteral("盘点数量最多%1位小数").arg(bounds.places);
    if (core::Decimal::parseOr0(count) > bounds.max)
        return QStringLiteral("盘点数量不能大于%1").arg(bounds.max.toQString());
    return QString();
}

CountOutcome checkCount(const QString& typed, int snEnabled, int serialCount, const CountBounds& bounds)
{
    CountOutcome out;
    const QString text = core::toHalfWidth(typed);
    // This has to come before cnIsNumber, which needs at least one character and would refuse the
    // empty text that takes a count away.
    if (text.isEmpty()) {
        out.kind = CountOutcome::Kind::cleared;
        return out;
    }
    if (!cnIsNumber(text)) {
        out.message = QStringLiteral("请输入纯数字");
        out.error = true;
        return out;
    }
    if (const QString beyond = boundsRefusal(text, bounds); !beyond.isEmpty()) {
        out.message = beyond;
        out.error = true;
        return out;
    }
    const core::Decimal count = core::Decimal::parseOr0(text);
    const core::Decimal serials(serialCount);
    // With 3 serial numbers and 5 typed, strict mode returns reset with count 3. Loose mode only
    // sets the message and falls through to counted with count 5. Neither raises the error flag.
    if (snEnabled > 0 && count != serials) {
        if (snEnabled == 2) {
            out.kind = CountOutcome::Kind::reset;
            out.count = serials;
            out.message = serialCount > 0
                ? QStringLiteral("严格序列号下盘点数量必须和序列号相等")
                : QStringLiteral("严格序列号下，盘点数量必须和序列号相同,盘点数量: %1  序列号数量: %2 "
                                 "请点击【序列号录入】录入序列号或修改盘点数量")
                      .arg(qtyText(count))
                      .arg(serialCount);
            return out;
        }
        out.message = QStringLiteral("盘点数量: %1  和序列号数量:%2 不同,请点击【序列号录入】录入序列号或者修改盘点数量")
                          .arg(qtyText(count))
                          .arg(serialCount);
    }
    out.kind = CountOutcome::Kind::counted;
    out.count = count;
    return out;
}

CountedState buildQty(const QString& text, const std::optional<core::Decimal>& checkQty,
                      const std::optional<core::Decimal>& stockQty)
{
    CountedState s;
    if (text.isEmpty())
        return s;
    s.checked = true;
    s.checkQty = checkQty;
    // Counting 12 against a stock of 10 gives +2; a shortage comes out negative.
    if (checkQty && stockQty)
        s.adjustQty = *checkQty - *stockQty;
    return s;
}

StockCheckInfosRequestEntity tablePageRequest(int pageIndex, const QString& checkId, CheckTableType mode, bool scanFlag,
                                              const std::optional<QString>& ktypeId)
{
    const bool all = mode == CheckTableType::all;
    StockCheckInfosRequestEntity r;
    r.pageIndex = pageIndex;
    r.pageSize = 20;
    r.queryParams.checkId = checkId;
    r.queryParams.checkType = all ? 2 : 1;
    r.queryParams.checkAllStock = all;
    r.queryParams.checkScanPtype = scanFlag;
    r.queryParams.viewMode = 2;
    r.queryParams.ktypeId = ktypeId.value_or(QString()).isEmpty() ? QStringLiteral("0") : *ktypeId;
    return r;
}

DeleteDecision deleteDecision(CheckTableType mode, int loadedRows, bool hasMore, bool scanFlag,
                              const QString& detailId)
{
    DeleteDecision d;
    if (mode == CheckTableType::all) {
        d.kind = DeleteDecision::Kind::refused;
        d.message = QStringLiteral("全仓盘点不允许删除商品");
        return d;
    }
    // One loaded row with another page still to load is not the whole stocktaking, so it falls
    // through to the single-row decision below.
    if (loadedRows <= 1 && !hasMore && !scanFlag) {
        d.kind = DeleteDecision::Kind::whole;
        return d;
    }
    d.kind = detailId.isEmpty() ? DeleteDecision::Kind::nothing : DeleteDecision::Kind::row;
    return d;
}

} // namespace stock
