#pragma once

#include "model/goods/GoodsDetailDto.h"
#include "model/page/SmallRequests.h"
#include "settings/StoreInfo.h"

#include <QString>
#include <optional>
#include <vector>

namespace sale {

// Why a weighed line cannot take its label's values; the cashier confirms
// adding the line as found (quantity 1) or cancels.
enum class ScaleExceptionType { weightError, priceError, scaleWeightError, scaleTotalError };

QString scaleExceptionMessage(ScaleExceptionType type);

// What applying a label to a line came to.
struct ScaleOutcome {
    bool applied = false;                            // the line carries the label's quantity (and price)
    std::optional<ScaleExceptionType> needsConfirm;  // ask first; the line is unchanged
    QString error;                                   // the price computation refused; the line is unchanged
};

// Barcode-scale labels: a code that carries a goods code and the weight
// and/or amount of what was weighed, in the store's label layout.
//
// Layouts (`outputFormatType`): 0 weight and amount, 1 amount and weight
// (17 or 18 characters), 2 weight, 3 amount (12 or 13 characters). A layout
// the till does not know is read as a weight label, so its goods are never
// silently dropped.
class BarcodeScale {
public:
    // "1234" with 3 places -> "1.234", "5" -> "0.005"; an empty text or 0
    // places give the text unchanged.
    static QString handleDigital(const QString& text, long long places);

    // Reads a code as a label of the format. nullopt: no label (wrong length,
    // or a mark that leaves no room for the goods code). Once the length fits,
    // `code` is normalised: trimmed, and a "0" put in front of 12 or 17
    // characters.
    static std::optional<model::BarcodeScaleScan> parse(QString& code, const settings::BarcodeScaleConfig& config);

    // The stored store's label format; nullopt without a store or a format.
    static std::optional<settings::BarcodeScaleConfig> barcodeScaleConfig();
    // parse() with the till setting and the stored format; nullopt when the
    // setting is off or there is no format.
    static std::optional<model::BarcodeScaleScan> pTypeBarCodeScale(QString& code);

    // Whether a lookup's result takes the label: exactly one line, whose scale
    // code equals the label's non-empty goods code.
    static bool matchesLabel(const std::vector<model::GoodsDetailDto>& lines, const model::BarcodeScaleScan& scan);

    static std::optional<ScaleExceptionType> checkWeightValid(const model::GoodsDetailDto& line,
                                                              const model::BarcodeScaleScan& scan);
    static std::optional<ScaleExceptionType> checkTotalValid(const model::GoodsDetailDto& line,
                                                             const model::BarcodeScaleScan& scan);

    // Applies the label to the line: the quantity from the weight (or the
    // amount), and for labels with both the price, marked as a price changed
    // by hand when it changes the line's discount.
    static ScaleOutcome handleBarcodeScaleDetail(model::GoodsDetailDto& line, const settings::BarcodeScaleConfig& config,
                                                 const model::BarcodeScaleScan& scan);
};

} // namespace sale
