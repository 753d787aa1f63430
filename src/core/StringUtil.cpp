/*
 * Decides when a text counts as missing or zero, trims texts and prints numbers without padding.
 * isEmpty is the root of the text rules: the zero test and the trims ask it first, and equal
 * reaches it through trim. The double and Decimal printers settle zero themselves and leave the
 * rest to withoutTrailingZeros.
 */
#include "core/StringUtil.h"

#include "core/Decimal.h"

#include <QRandomGenerator>

namespace core {

namespace {

// One pass of trim with a non-empty trimStr; loops until no end carries it.
QString trimRepeated(QString s, const QString& cut)
{
    for (;;) {
        // Tested on each pass because a cut can itself leave "null": "nulll" with cut "l" becomes
        // "null", still ends with "l", and so gives "".
        if (StringUtil::isEmpty(s))
            return QString();
        if (s.startsWith(cut))
            s.remove(0, cut.size());
        if (s.endsWith(cut))
            s.chop(cut.size());
        if (!s.startsWith(cut) && !s.endsWith(cut))
            return s;
    }
}

QString withoutTrailingZeros(QString s)
{
    // Without a point the zeros carry value: "100" must not become "1".
    if (!s.contains(QLatin1Char('.')))
        return s;
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

} // namespace

bool StringUtil::isEmpty(const Text& text)
{
    // The null test must come first, as the other two dereference the text.
    return !text || text->trimmed().isEmpty() || *text == QLatin1String("null");
}

bool StringUtil::isZeroOrEmpty(const Text& text)
{
    return isEmpty(text) || *text == QLatin1String("0") || *text == QLatin1String("0E-8");
}

bool StringUtil::equal(const Text& a, const Text& b)
{
    return a == b || trim(a) == trim(b);
}

QString StringUtil::trim(const Text& text, const Text& trimStr)
{
    if (isEmpty(text))
        return QString();
    if (isEmpty(trimStr))
        return text->trimmed();
    return trimRepeated(*text, *trimStr);
}

QString StringUtil::trimLeft(const Text& text)
{
    if (isEmpty(text))
        return QString();
    qsizetype i = 0;
    while (i < text->size() && text->at(i) == QLatin1Char('0'))
        ++i;
    return text->mid(i);
}

QString StringUtil::double2FixedString(double value)
{
    // Negative zero also equals 0, so it prints without a sign.
    if (value == 0)
        return QStringLiteral("0");
    return withoutTrailingZeros(NumberText::qOfDouble(value));
}

QString StringUtil::double2FixedString(long long value)
{
    return QString::number(value);
}

QString StringUtil::double2FixedString(const Decimal& value)
{
    if (value.isZero())
        return QStringLiteral("0");
    return withoutTrailingZeros(QString::fromStdString(value.toPlainString()));
}

QString StringUtil::buildRandom()
{
    QString out;
    out.reserve(4);
    for (int i = 0; i < 4; ++i)
        out.append(QChar(u'0' + static_cast<char16_t>(QRandomGenerator::system()->bounded(10))));
    return out;
}

} // namespace core
