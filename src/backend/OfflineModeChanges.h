#pragma once

#include <QObject>

namespace backend {

// Tells screens that follow the offline switch (OfflineMode) when it turns:
// what a screen shows only online (a scan payment's button) is redrawn then,
// not only at the screen's next change of its own.
class OfflineModeChanges : public QObject {
    Q_OBJECT
public:
    static OfflineModeChanges& instance();

signals:
    void changed(bool offline);
};

} // namespace backend
