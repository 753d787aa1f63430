#pragma once

#include "core/Json.h"

#include <QObject>
#include <QRect>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace shell::display {

class DisplayWindow;

// What a process's arguments ask for: nothing (this process is the till), a
// window other than the display (nothing runs), or the display window with
// its start argument (any text that is not a JSON object gives {}).
struct DisplayStart {
    enum class Kind { notDisplay, otherWindow, display };
    Kind kind = Kind::notDisplay;
    core::Json startArgument = core::Json::object();
};
DisplayStart parseDisplayStart(const QStringList& arguments);

// Where the display window goes. With a screen besides the till's (the
// first other one) it fills that screen, where the shopper looks. On the
// till's own screen it keeps its design size, centred, and lies below the
// till's window, so it never covers the till's dialogs. It never takes the
// keyboard from the till in either case (a keyboard-wedge scanner types into
// the till).
struct DisplayPlacement {
    std::size_t screen = 0; // index into the screens given
    QRect geometry;
    bool ownScreen = false;
};
DisplayPlacement placeDisplay(const std::vector<QRect>& screens, std::size_t tillScreen, QSize designSize);

// The display side of the private socket: it listens under the name the till
// gave it, with access for this user only, takes the first connection that
// comes from its parent process and then stops listening. Each line is one
// named call; lines that are not JSON objects are dropped, and the buffer is
// bounded. When the till goes, the display ends.
class DisplayReceiver : public QObject {
    Q_OBJECT
public:
    DisplayReceiver(DisplayWindow* window, QObject* parent = nullptr);
    ~DisplayReceiver() override;
    bool listen(const QString& socketPath);
    // Whether connections must come from the parent process (on by default).
    void setRequireParent(bool require) { requireParent_ = require; }

signals:
    void tillGone();

private:
    void onNewConnection();
    void readCalls();
    void handle(const core::Json& call);

    DisplayWindow* window_;
    QLocalServer* server_ = nullptr;
    QLocalSocket* peer_ = nullptr;
    QByteArray buffer_;
    bool requireParent_ = true;
};

// The start-up branch of the program: true when this process was started as
// a display window (it then ran the window until it closed, or ran nothing
// for another window id); false when it is the till.
bool runSecondaryWindowApp(const QStringList& arguments);

} // namespace shell::display
