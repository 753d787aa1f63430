#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace devices::display {

enum class MediaKind { image, video };

// The size limit of one advertising picture or video (5 MB).
inline constexpr qint64 kMaxMediaBytes = 5'242'880;

// The till's own folder of advertising media. Picked files are copied in
// under names made from their content, so the stored paths never point at
// files of the user's, and two pictures of the same name do not overwrite each
// other. The display shows only files inside it.
class MediaFolder {
public:
    // <application data>/secondaryScreen
    static QString root();
    static void setRootForTests(const QString& root); // empty: back to the default

    // The store's part of the folder: its id when made only of letters,
    // digits, "_" and "-", otherwise "default".
    static QString storeFolderName(const std::optional<QString>& otypeId);

    // Whether `path` names an existing file inside the folder (links resolved).
    static bool contains(const QString& path);

    enum class Failure { none, missing, tooLarge, unsupported, copyFailed };
    struct Imported {
        QString path;
        Failure failure = Failure::none;
    };
    // Copies `source` into <root>/<store>/<image|video>/ under a generated
    // name. Files above 5 MB, of another format or that cannot be read are
    // refused.
    static Imported importFile(const QString& source, MediaKind kind, const std::optional<QString>& otypeId);

    // Deletes a file of the folder; a path outside it is left alone (false).
    static bool removeFile(const QString& path);

    // Decodes a picture of the folder with a bounded allocation; a null image
    // for paths outside it, files above 5 MB and undecodable data.
    static QImage readPicture(const QString& path);
};

} // namespace devices::display
