#pragma once

#include "devices/display/SecondaryScreen.h"

#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <memory>

class QLocalSocket;
class QProcess;
class QTimer;

namespace devices::display {

// The start arguments of a display process: "multi_window", the window id and
// the JSON start argument. The socket's name travels in the environment, out
// of sight of other users' process lists.
inline constexpr const char* kMultiWindowArgument = "multi_window";
inline constexpr const char* kSocketEnvironment = "TILL_DISPLAY_SOCKET";
// The socket's file name starts with it, in the user's runtime folder.
inline constexpr const char* kDisplaySocketPrefix = "till-display-";

// A start argument must fit one command-line argument. A bill too long for
// that starts the window without its rows; they follow as the first call once
// the window listens. Answers the start argument to pass and that call's
// arguments (nullopt when everything fits).
inline constexpr qsizetype kMaxStartArgumentBytes = 64 * 1024;
std::pair<core::Json, std::optional<core::Json>> splitStartArgument(const core::Json& start);

// One line of the display protocol: {"method": name, "arguments": {...}} and "\n".
QByteArray encodeCall(const QString& method, const core::Json& arguments);

// The display window as a second process of this program. It listens on a
// private local socket whose random name this side chooses; this side keeps
// connecting until the window's receiver is up. Calls made before that are
// lost (the start argument carries the first content); the wanted visibility
// is kept and sent once connected. The display ends with this process, also
// when this one is killed: the system ends it when its parent dies, and it
// ends itself when its connection closes.
class DisplayProcess : public QObject, public SecondaryWindowFacility {
    Q_OBJECT
public:
    DisplayProcess();
    ~DisplayProcess() override;

    // The program to start (this program by default) and extra environment (tests).
    void setProgram(const QString& program) { program_ = program; }
    void setExtraEnvironment(const QProcessEnvironment& env) { extraEnv_ = env; }
    // Where the display that runs is recorded, for the next start to end it
    // should this till end without ending it (DisplayLeftBehind.h); none by
    // default.
    void setRecordPath(const QString& path) { recordPath_ = path; }

    bool createWindow(const core::Json& startArgument) override;
    bool hasWindow() override;
    void invoke(const QString& method, const core::Json& arguments) override;
    void setWindowVisible(bool visible) override;

    bool connected() const;
    qint64 processId() const;
    // Ends the display process.
    void close();

signals:
    void connectedToWindow();
    // A line the window sent back (only its test probe answers).
    void replied(const core::Json& reply);

private:
    void tryConnect();
    void readReplies();

    QString program_;
    QProcessEnvironment extraEnv_;
    QString recordPath_;
    QString socketPath_;
    std::unique_ptr<QProcess> process_;
    QLocalSocket* socket_ = nullptr;
    QTimer* retry_ = nullptr;
    int attempts_ = 0;
    bool visible_ = false;
    std::optional<core::Json> pendingGoods_;
    QByteArray inbox_;
};

} // namespace devices::display
