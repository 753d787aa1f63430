#pragma once

#include "backend/VersionCheck.h"
#include "core/UserInfo.h"
#include "kit/nav/Navigator.h"

#include <QWidget>
#include <QCoro/QCoroTask>

#include <functional>

class QLabel;

namespace kit {
class ZeltoButton;
}

namespace shell {

// The white rounded box the update dialogs share: a title row with a thin
// line under it, the body, and a row of buttons.
class UpdateBox : public QWidget {
    Q_OBJECT
public:
    UpdateBox(const QString& title, double widthUnits, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    QWidget* body() const { return body_; }
    QWidget* buttons() const { return buttons_; }
    kit::ZeltoButton* addButton(const QString& text, bool filled, std::function<void()> onTap);
    void close(const QVariant& result = {});

private:
    QWidget* body_;
    QWidget* buttons_;
};

// The update offer: current and newest version, the release notes and
// " 立即更新 ". A forced offer has no " 取消 " and neither the back key nor
// a tap beside it closes it.
class UpdateDialog : public UpdateBox, public kit::RouteBackHandler {
    Q_OBJECT
public:
    UpdateDialog(core::VersionInfo record, QString localVersion, QWidget* parent = nullptr);

    bool forceUpdate() const { return forceUpdate_; }
    kit::ZeltoButton* cancelButton() const { return cancel_; }
    kit::ZeltoButton* updateButton() const { return update_; }
    QLabel* notes() const { return notes_; }

    void handleBack() override;

private:
    core::VersionInfo record_;
    bool forceUpdate_;
    kit::ZeltoButton* cancel_ = nullptr;
    kit::ZeltoButton* update_ = nullptr;
    QLabel* notes_ = nullptr;
};

// "当前已是最新版本，无需更新" with " 确定 ".
class NewestVersionDialog : public UpdateBox {
    Q_OBJECT
public:
    explicit NewestVersionDialog(QWidget* parent = nullptr);
    static inline const QString kText = QStringLiteral("当前已是最新版本，无需更新");
};

// The install step of an accepted offer, only for an https address with a
// host. On the desktop road the installer's address (updateUrl + "_" +
// version + ".exe") opens in the system browser and the till itself runs
// nothing it downloads; on the tablet road the package (".apk") downloads in
// UpdateProgressDialog and goes to the system installer. False when it was
// refused.
bool installUpdate(QWidget* context, const core::VersionInfo& record, bool forced = false);
inline const QString kUnsafeUpdateMessage = QStringLiteral("更新地址不安全，请联系客服或者前往官网下载");

// The cashier's update check (the update button, the version card): an
// offer, "no update due" only when a version record came, or a message that
// the check could not run.
QCoro::Task<backend::UpdateCheck> runUpdateCheck(QWidget* context);
inline const QString kCheckNotRunMessage = QStringLiteral("未能获取版本信息，请稍后再试");

// Makes the version check show its offer with UpdateDialog.
void installUpdateUi();
backend::UpdateUi* shellUpdateUi();

// The red dot that tells a newer version is known (the app bar's update
// button, the version card); it takes no taps.
class NewVersionDot : public QWidget {
    Q_OBJECT
public:
    NewVersionDot(int side, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace shell
