#pragma once

#include <QObject>
#include <QString>

namespace goods {

// One key press of an on-screen keypad: a digit, ".", a multi-digit key such
// as "00", or the empty text for delete.
struct TextKeyboardValue {
    QString value;
};

// The application-wide bus of keypad keys. Every listener gets every key,
// after the sender's current step (queued on the event loop), in the order
// sent; keys are not stored.
class PtypeEventBusUtils : public QObject {
    Q_OBJECT
public:
    static PtypeEventBusUtils& instance();
    static void fire(const TextKeyboardValue& key);

signals:
    void keyPressed(const QString& value);

private:
    PtypeEventBusUtils() = default;
};

} // namespace goods
