#pragma once

#include "backend/RequestError.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace kit {

// The gallery of the platform, reached like a native method channel: a method
// name and a map of arguments, answered with a value of the standard codec
// (QVariantMap, QVariantList, QString, QByteArray, numbers, or an invalid
// QVariant for an absent reply). On Android the native plug-in answers; on
// the desktop FolderPhotoChannel answers from a folder of pictures.
class PhotoChannel {
public:
    static constexpr const char* name = "com.zolto.zoltoPhoto";

    virtual ~PhotoChannel() = default;
    virtual QCoro::Task<backend::Result<QVariant>> invokeMethod(QString method, QVariantMap arguments) = 0;
};

// The desktop's gallery: the pictures (and videos) directly in one folder the
// cashier chose, by file name, as a single gallery that holds all items. An
// item's id is its file's absolute path; ids of files outside the folder are
// refused.
class FolderPhotoChannel : public PhotoChannel {
public:
    explicit FolderPhotoChannel(QString folder);

    QCoro::Task<backend::Result<QVariant>> invokeMethod(QString method, QVariantMap arguments) override;

    // The file names the gallery lists for a pick-type number (0 all, 1
    // pictures, 2 videos), in display order.
    QStringList files(int type) const;

private:
    backend::Result<QVariant> answer(const QString& method, const QVariantMap& arguments) const;
    bool isItem(const QString& id) const;

    QString folder_;
};

} // namespace kit
