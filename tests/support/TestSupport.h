#pragma once

#include "BoundedWait.h"
#include "ValuePrinters.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <memory>
#include <ostream>


namespace testsupport {

// Points the application support folder (XDG_DATA_HOME) at a fresh temporary
// folder for the lifetime of the object, so tests never share stored files.
class TempDataHome {
public:
    TempDataHome();
    ~TempDataHome();
    QString path() const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QByteArray previous_;
};

// Keeps what the till logs in one category (qCInfo(category) and the like)
// while the object lives: the record the till leaves for whoever reads its
// log later. Other messages go on to the handler before. One at a time.
class CapturedLog {
public:
    explicit CapturedLog(QString category);
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // The messages kept, oldest first.
    QStringList lines() const;
    // Those that contain `text`.
    QStringList linesWith(const QString& text) const;

private:
    QString category_;
    QStringList lines_;
    void (*previous_)(QtMsgType, const QMessageLogContext&, const QString&) = nullptr;
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
};

// Folder where tests may leave files for a reviewer (screenshots and the like).
QString artefactDir();

} // namespace testsupport
