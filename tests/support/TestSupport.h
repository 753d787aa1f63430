#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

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

// Folder where tests may leave files for a reviewer (screenshots and the like).
QString artefactDir();

} // namespace testsupport
