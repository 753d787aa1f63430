#include "TestSupport.h"

#include <QDir>

void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '{';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        *out << (i == 0 ? " " : ", ");
        PrintTo(texts[i], out);
    }
    *out << (texts.isEmpty() ? "}" : " }");
}

namespace testsupport {

TempDataHome::TempDataHome()
    : dir_(std::make_unique<QTemporaryDir>())
    , previous_(qgetenv("XDG_DATA_HOME"))
{
    qputenv("XDG_DATA_HOME", dir_->path().toUtf8());
}

TempDataHome::~TempDataHome()
{
    if (previous_.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previous_);
}

QString TempDataHome::path() const { return dir_->path(); }

QString artefactDir()
{
    QString dir = qEnvironmentVariable("TILL_TEST_ARTEFACTS");
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/till-artefacts");
    QDir().mkpath(dir);
    return dir;
}

} // namespace testsupport
