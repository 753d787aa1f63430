/*
 * Hashes text with MD5, optionally with the saved profile id in front, and makes and checks salted
 * password verifiers. offlineEnCodeMD5 and offlineVerify share derive, and the verifier text
 * carries all that the check needs besides the three inputs.
 */
#include "backend/EncryptionTool.h"

#include "settings/SpTool.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace backend {

namespace {

const QString kMethod = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QString& password, const QString& company, const QString& user, const QByteArray& salt, int rounds)
{
    // The order company, password, user and the 32-byte length are part of the stored form:
    // changing either makes existing verifiers fail.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, (company + password + user).toUtf8(), salt,
                                              rounds, 32);
}

bool equalConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString EncryptionTool::md5FromString(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString EncryptionTool::enCodeMD5(const QString& text)
{
    // Without a profile id this is the plain MD5 of the text.
    return md5FromString(settings::SpTool::getLoginUser().profileId.value_or(QString()) + text);
}

QString EncryptionTool::offlineEnCodeMD5(const QString& password, const QString& company, const QString& user, int rounds)
{
    QByteArray salt(16, '\0');
    // Four 32-bit numbers fill the 16 bytes. The salt is drawn anew at each call, so two verifiers
    // of one password cannot be compared as text.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), 4);
    const QByteArray hash = derive(password, company, user, salt, rounds);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kMethod, QString::number(rounds), QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool EncryptionTool::offlineVerify(const QString& password, const QString& company, const QString& user,
                                   const QString& verifier)
{
    const QStringList parts = verifier.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kMethod)
        return false;
    bool ok = false;
    // Taken from the text, so verifiers made with another count than kOfflineRounds still check.
    const int rounds = parts[1].toInt(&ok);
    if (!ok || rounds <= 0)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.isEmpty())
        return false;
    return equalConstantTime(derive(password, company, user, salt, rounds), expected);
}

} // namespace backend
