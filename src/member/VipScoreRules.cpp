/*
 * Filters the points text, parses it and builds the request body, without keeping state. The
 * filter lets unfinished or misplaced minus signs through, such as "-" or "1-2"; readPoints() is
 * what rejects them.
 */
#include "member/VipScoreRules.h"

#include "core/Json.h"

namespace member {

using core::Json;

int VipScoreRules::lengthLimit(const QString& text)
{
    int others = 0;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            ++others;
    // For "-1234" the limit is 6, so a fifth digit still fits.
    return 5 + others;
}

QString VipScoreRules::edit(const QString& oldText, const QString& typed)
{
    QString kept;
    for (QChar c : typed)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
            kept += c;
    if (kept.size() > lengthLimit(oldText))
        return oldText;
    return kept;
}

std::optional<long long> VipScoreRules::readPoints(const QString& text)
{
    const QString digits = text.startsWith(QLatin1Char('-')) ? text.mid(1) : text;
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const long long n = text.toLongLong(&ok);
    // Number overflow clears ok, and "-0" parses to 0; both give no points.
    if (!ok || n == 0)
        return std::nullopt;
    return n;
}

Json VipScoreRules::body(const QString& vipId, const QString& memo, long long points)
{
    Json value = Json::object();
    // Exactly one key is written: 5 gives score 5, -5 gives deductionScore 5. Zero is expected to
    // be ruled out by readPoints().
    if (points > 0)
        value["score"] = points;
    else
        value["deductionScore"] = -points;
    Json j = Json::object();
    j["vipId"] = core::sstr(vipId);
    j["type"] = 0;
    j["memo"] = core::sstr(memo);
    j["sourceOperation"] = "5";
    j["scene"] = "recharge";
    j["value"] = std::move(value);
    return j;
}

} // namespace member
