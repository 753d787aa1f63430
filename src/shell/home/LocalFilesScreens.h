#pragma once

#include "localdb/LocalFilesMend.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

namespace shell {

// The mend of damaged local files (localdb::LocalFilesMend) over a home
// frame: its words as toasts over the frame, the profile database's report
// as a dialog the cashier closes. Lives as long as the frame.
class LocalFilesScreens : public QObject, public localdb::LocalFilesUi {
public:
    explicit LocalFilesScreens(QWidget* home);

    localdb::LocalFilesMend& mend() { return *mend_; }

    void tell(const QString& text) override;
    void tellFailure(const QString& text) override;
    QCoro::Task<void> showReport(const QString& title, const QString& text) override;

    static inline const QString kReportButton = QStringLiteral("知道了");

private:
    QPointer<QWidget> home_;
    localdb::LocalFilesMend* mend_;
};

} // namespace shell
