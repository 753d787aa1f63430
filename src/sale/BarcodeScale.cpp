/*
 * Cuts a scanned code into mark, goods code, weight and amount, and later writes those values into
 * the goods line that was found. A scan goes through pTypeBarCodeScale to parse, the lookup's
 * result is tested with matchesLabel, and handleBarcodeScaleDetail applies the label. The label
 * values travel as text in the scan and become numbers only when they are checked or applied. The
 * checks come before the price helper is used, since the divisions rely on what they establish.
 */
#include "sale/BarcodeScale.h"

#include "core/StringUtil.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/PriceArith.h"
#include "pricing/PriceCompute.h"
#include "settings/SpTool.h"

namespace sale {

using core::Decimal;
using core::StringUtil;
using model::BarcodeScaleScan;
using model::GoodsDetailDto;

namespace {

// The goods code ends before this position; field A is 7..11, field B 12..16.
constexpr int kGoodsCodeEnd = 7;

bool isWeightAndAmount(long long layout) { return layout == 0 || layout == 1; }

// A label value as a number; nullopt when it is empty or no number.
std::optional<Decimal> labelNumber(const QString& text)
{
    if (StringUtil::isEmpty(text))
        return std::nullopt;
    return Decimal::parse(text.toStdString());
}

// A missing number and a zero count as the same failure, so a value that passes can be
// dereferenced and used as a divisor.
bool isNonZero(const std::optional<Decimal>& v) { return v && !v->isZero(); }

} // namespace

QString scaleExceptionMessage(ScaleExceptionType type)
{
    switch (type) {
    case ScaleExceptionType::weightError:
        return QStringLiteral("商品重量未配置,添加后数量为【1】，需手动完善信息。请确认是否继续添加？");
    case ScaleExceptionType::priceError:
        return QStringLiteral("商品零售价未配置,添加后数量为【1】，需手动完善信息。请确认是否继续添加？");
    case ScaleExceptionType::scaleWeightError:
        return QStringLiteral("重量解析为0，请确认条码称和后台配置是否一致。添加后数量为【1】需手动完善信息，请确认是否继续添加?");
    case ScaleExceptionType::scaleTotalError:
        return QStringLiteral("金额解析为0，请确认条码称和后台配置是否一致。添加后数量为【1】需手动完善信息，请确认是否继续添加?");
    }
    // Reached only by a value outside the enumerators; it gives an empty message.
    return {};
}

QString BarcodeScale::handleDigital(const QString& text, long long places)
{
    // An empty field must stay empty instead of turning into "0.000", so that it still reads as no
    // number later.
    if (StringUtil::isEmpty(text) || places <= 0)
        return text;
    const int n = int(places);
    // Zeros on the left guarantee at least n digits for the fraction: "250" with 3 places leaves
    // no whole part and becomes "0.250", while "12345" with 2 becomes "123.45".
    const QString padded = text.size() < n ? QString(n - text.size(), QLatin1Char('0')) + text : text;
    QString whole = padded.left(padded.size() - n);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    return whole + QLatin1Char('.') + padded.right(n);
}

std::optional<BarcodeScaleScan> BarcodeScale::parse(QString& code, const settings::BarcodeScaleConfig& config)
{
    const long long layout = config.outputFormatType;
    const auto length = code.size();
    // The length is tested before trimming, so surrounding blanks count here. An unknown layout
    // skips both tests and depends on the one after normalising.
    if ((layout == 2 || layout == 3) && length != 12 && length != 13)
        return std::nullopt;
    if (isWeightAndAmount(layout) && length != 17 && length != 18)
        return std::nullopt;
    code = StringUtil::trim(code);
    // The added "0" shifts short codes by one, so that the fixed positions below hold for both
    // lengths.
    if (code.size() == 12 || code.size() == 17)
        code.prepend(QLatin1Char('0'));
    // Trimming may have shortened the code, so the length is tested again. The caller's code stays
    // trimmed even when this returns nullopt.
    if (code.size() != 13 && code.size() != 18)
        return std::nullopt;
    // A mark longer than the goods code's end leaves no goods code: no label.
    if (config.markDigit < 0 || config.markDigit > kGoodsCodeEnd)
        return std::nullopt;
    const int mark = int(config.markDigit);

    // With a mark of 2, a 13-character code splits into mark 0..1, goods code 2..6 and field A
    // 7..11. The last character is not read, nor is it in an 18-character code.
    BarcodeScaleScan scan;
    scan.markPosition = code.left(mark);
    scan.pTypePosition = StringUtil::trimLeft(code.mid(mark, kGoodsCodeEnd - mark));
    const QString fieldA = StringUtil::trimLeft(code.mid(7, 5));
    // Without a second field this is empty, and the value it feeds below stays empty too.
    const QString fieldB =
        isWeightAndAmount(layout) && code.size() == 18 ? StringUtil::trimLeft(code.mid(12, 5)) : QString();
    if (layout == 1 || layout == 3) {
        scan.totalPosition = handleDigital(fieldA, config.totalDigit);
        scan.weightPosition = handleDigital(fieldB, config.weightDigit);
    } else {
        scan.weightPosition = handleDigital(fieldA, config.weightDigit);
        scan.totalPosition = handleDigital(fieldB, config.totalDigit);
    }
    return scan;
}

std::optional<settings::BarcodeScaleConfig> BarcodeScale::barcodeScaleConfig()
{
    const auto store = settings::SpTool::getStoreInfo();
    if (!store)
        return std::nullopt;
    return store->barcodeScaleConfig;
}

std::optional<BarcodeScaleScan> BarcodeScale::pTypeBarCodeScale(QString& code)
{
    // With the setting off, the code is returned to the caller without being normalised.
    if (!settings::SpTool::getSetting().enableBarcodeScale)
        return std::nullopt;
    const auto config = barcodeScaleConfig();
    if (!config)
        return std::nullopt;
    return parse(code, *config);
}

bool BarcodeScale::matchesLabel(const std::vector<GoodsDetailDto>& lines, const BarcodeScaleScan& scan)
{
    // The size test must come first because lines[0] is read. The emptiness test keeps a label
    // without a goods code from matching a line whose xcode is empty.
    return lines.size() == 1 && !scan.pTypePosition.isEmpty() && lines[0].xcode == scan.pTypePosition;
}

std::optional<ScaleExceptionType> BarcodeScale::checkWeightValid(const GoodsDetailDto& line, const BarcodeScaleScan& scan)
{
    // The label is judged before the goods, so if both lack a weight the label's error is the one
    // reported.
    if (!isNonZero(labelNumber(scan.weightPosition)))
        return ScaleExceptionType::scaleWeightError;
    if (!isNonZero(line.weight))
        return ScaleExceptionType::weightError;
    return std::nullopt;
}

std::optional<ScaleExceptionType> BarcodeScale::checkTotalValid(const GoodsDetailDto& line, const BarcodeScaleScan& scan)
{
    if (!isNonZero(labelNumber(scan.totalPosition)))
        return ScaleExceptionType::scaleTotalError;
    if (line.currencyPrice.isZero())
        return ScaleExceptionType::priceError;
    return std::nullopt;
}

ScaleOutcome BarcodeScale::handleBarcodeScaleDetail(GoodsDetailDto& line, const settings::BarcodeScaleConfig& config,
                                                    const BarcodeScaleScan& scan)
{
    using pricing::Places;
    using Change = model::PtypePopValueChangeType;
    ScaleOutcome out;
    const long long layout = config.outputFormatType;
    const bool weighs = layout != 3;
    const bool prices = layout == 3 || isWeightAndAmount(layout);
    // For labels with both values the weight is checked first, and its error hides one in the
    // amount. Passing also makes the dereferences below valid for the chosen layout.
    if (weighs)
        if ((out.needsConfirm = checkWeightValid(line, scan)))
            return out;
    if (prices)
        if ((out.needsConfirm = checkTotalValid(line, scan)))
            return out;
    auto helper = pricing::BillPriceComputeHelper::create(&out.error);
    if (!helper)
        return out;

    const std::optional<Decimal> weight = labelNumber(scan.weightPosition);
    const std::optional<Decimal> amount = labelNumber(scan.totalPosition);
    // A label weight of 1.250 on goods weighing 0.5 gives quantity 2.5; for layout 3, an amount of
    // 12.00 at price 8.00 gives 1.5.
    const Decimal qty = layout == 3 ? pricing::div(*amount, line.currencyPrice, Places::Qty)
                                    : pricing::div(*weight, *line.weight, Places::Qty);
    helper->onValueChange(line, Change::Qty, qty.toQString());
    if (isWeightAndAmount(layout)) {
        // The weight is known to be non-zero because layouts 0 and 1 passed the weight check. An
        // amount of 10.00 for 1.250 gives a price of 8.00.
        const Decimal price = pricing::div(*amount, *weight, Places::Price);
        if (price != line.currencyPrice)
            helper->onValueChange(line, Change::DISCOUNT_PRICE, price.toQString());
        // This is tested after the price change, so it sees the discount as the helper left it,
        // and it also runs when the price was already equal.
        if (line.discount != Decimal(1)) {
            helper->onValueChange(line, Change::DISCOUNT, line.discount.toQString());
            line.manualPrice = true;
            model::PreferentialDto manual;
            manual.type = 5;
            manual.typeId = QStringLiteral("0");
            manual.discount = line.discount;
            // The total is read only after the helper calls above, so it reflects the line's
            // recomputed preferentialDiscount.
            manual.total = Decimal::parseOr0(pricing::DecimalDisplayHelper::getTotalFixed(line.preferentialDiscount));
            manual.value = Decimal(0);
            // Starting from a new map drops earlier entries, which leaves "manualGoods" as the
            // only one.
            line.preferentialHelp = model::PreferentialMap();
            line.preferentialHelp.set(QStringLiteral("manualGoods"), manual);
        }
    }
    out.applied = true;
    return out;
}

} // namespace sale
