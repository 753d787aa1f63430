/*
 * Runs the customer display as a separate process that the till drives over a local socket. The
 * arguments decide whether this process is a display at all; if so, a screen is chosen, the window
 * is built and the event loop runs until the till's connection drops or the application quits. A
 * receiver takes one connection, cuts the incoming bytes into lines and handles each JSON object,
 * either as a reserved call that shows, hides or inspects the window, or as a method call on the
 * window's state.
 */
#include "shell/display/DisplayApp.h"

#include "devices/display/DisplayProcess.h"
#include "devices/display/DisplayRecords.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "shell/display/DisplayWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScreen>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace shell::display {
namespace {

// A window's calls are small (rows, paths, plans); anything larger is broken.
constexpr qsizetype kMaxCallBytes = 8 * 1024 * 1024;
constexpr int kReadyDelayMs = 1000;
constexpr const char* kProbeEnvironment = "TILL_DISPLAY_PROBE";

bool fromParent(QLocalSocket* socket)
{
#ifdef Q_OS_LINUX
    // The kernel supplies the peer's process and user ids, so they do not depend on anything the
    // other side sends. Once the till has ended, getppid() names another process and a late
    // connection no longer matches.
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.pid == getppid() && cred.uid == getuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}

// On the till's own screen the display lies below the till's window. The
// stays-on-bottom hint asks a window manager for that; without one (a till
// on a bare X server, no desktop) nothing honours it, and a window shown
// later lies on top of the till's. So each time it shows, the window also
// puts itself at the bottom of the stack, which the window system does
// itself, with or without a manager.
class StaysBelowTheTill : public QObject {
public:
    using QObject::QObject;
    // Installed on the display window only, which the cast to QWidget relies on; returning false
    // lets the event go on to the window.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            static_cast<QWidget*>(watched)->lower();
        return false;
    }
};

} // namespace

DisplayStart parseDisplayStart(const QStringList& arguments)
{
    DisplayStart start;
    // arguments[0] is the program itself.
    if (arguments.size() < 2 || arguments.at(1) != QLatin1String(devices::display::kMultiWindowArgument))
        return start;
    bool ok = false;
    // With the window id "1" this is the display; "2", "abc" or a missing id give otherWindow,
    // since ok starts out false and toLongLong leaves it false for text that is no number.
    const long long id = arguments.size() > 2 ? arguments.at(2).toLongLong(&ok) : 0;
    if (!ok || id != 1) {
        start.kind = DisplayStart::Kind::otherWindow;
        return start;
    }
    start.kind = DisplayStart::Kind::display;
    if (arguments.size() > 3 && !arguments.at(3).isEmpty()) {
        if (auto parsed = core::parseJson(arguments.at(3).toUtf8()))
            start.startArgument = devices::display::objectOrEmpty(*parsed);
    }
    return start;
}

DisplayReceiver::DisplayReceiver(DisplayWindow* window, QObject* parent) : QObject(parent), window_(window) {}

DisplayReceiver::~DisplayReceiver() = default;

bool DisplayReceiver::listen(const QString& socketPath)
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A name that is taken is not taken over: someone else made it.
    if (!server_->listen(socketPath)) {
        qWarning("customer display: cannot listen: %s", qPrintable(server_->errorString()));
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &DisplayReceiver::onNewConnection);
    return true;
}

void DisplayReceiver::onNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // peer_ is never cleared, so one process serves one connection for its whole life; a
        // second socket, or one that fails a required parent check, is dropped.
        if (peer_ || (requireParent_ && !fromParent(socket))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        peer_ = socket;
        // Sockets from nextPendingConnection() are children of the server; here the receiver
        // becomes the owner, so the connection no longer hangs on server_.
        peer_->setParent(this);
        connect(peer_, &QLocalSocket::readyRead, this, &DisplayReceiver::readCalls);
        connect(peer_, &QLocalSocket::disconnected, this, &DisplayReceiver::tillGone);
        // The one connection is made: nobody else gets in.
        server_->close();
        // Bytes that came before readyRead was connected may raise no new signal, so they are read
        // here.
        readCalls();
    }
}

void DisplayReceiver::readCalls()
{
    buffer_.append(peer_->readAll());
    qsizetype end;
    // Reads need not match lines: with one and a half calls in the buffer, one is handled and the
    // half is kept until the rest arrives. The size limit is checked after this loop, so it weighs
    // only the unfinished line.
    while ((end = buffer_.indexOf('\n')) >= 0) {
        const QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        if (auto call = core::parseJson(line); call && call->is_object())
            handle(*call);
    }
    if (buffer_.size() > kMaxCallBytes)
        buffer_.clear();
}

