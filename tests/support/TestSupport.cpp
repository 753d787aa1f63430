/*
 * Support for the till's tests: readable gtest output, bounded waits that report where they ran
 * out, and two guards that change process-wide state for their lifetime. One guard redirects
 * XDG_DATA_HOME, the other replaces Qt's message handler, and both put back in their destructors
 * what they found. A wait that runs out reads the awaiting line from the test's source to name the
 * step in its failure. Screenshots and similar files go to a folder the environment can choose.
 */
#include "TestSupport.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QTime>
#include <QVariant>
#include <gtest/gtest.h>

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

void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"';
    // Printable ASCII stays as it is, a quote or backslash gets a backslash before it, and any
    // other byte becomes two hex digits: a newline (0x0a) prints as \x0a, its high half 0 and its
    // low half 10 picking the digits.
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            *out << '\\' << c;
        else if (u >= 0x20 && u < 0x7f)
            *out << c;
        else
            *out << "\\x" << "0123456789abcdef"[u >> 4] << "0123456789abcdef"[u & 15];
    }
    *out << '"';
}

void PrintTo(const QDate& date, std::ostream* out)
{
    *out << (date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string("invalid date"));
}

void PrintTo(const QTime& time, std::ostream* out)
{
    *out << (time.isValid() ? time.toString(Qt::ISODateWithMs).toStdString() : std::string("invalid time"));
}

void PrintTo(const QDateTime& when, std::ostream* out)
{
    *out << (when.isValid() ? when.toString(Qt::ISODateWithMs).toStdString() : std::string("invalid date-time"));
}

void PrintTo(const QVariant& value, std::ostream* out)
{
    if (!value.isValid()) {
        *out << "QVariant()";
        return;
    }
    *out << "QVariant(" << value.typeName() << ", ";
    PrintTo(value.toString(), out);
    *out << ')';
}

namespace testsupport {

namespace {

// The text of a line of a test's source, trimmed; empty when the file is not
// at hand. The compiler may have been given the file by a path relative to
// the build folder: the part from "tests/" on is looked up in the sources.
QString sourceLine(const char* file, unsigned line)
{
    const QString given = QString::fromUtf8(file);
    QStringList paths{given};
    // A path such as "../tests/transfer/A.cpp" is cut at its last "tests/" and tried again under
    // TILL_SOURCE_DIR, after the path as given.
    const qsizetype at = given.lastIndexOf(QStringLiteral("tests/"));
    if (at >= 0)
        paths << QStringLiteral(TILL_SOURCE_DIR "/") + given.mid(at);
    for (const QString& path : paths) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&f);
        for (unsigned n = 1; !in.atEnd(); ++n) {
            const QString text = in.readLine();
            if (n == line)
                return text.trimmed();
        }
    }
    return {};
}

} // namespace

// Records the failure at the caller's line, then throws: ADD_FAILURE_AT alone is non-fatal and
// would let the test run on past a step that has not ended.
void waitRanOut(int ms, const std::source_location& where)
{
    const QString text = sourceLine(where.file_name(), where.line());
    const std::string what = text.isEmpty() ? std::string("the step awaited here") : "`" + text.toStdString() + "`";
    const std::string message = "waited " + std::to_string(ms) + " ms for " + what + ", and it had not ended";
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << message;
    throw WaitRanOut(message);
}

TempDataHome::TempDataHome()
    : dir_(std::make_unique<QTemporaryDir>())
    , previous_(qgetenv("XDG_DATA_HOME"))
{
    qputenv("XDG_DATA_HOME", dir_->path().toUtf8());
}

// Runs before the members are destroyed, so the variable no longer names the folder when that is
// removed. An empty previous value counts as unset.
TempDataHome::~TempDataHome()
{
    if (previous_.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previous_);
}

QString TempDataHome::path() const { return dir_->path(); }

namespace {
CapturedLog* g_capturing = nullptr;
}

CapturedLog::CapturedLog(QString category)
    : category_(std::move(category))
{
    if (g_capturing)
        ADD_FAILURE() << "a log is captured already";
    // Set before the handler goes in, since handle() is a plain function to Qt and finds its
    // object through this pointer.
    g_capturing = this;
    previous_ = qInstallMessageHandler(&CapturedLog::handle);
}

CapturedLog::~CapturedLog()
{
    // The old handler returns first; with the pointer cleared before it, handle() would drop
    // messages.
    qInstallMessageHandler(previous_);
    g_capturing = nullptr;
}

QStringList CapturedLog::lines() const { return lines_; }

QStringList CapturedLog::linesWith(const QString& text) const
{
    return lines_.filter(text);
}

void CapturedLog::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    CapturedLog* self = g_capturing;
    if (self && context.category && self->category_ == QLatin1String(context.category)) {
        self->lines_ << message;
        return;
    }
    if (self && self->previous_)
        self->previous_(type, context, message);
}

QString artefactDir()
{
    QString dir = qEnvironmentVariable("TILL_TEST_ARTEFACTS");
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/till-artefacts");
    QDir().mkpath(dir);
    return dir;
}

} // namespace testsupport
