/*
 * Answers gallery calls from the files of one folder, holding no state but that folder's path.
 * invokeMethod passes the call to answer, which picks a branch by method name and builds nested
 * maps and lists, plain values or an error. The folder is listed anew for each gallery or page
 * request, so the replies follow changes on disk. Item ids are tested by isItem before a path is
 * returned or a picture is loaded.
 */
#include "kit/gallery/PhotoChannel.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace kit {

namespace {

backend::RequestError channelError(const QString& message)
{
    backend::RequestError e;
    e.kind = backend::RequestError::Kind::Other;
    e.message = message;
    return e;
}

// Callers lower the case of a file's suffix before looking it up, so entries added here must be
// lower case.
const QStringList& videoSuffixes()
{
    static const QStringList suffixes = {"mp4", "mov", "m4v", "avi", "mkv", "webm", "3gp"};
    return suffixes;
}

// Built once, on the first call, from what Qt's image plug-ins can read; a picture format without
// a plug-in is not listed.
const QStringList& imageSuffixes()
{
    static const QStringList suffixes = [] {
        QStringList out;
        for (const QByteArray& f : QImageReader::supportedImageFormats())
            out << QString::fromLatin1(f).toLower();
        return out;
    }();
    return suffixes;
}

} // namespace

// The absolute path doubles as the gallery's id, which answer compares as a plain string.
FolderPhotoChannel::FolderPhotoChannel(QString folder)
    : folder_(QDir(folder).absolutePath())
{
}

QStringList FolderPhotoChannel::files(int type) const
{
    QStringList out;
    const QFileInfoList entries = QDir(folder_).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& info : entries) {
        const QString suffix = info.suffix().toLower();
        const bool image = imageSuffixes().contains(suffix);
        const bool video = videoSuffixes().contains(suffix);
        // A type other than 0, 1 or 2 matches nothing and gives an empty list.
        if ((type == 0 && (image || video)) || (type == 1 && image) || (type == 2 && video))
            out << info.fileName();
    }
    return out;
}

bool FolderPhotoChannel::isItem(const QString& id) const
{
    const QFileInfo info(id);
    // The file must lie directly in the folder: for /a/b, the id /a/b/c/x.jpg has the directory
    // /a/b/c and is refused. A file deleted since it was listed fails isFile().
    return info.isAbsolute() && info.absoluteDir() == QDir(folder_) && info.isFile();
}

QCoro::Task<backend::Result<QVariant>> FolderPhotoChannel::invokeMethod(QString method, QVariantMap arguments)
{
    // Nothing is awaited, so the disk reads and the scaling run on the calling thread.
    co_return answer(method, arguments);
}

backend::Result<QVariant> FolderPhotoChannel::answer(const QString& method, const QVariantMap& arguments) const
{
    const QDir dir(folder_);
    if (method == QLatin1String("getGalleryList")) {
        const int type = arguments.value("type").toInt();
        QVariantMap gallery{{"id", folder_}, {"name", dir.dirName()}, {"length", files(type).size()}, {"isAll", true}};
        return QVariant(QVariantMap{{"data", QVariantList{gallery}}});
    }
    if (method == QLatin1String("getAssetWithGalleryId")) {
        if (arguments.value("id").toString() != folder_)
            return QVariant(QVariantMap{{"data", QVariantList{}}});
        const int type = arguments.value("type").toInt();
        const qsizetype page = arguments.value("page").toLongLong();
        const qsizetype size = arguments.value("pageSize").toLongLong();
        const QStringList names = files(type);
        QVariantList items;
        // With 120 names and a page size of 50, page 1 gives indexes 50 to 99, page 2 gives 100 to
        // 119 and page 3 starts at 150 and gives none. A missing pageSize reads as 0 and also
        // gives an empty list.
        for (qsizetype i = page * size; page >= 0 && size > 0 && i < names.size() && i < (page + 1) * size; ++i) {
            const bool video = videoSuffixes().contains(QFileInfo(names[i]).suffix().toLower());
            items << QVariantMap{{"id", dir.absoluteFilePath(names[i])}, {"title", names[i]}, {"type", video ? 2 : 1}};
        }
        return QVariant(QVariantMap{{"data", items}});
    }
    if (method == QLatin1String("getFullFile")) {
        const QString id = arguments.value("id").toString();
        if (!isItem(id))
            return channelError(QStringLiteral("no such item: %1").arg(id));
        return QVariant(id);
    }
    if (method == QLatin1String("getThumb")) {
        const QString id = arguments.value("id").toString();
        const QVariantMap option = arguments.value("option").toMap();
        QImage image;
        if (!isItem(id) || !image.load(id))
            return QVariant(); // a video or an unreadable picture has no thumbnail here
        const int w = option.value("width", 92).toInt();
        const int h = option.value("height", 92).toInt();
        // Scaled to cover the box, then cut from the middle: a 400 by 200 picture becomes 184 by
        // 92, and the copy starts at x = 46, y = 0.
        image = image.scaled(w, h, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        image = image.copy((image.width() - w) / 2, (image.height() - h) / 2, w, h);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", option.value("quality", 100).toInt());
        return QVariant(bytes);
    }
    return channelError(QStringLiteral("method not implemented: %1").arg(method));
}

} // namespace kit
