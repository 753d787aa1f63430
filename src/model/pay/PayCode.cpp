/*
 * Narrows a scan, cuts it at the first line break, then checks length and digits, so a scanner's
 * closing "\r\n" is not counted.
 */
#include "model/pay/PayCode.h"

#include "core/HalfWidth.h"

#include <QRegularExpression>

namespace model {

std::optional<QString> PayCode::read(const QString& scanned)
{
    QString code = core::toHalfWidth(scanned);
    const qsizetype lineBreak = code.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (lineBreak >= 0)
        code.truncate(lineBreak);
    if (code.size() < kMinLength || code.size() > kMaxLength)
        return std::nullopt;
    // Compared with '0' to '9' because QChar::isDigit would also accept other scripts' digits.
    for (const QChar c : code)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return code;
}

} // namespace model
