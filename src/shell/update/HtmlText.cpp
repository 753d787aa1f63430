/*
 * Turns release notes written in HTML into plain text and shows them in a label. plainText() cuts
 * out the body, walks it once, drops the tags and gathers the text in a run, which
 * decodeEntities() converts only when a top-level line break or the end flushes it. The
 * constructor hands that result to the QLabel base, so the label receives text without its markup.
 */
#include "shell/update/HtmlText.h"

#include "kit/theme/ZeltoScreenUtil.h"

#include <QRegularExpression>
#include <QSet>

namespace shell {

namespace {

// Elements without content or end tag.
bool isVoidElement(const QString& name)
{
    // These have no end tag to lower the depth again, so counting them as open would make later
    // top-level breaks look nested and drop them.
    static const QSet<QString> names{QStringLiteral("br"),   QStringLiteral("img"),  QStringLiteral("hr"),
                                     QStringLiteral("input"), QStringLiteral("meta"), QStringLiteral("link"),
                                     QStringLiteral("wbr"),  QStringLiteral("area"), QStringLiteral("col")};
    return names.contains(name);
}

// Works in a single pass: a decoded character is not examined again, so "&amp;lt;" becomes "&lt;"
// and not "<". An unknown or malformed entity keeps its "&", and the characters after it follow as
// ordinary text.
QString decodeEntities(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            out += text[i];
            continue;
        }
        const qsizetype end = text.indexOf(QLatin1Char(';'), i);
        // An entity name has at most 9 characters here; with the semicolon farther away, the "&"
        // is plain text.
        if (end < 0 || end - i > 10) {
            out += text[i];
            continue;
        }
        const QString name = text.mid(i + 1, end - i - 1);
        QString decoded;
        if (name == QLatin1String("amp"))
            decoded = QStringLiteral("&");
        else if (name == QLatin1String("lt"))
            decoded = QStringLiteral("<");
        else if (name == QLatin1String("gt"))
            decoded = QStringLiteral(">");
        else if (name == QLatin1String("quot"))
            decoded = QStringLiteral("\"");
        else if (name == QLatin1String("apos"))
            decoded = QStringLiteral("'");
        else if (name == QLatin1String("nbsp"))
            decoded = QString(QChar(0x00A0));
        else if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            // "#x41" is read as hexadecimal and "#65" as decimal; both give "A".
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                       : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF)
                decoded = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        }
        if (decoded.isNull()) {
            out += text[i];
            continue;
        }
        out += decoded;
        // Stops on the semicolon, which the loop's own increment then skips.
        i = end;
    }
    return out;
}

} // namespace

QString HtmlText::plainText(const QString& html)
{
    // Only the body's content counts when the text is a whole document.
    QString source = html;
    const qsizetype bodyAt = source.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    if (bodyAt >= 0) {
        const qsizetype open = source.indexOf(QLatin1Char('>'), bodyAt);
        const qsizetype close = source.indexOf(QLatin1String("</body"), 0, Qt::CaseInsensitive);
        // Without an end tag behind the opening one, everything up to the end counts as body; an
        // opening tag that lacks its ">" leaves nothing.
        source = open < 0 ? QString() : source.mid(open + 1, (close > open ? close : source.size()) - open - 1);
    }
    QString out;
    QString run; // text waiting for decoding
    int depth = 0;
    qsizetype i = 0;
    while (i < source.size()) {
        if (source[i] != QLatin1Char('<')) {
            run += source[i++];
            continue;
        }
        const qsizetype end = source.indexOf(QLatin1Char('>'), i);
        if (end < 0) { // a lone "<" is text
            run += source.mid(i);
            break;
        }
        const QString tag = source.mid(i + 1, end - i - 1).trimmed();
        i = end + 1;
        if (tag.startsWith(QLatin1Char('!')) || tag.startsWith(QLatin1Char('?')))
            continue; // comment, doctype
        const bool closing = tag.startsWith(QLatin1Char('/'));
        QString name = (closing ? tag.mid(1) : tag).section(QRegularExpression(QStringLiteral("[\\s/]")), 0, 0).toLower();
        // End tags are not matched by name. The guard keeps a surplus one from taking the depth
        // below 0, where the top-level test for breaks would fail.
        if (closing) {
            if (depth > 0)
                --depth;
            continue;
        }
        // For "<p>a<br>b</p><br>c" the first break is met at depth 1 and ignored, the second at
        // depth 0, so the result is "ab", a line break and "c".
        if (name == QLatin1String("br")) {
            if (depth == 0) {
                out += decodeEntities(run);
                run.clear();
                out += QLatin1Char('\n');
            }
            continue;
        }
        if (!isVoidElement(name) && !tag.endsWith(QLatin1Char('/')))
            ++depth;
    }
    // Entities are decoded after the tags are gone, so "&lt;b&gt;" survives as the visible text
    // "<b>".
    out += decodeEntities(run);
    return out;
}

HtmlText::HtmlText(const QString& html, QWidget* parent) : QLabel(plainText(html), parent)
{
    // Decoded notes can contain text such as "<b>", which QLabel's automatic format detection
    // could otherwise take for rich text.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QFont f = font();
    f.setPixelSize(std::max(1, qRound(kit::ScreenAdapter::sp(20))));
    f.setWeight(QFont::DemiBold);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
}

} // namespace shell
