/*
 * Copies picked pictures and videos into the till's media folder and guards later access to them.
 * An import checks the source, reads it whole, names the copy by a hash of its bytes and returns
 * the stored path. Deleting and decoding take such a path back and first ask contains() whether it
 * still resolves to a file under root(). The root is shared by the whole process, and an override
 * moves all of these operations at once.
 */
#include "devices/display/MediaFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace devices::display {
namespace {

// Decoding one picture may take at most this much memory (a 4K picture fits).
constexpr int kDecodeLimitMb = 64;

QString& rootOverride()
{
    static QString r;
    return r;
}

// Lower case and without the dot, because importFile compares them with the lowered suffix:
// "PHOTO.JPG" is looked up as "jpg".
const QStringList& extensionsOf(MediaKind kind)
{
    static const QStringList images{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"),
                                    QStringLiteral("png")};
    static const QStringList videos{QStringLiteral("mp4"), QStringLiteral("avi"), QStringLiteral("3gp"),
                                    QStringLiteral("wmv")};
    return kind == MediaKind::image ? images : videos;
}

// The added "/" keeps out siblings: with the root /data/secondaryScreen,
// /data/secondaryScreen2/a.png does not match. An empty root must fail first, or the prefix would
// shrink to "/" and fit every absolute Unix path.
bool isInside(const QString& canonicalFile, const QString& canonicalRoot)
{
    return !canonicalRoot.isEmpty() && canonicalFile.startsWith(canonicalRoot + QLatin1Char('/'));
}

} // namespace

QString MediaFolder::root()
{
    if (!rootOverride().isEmpty())
        return rootOverride();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("secondaryScreen"));
}

void MediaFolder::setRootForTests(const QString& root) { rootOverride() = root; }

QString MediaFolder::storeFolderName(const std::optional<QString>& otypeId)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (otypeId && safe.match(*otypeId).hasMatch())
        return *otypeId;
    return QStringLiteral("default");
}

bool MediaFolder::contains(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    // Both sides are resolved, so ".." or a link leading out of the folder is judged by where it
    // ends. A root that does not exist yet resolves to an empty string, which isInside refuses.
    return isInside(file.canonicalFilePath(), QFileInfo(root()).canonicalFilePath());
}

MediaFolder::Imported MediaFolder::importFile(const QString& source, MediaKind kind,
                                              const std::optional<QString>& otypeId)
{
    const QFileInfo info(source);
    if (!info.isFile())
        return {QString(), Failure::missing};
    if (info.size() > kMaxMediaBytes)
        return {QString(), Failure::tooLarge};
    const QString suffix = info.suffix().toLower();
    if (!extensionsOf(kind).contains(suffix))
        return {QString(), Failure::unsupported};
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return {QString(), Failure::missing};
    // Asks for one byte more than the limit, so a file that grew after the size check shows up as
    // 5,242,881 bytes and is refused, while exactly 5,242,880 pass.
    const QByteArray content = in.read(kMaxMediaBytes + 1);
    if (content.size() > kMaxMediaBytes)
        return {QString(), Failure::tooLarge};
    if (kind == MediaKind::image) {
        QImageReader probe(source);
        if (!probe.canRead())
            return {QString(), Failure::unsupported};
    }
    const QString folder = QDir(root()).filePath(storeFolderName(otypeId) + QLatin1Char('/') +
                                                 (kind == MediaKind::image ? QStringLiteral("image") : QStringLiteral("video")));
    if (!QDir().mkpath(folder))
        return {QString(), Failure::copyFailed};
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex().left(32)) +
        QLatin1Char('.') + suffix;
    const QString target = QDir(folder).filePath(name);
    // The name comes from the content, so an existing target already holds these bytes and is
    // reused. QSaveFile puts the file in place only on commit; a half-written copy under this name
    // would be taken for a finished one by the next import.
    if (!QFileInfo::exists(target)) {
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
            return {QString(), Failure::copyFailed};
    }
    return {target, Failure::none};
}

bool MediaFolder::removeFile(const QString& path)
{
    if (!contains(path))
        return false;
    return QFile::remove(path);
}

QImage MediaFolder::readPicture(const QString& path)
{
    if (!contains(path) || QFileInfo(path).size() > kMaxMediaBytes)
        return {};
    // The limit is in megabytes and holds for every QImageReader of the process from here on. A
    // 3840 x 2160 picture at 4 bytes a pixel takes about 32 MB and fits; 7680 x 4320 needs about
    // 127 MB, so its read fails.
    QImageReader::setAllocationLimit(kDecodeLimitMb);
    QImageReader reader(path);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

} // namespace devices::display
