#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace kit {

// A keyboard-wedge scanner types a code and Enter into whatever holds the
// keyboard. While a screen waits on a choice over it (the goods or unit
// picker of a scan), that is the picker, which takes no text: the keys would
// be lost. While the screen is held, the keys no widget of its window took
// are gathered into codes; each code is handed to `onCode` in order once the
// screen is no longer held. Keys a text field takes stay the field's.
class ScannerKeys : public QObject {
    Q_OBJECT
public:
    ScannerKeys(QWidget* screen, std::function<void(QString code)> onCode);
    ~ScannerKeys() override;

    // Held while it lives: a scan or choice at work. Holds nest.
    using Hold = std::shared_ptr<void>;
    Hold hold();
    bool held() const { return holds_ > 0; }
    // The codes gathered and not yet handed on.
    QStringList waiting() const { return waiting_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void released();
    void handOn();

    QPointer<QWidget> screen_;
    QPointer<QWidget> window_;
    std::function<void(QString)> onCode_;
    int holds_ = 0;
    QString typed_;
    QStringList waiting_;
};

} // namespace kit
