#include "shell/home/LocalFilesScreens.h"

#include "core/Alive.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/BringToFront.h"

namespace shell {

LocalFilesScreens::LocalFilesScreens(QWidget* home)
    : QObject(home)
    , home_(home)
    , mend_(new localdb::LocalFilesMend(*this, home))
{
}

void LocalFilesScreens::tell(const QString& text)
{
    if (home_)
        kit::ZeltoToast::showInfo(home_, text);
}

void LocalFilesScreens::tellFailure(const QString& text)
{
    if (home_)
        kit::ZeltoToast::showError(home_, text);
}

QCoro::Task<void> LocalFilesScreens::showReport(const QString& title, const QString& text)
{
    if (!home_)
        co_return;
    // It comes unasked (at the start, or at any later read of the damaged
    // file), while another window may lie over the till's.
    kit::bringToFront(home_);
    kit::AlertDialogOptions o;
    o.title = title;
    o.content = text;
    o.actionLabels = QStringList{kReportButton};
    // Read, not tapped away.
    o.dismissOnTouchOutside = false;
    co_await kit::DialogUtil::showAlertDialog(home_, std::move(o));
}

} // namespace shell
