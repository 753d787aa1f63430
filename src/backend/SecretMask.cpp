/*
 * Builds masked copies of bodies and addresses for the log and leaves the originals untouched.
 * isSecretKey is the one list of names, used by maskSecrets for JSON and by maskUrl for query
 * items. The requestSide flag passes unchanged through the recursion, so a nested "code" is judged
 * like one at the top.
 */
#include "backend/SecretMask.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace backend {

bool isSecretKey(const QString& key, bool requestSide)
{
    static const QStringList keys = {
        QStringLiteral("authorization"), QStringLiteral("qxr-authorization"), QStringLiteral("token"),
        QStringLiteral("accesstoken"),   QStringLiteral("pwd"),               QStringLiteral("password"),
        QStringLiteral("paypassword"),   QStringLiteral("sign"),              QStringLiteral("authcode"),
        QStringLiteral("validatecode"),  QStringLiteral("smscode"),           QStringLiteral("verifycode"),
    };
    // The list is in lower case, so "AccessToken" is found as "accesstoken"; a name added to it
    // with capitals would never match.
    const QString k = key.toLower();
    if (keys.contains(k))
        return true;
    return requestSide && k == QLatin1String("code");
}

core::Json maskSecrets(const core::Json& value, bool requestSide)
{
    if (value.is_object()) {
        core::Json out = core::Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            const bool secret = isSecretKey(QString::fromStdString(it.key()), requestSide);
            // A secret key hides whatever it holds (a map of tokens too);
            // null stays null, so an absent secret still shows as absent.
            if (secret && !it.value().is_null())
                out[it.key()] = kMasked;
            else
                out[it.key()] = maskSecrets(it.value(), requestSide);
        }
        return out;
    }
    if (value.is_array()) {
        core::Json out = core::Json::array();
        for (const auto& v : value)
            out.push_back(maskSecrets(v, requestSide));
        return out;
    }
    return value;
}

QString maskBody(const QByteArray& body, bool requestSide)
{
    if (body.isEmpty())
        return {};
    // The masked value is written out anew, so the layout of the logged text is that of dumpJson,
    // not of the body received.
    if (auto j = core::parseJson(body); j && j->is_structured())
        return QString::fromUtf8(core::dumpJson(maskSecrets(*j, requestSide)));
    return QString::fromUtf8(body);
}

QString maskUrl(const QUrl& url)
{
    // Matches 11 to 13 digits with an optional plus: "12345678901" is masked, a ten-digit id is
    // kept.
    static const QRegularExpression mobile(QStringLiteral("^\\+?\\d{11,13}$"));
    QUrl out = url;
    // Split in decoded form, so a plus written as %2B is recognised too; DecodedMode below then
    // takes a percent sign literally.
    QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'));
    for (QString& s : segments)
        if (mobile.match(s).hasMatch())
            s = QString::fromLatin1(kMasked);
    out.setPath(segments.join(QLatin1Char('/')), QUrl::DecodedMode);
    if (url.hasQuery()) {
        QUrlQuery query(url);
        QUrlQuery masked;
        for (const auto& [k, v] : query.queryItems(QUrl::FullyDecoded))
            masked.addQueryItem(k, isSecretKey(k, true) || mobile.match(v).hasMatch() ? QString::fromLatin1(kMasked) : v);
        out.setQuery(masked);
    }
    return out.toString();
}

} // namespace backend
