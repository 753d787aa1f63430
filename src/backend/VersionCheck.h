#pragma once

#include "backend/HttpUtil.h"
#include "core/UserInfo.h"

#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

class QObject;

namespace backend {

class UpdateModel {
public:
    // GET "shopsale/appVersion/getAppVersion" (loading indicator): the version
    // record of "data"; none when the reply has none (offline too). A failed
    // call fails (shown already when `reported`), as does a record that
    // cannot be read (kind Format).
    static QCoro::Task<Result<std::optional<core::VersionInfo>>> checkVersionInfo(QObject* context);
};

// What the screens show for the version check: the update offer.
class UpdateUi {
public:
    virtual ~UpdateUi() = default;
    // Shows the offer for `record` over the window of `context` and
    // completes when it has closed.
    virtual QCoro::Task<void> showUpdateDialog(QObject* context, core::VersionInfo record, QString localVersion) = 0;
};

// How an update check that the cashier asked for ended.
enum class UpdateOutcome {
    Offered,  // the offer was shown
    UpToDate, // a version record came and offers nothing newer
    NotRun,   // no version record came: nothing is known about updates
};
struct UpdateCheck {
    UpdateOutcome outcome = UpdateOutcome::NotRun;
    bool told = false; // NotRun: the request layer has shown why already
};

// The version rules: which version is newer, when an update is offered and
// when it is forced. Version names are dotted numbers; the till's own is the
// application version.
class VersionCheck {
public:
    static QString getLocalVersionName();
    // True when `local` is older than `other`: parts compare as integers (a
    // part that is not one counts as 0), and a local name that runs out first
    // is older (1.2 is older than 1.2.0, 1.2.0 is not older than 1.2).
    static bool compareVersion(const QString& local, const QString& other);
    // Whether the stored record names a newer version; false without one.
    static bool haveNewVersion();
    // The offer cannot be closed: the record forces it or the till is below
    // the minimum version.
    static bool isForced(const core::VersionInfo& record, const QString& localVersion);

    // Shows the offer when one is due and answers whether it did. Nothing is
    // offered for a record with an empty address, version text or minimum
    // version, nor when the till is not older. A silent check offers only a
    // forced update.
    static QCoro::Task<bool> checkVersion(QObject* context, core::VersionInfo record, bool silent);
    // The login's check: silent; false without a record.
    static QCoro::Task<bool> checkVersionUpdate(QObject* context, std::optional<core::VersionInfo> record);
    // The cashier's check: fetches and stores a fresh record, then offers
    // any newer version.
    static QCoro::Task<UpdateCheck> checkUpdate(QObject* context);

    // The screens' side; not owned. Without one nothing is shown.
    static void setUi(UpdateUi* ui);
    static UpdateUi* ui();
};

} // namespace backend
