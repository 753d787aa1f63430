#pragma once

#include "kit/pages/SelectDialogs.h"

#include <QPointer>
#include <QString>
#include <QStringList>

namespace shell {

// A device list of the settings (the printers, the USB devices a scale is
// chosen from): one row per device, by name, or, when there is none, a line
// that says so and why. A tap closes it with the row's index.
class DeviceListDialog : public kit::SingleSelectDialog {
    Q_OBJECT
public:
    explicit DeviceListDialog(QString title, QWidget* parent = nullptr);

    // The line shown instead of rows; "" when there is none.
    QString note() const { return note_; }
    // The names listed, in their order.
    QStringList names() const { return names_; }
    // Shows these rows, or the note when there are none.
    void showRows(const QStringList& names, const QString& note);

protected:
    QWidget* buildContent() override;

private:
    void redraw();

    QStringList names_;
    QString note_;
    QPointer<QWidget> list_;
};

} // namespace shell