void DisplayReceiver::handle(const core::Json& call)
{
    const QString method = core::lenient::string(call, "method").value_or(QString());
    const core::Json* found = core::find(call, "arguments");
    const core::Json arguments = found ? devices::display::objectOrEmpty(*found) : core::Json::object();
    if (method == QLatin1String("_window")) {
        window_->setVisible(core::lenient::boolean(arguments, "visible").value_or(false));
        return;
    }
    if (method == QLatin1String("_probe")) {
        // Any non-empty value turns the probe on, "0" too; otherwise the call gets no reply.
        if (qEnvironmentVariableIsEmpty(kProbeEnvironment))
            return;
        core::Json reply = core::Json::object();
        reply["ready"] = window_->isReady();
        reply["visible"] = window_->isVisible();
        const QRect at = window_->geometry();
        reply["geometry"] = core::Json::array({at.x(), at.y(), at.width(), at.height()});
        reply["below"] = window_->windowFlags().testFlag(Qt::WindowStaysOnBottomHint);
        reply["takesFocus"] = !window_->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)
            && !window_->testAttribute(Qt::WA_ShowWithoutActivating);
        reply["texts"] = core::Json::array();
        for (const QString& t : window_->shownTexts())
            reply["texts"].push_back(core::sstr(t));
        reply["pictures"] = core::Json::array();
        for (const QString& p : window_->shownPictureStates())
            reply["pictures"].push_back(core::sstr(p));
        // A picture of the window as the shopper sees it (PNG, base64).
        if (core::lenient::boolean(arguments, "screenshot").value_or(false)) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            window_->grab().save(&buffer, "PNG");
            reply["screenshot"] = png.toBase64().toStdString();
        }
        QByteArray out = core::dumpJson(reply);
        out.append('\n');
        peer_->write(out);
        return;
    }
    // Calls that come before setReady() are dropped, not kept for later.
    if (window_->isReady())
        window_->state().onMethodCall(method, arguments);
}

DisplayPlacement placeDisplay(const std::vector<QRect>& screens, std::size_t tillScreen, QSize designSize)
{
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (i != tillScreen)
            return {i, screens[i], true};
    const QRect shared = tillScreen < screens.size() ? screens[tillScreen] : QRect(QPoint(), designSize);
    // On a single 1920x1080 screen a 1280x720 window lands at (320, 180). With no screens at all,
    // the design rectangle at the origin stands in for the screen.
    QRect centred(QPoint(), designSize);
    centred.moveCenter(shared.center());
    return {tillScreen, centred, false};
}

bool runSecondaryWindowApp(const QStringList& arguments)
{
    const DisplayStart start = parseDisplayStart(arguments);
    if (start.kind == DisplayStart::Kind::notDisplay)
        return false;
    if (start.kind == DisplayStart::Kind::otherWindow)
        return true;

    // The till takes the primary screen.
    std::vector<QRect> screens;
    std::size_t tillScreen = 0;
    const QList<QScreen*> all = QGuiApplication::screens();
    for (QScreen* s : all) {
        if (s == QGuiApplication::primaryScreen())
            tillScreen = screens.size();
        screens.push_back(s->geometry());
    }
    const DisplayPlacement place = placeDisplay(screens, tillScreen, QSize(1280, 720));
    kit::ScreenAdapter::setup(place.geometry.size());
    DisplayWindow window;
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    // The flags are changed before the window is shown, because setWindowFlag() hides a window
    // that is already visible.
    window.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    StaysBelowTheTill staysBelow;
    if (!place.ownScreen) {
        window.setWindowFlag(Qt::WindowStaysOnBottomHint);
        window.installEventFilter(&staysBelow);
    }
    if (place.screen < std::size_t(all.size()))
        window.setScreen(all.at(qsizetype(place.screen)));
    window.setGeometry(place.geometry);
    DisplayReceiver receiver(&window);
    const QString socketPath = qEnvironmentVariable(devices::display::kSocketEnvironment);
    QObject::connect(&receiver, &DisplayReceiver::tillGone, qApp, &QCoreApplication::quit);
    // Started by hand, without a till to drive it: the window shows itself.
    if (socketPath.isEmpty())
        window.show();
    // exec() below keeps this function's locals alive, which the lambda captures by reference. New
    // connections are delivered by the event loop, so the window is marked ready and given its
    // start argument before a call is read.
    QTimer::singleShot(kReadyDelayMs, &window, [&] {
        if (!socketPath.isEmpty())
            receiver.listen(socketPath);
        window.setReady();
        window.state().applyStart(start.startArgument);
    });
    QApplication::exec();
    return true;
}

} // namespace shell::display
