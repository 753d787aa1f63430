#pragma once

#include "kit/pages/BaseCommonDialog.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <QTimer>

#include <optional>

namespace checkout {

// The code a scan dialog closed with, without the one line break a scanner
// may end it with ("123\n" and "123\r\n" are "123").
QString withoutTrailingLineBreak(QString code);

// The keyboard-wedge scan monitor: a scanner typing into the till looks like
// a fast keyboard. While it holds the focus it collects the typed text and
// reports it each time a code ends: with Enter, or with a pause of kPauseMs
// after the last key (a scanner set up without an Enter suffix), so what was
// typed before a pause never prefixes the next scan either.
class ScanCodeMonitor : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kPauseMs = 2000;
    using Clock = std::function<qint64()>; // milliseconds

    explicit ScanCodeMonitor(std::function<void(const QString&)> onCode, QWidget* parent = nullptr);
    // The clock a key's arrival is timed with (the pause timer keeps its own).
    void setClock(Clock clock) { clock_ = std::move(clock); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void endCode();

    std::function<void(const QString&)> onCode_;
    Clock clock_;
    QString collected_;
    qint64 lastKeyAt_ = 0;
    QTimer* pause_ = nullptr;
};

// The payment-code scan dialog: waits for the customer's payment code during
// scan-to-pay. A payment code (model::PayCode) from the scan monitor or the
// scanner plug-in closes it with that code; anything else is refused with a
// message while it waits on. It closes at most once, so a code delivered
// twice counts once and a code after the close reaches nobody. "取消" and the
// back key close it without a code. While it is open it is the scanner plug-in's receiver.
class ScannerDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    explicit ScannerDialog(QWidget* parent = nullptr);
    ~ScannerDialog() override;

    // The camera scan of a tablet; the desktop till has none.
    void doScan();
    bool isClosed() const { return closed_; }
    ScanCodeMonitor* monitor() const { return monitor_; }
    QWidget* cancelButton() const { return cancel_; }

protected:
    double dialogWidth() const override { return 650; }
    double dialogHeight() const override { return 480; }
    QWidget* buildTitle() override { return nullptr; }
    QWidget* buildContent() override;
    void showEvent(QShowEvent* event) override;
    void onCloseButtonClick() override { pop(std::nullopt); }

private:
    void pop(const std::optional<QString>& code);

    bool closed_ = false;
    QString cameraResult_;
    ScanCodeMonitor* monitor_ = nullptr;
    QWidget* cancel_ = nullptr;
};

// Shows the scan dialog over the window of `context` and completes with the
// payment code it closed with (what goes before a line break), or none.
QCoro::Task<std::optional<QString>> showScannerDialog(const QWidget* context);

} // namespace checkout
