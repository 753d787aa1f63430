#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

// How a failed expectation prints a text and a list of texts: quoted UTF-8
// ("会员"), where gtest alone prints the bytes of the object ("2-byte object
// <…>"). gtest finds them by the type's namespace (Qt's, the global one).
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QStringList& texts, std::ostream* out);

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
