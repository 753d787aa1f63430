#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace kittest {

// Collects the warnings and errors Qt and the till log while it lives, so a
// test can show that something late ran without complaint.
class KitMessageCatcher {
public:
    KitMessageCatcher() : previous_(qInstallMessageHandler(&KitMessageCatcher::handle)) { current() = this; }
    ~KitMessageCatcher()
    {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    KitMessageCatcher(const KitMessageCatcher&) = delete;
    KitMessageCatcher& operator=(const KitMessageCatcher&) = delete;

    const QStringList& messages() const { return messages_; }

private:
    static KitMessageCatcher*& current()
    {
        static KitMessageCatcher* catcher = nullptr;
        return catcher;
    }
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && current())
            current()->messages_.push_back(message);
    }
    QtMessageHandler previous_;
    QStringList messages_;
};

} // namespace kittest
