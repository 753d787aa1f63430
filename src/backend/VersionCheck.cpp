/*
 * Fetches the back end's version record, compares it with the running application's version and
 * shows an update offer through a registered UI. checkUpdate takes the full path: fetch, store the
 * record through SpTool, then hand it to checkVersion, which decides and waits for the dialog to
 * close. checkVersionUpdate skips the fetch and works on its caller's record, while haveNewVersion
 * reads the stored one. These checks rest on compareVersion for what counts as older. The UI
 * pointer is shared by the whole process and has to be set before a dialog can appear.
 */
#include "backend/VersionCheck.h"

#include "backend/OfflineMode.h"
#include "core/Alive.h"
#include "core/Seams.h"
#include "settings/SpTool.h"

#include <QCoreApplication>
#include <QStringList>

namespace backend {

namespace {

UpdateUi*& updateUi()
{
    static UpdateUi* ui = nullptr;
    return ui;
}
TILL_SEAM("backend::VersionCheck::setUi", updateUi());

} // namespace

QCoro::Task<Result<std::optional<core::VersionInfo>>> UpdateModel::checkVersionInfo(QObject* context)
{
    auto r = co_await HttpUtil::request(context, QStringLiteral("shopsale/appVersion/getAppVersion"), NetMethod::GET,
                                        std::nullopt, true);
    if (r.isOfflineRefusal())
        co_return std::optional<core::VersionInfo>(); // offline: no record
    if (!r)
        co_return r.error();
    const core::Json* data = r->dataOrNull();
    if (!data)
        co_return std::optional<core::VersionInfo>();
    // A throw from fromJson becomes a failed Result here, so callers handle an unreadable record
    // like any other failed call.
    try {
        co_return std::optional(core::VersionInfo::fromJson(*data));
    } catch (const std::exception& e) {
        co_return RequestError::fromException(e);
    }
}

QString VersionCheck::getLocalVersionName() { return QCoreApplication::applicationVersion(); }

bool VersionCheck::compareVersion(const QString& local, const QString& other)
{
    const QStringList a = local.split(QLatin1Char('.'));
    const QStringList b = other.split(QLatin1Char('.'));
    const auto steps = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < steps; ++i) {
        if (i >= a.size())
            return true; // the local name ran out first
        if (i >= b.size())
            continue;
        // Parts compare as numbers, not as text: for 1.9.3 against 1.10.0 the first parts tie,
        // then 9 < 10 answers true, although "9" sorts after "10" as text.
        const long long x = a[i].toLongLong(); // 0 when not a number
        const long long y = b[i].toLongLong();
        if (x > y)
            return false;
        if (x < y)
            return true;
    }
    return false;
}

bool VersionCheck::haveNewVersion()
{
    std::optional<core::VersionInfo> stored;
    // A stored record that cannot be read counts as no update, so the caller gets an answer
    // instead of an exception.
    try {
        stored = settings::SpTool::getVersionInfo();
    } catch (const std::exception& e) {
        qWarning("version check: the stored version record cannot be read: %s", e.what());
        return false;
    }
    return stored && compareVersion(getLocalVersionName(), stored->versionName());
}

bool VersionCheck::isForced(const core::VersionInfo& record, const QString& localVersion)
{
    return record.forceUpdateAndroid || compareVersion(localVersion, record.minVersion);
}

QCoro::Task<bool> VersionCheck::checkVersion(QObject* context, core::VersionInfo record, bool silent)
{
    const core::Alive alive(context);
    if (record.updateUrl.isEmpty() || record.fullVersionAndroid.isEmpty() || record.minVersion.isEmpty() ||
        record.versionName().isEmpty())
        co_return false;
    const QString local = getLocalVersionName();
    if (!compareVersion(local, record.versionName()))
        co_return false;
    // With till 2.1.0, record 2.3.0, minimum 2.0.0 and no force flag, a silent check stops here. A
    // minimum of 2.2.0 would let it go on to the offer.
    if (silent && !isForced(record, local))
        co_return false;
    if (alive && updateUi())
        co_await updateUi()->showUpdateDialog(context, record, local);
    co_return true;
}

QCoro::Task<bool> VersionCheck::checkVersionUpdate(QObject* context, std::optional<core::VersionInfo> record)
{
    if (!record)
        co_return false;
    co_return co_await checkVersion(context, *record, true);
}

QCoro::Task<UpdateCheck> VersionCheck::checkUpdate(QObject* context)
{
    const core::Alive alive(context);
    const auto fetched = co_await UpdateModel::checkVersionInfo(context);
    if (!fetched)
        co_return UpdateCheck{UpdateOutcome::NotRun, fetched.error().reported};
    const std::optional<core::VersionInfo> record = fetched.value();
    if (!record) // offline the request layer has said so
        co_return UpdateCheck{UpdateOutcome::NotRun, OfflineMode::isOffline()};
    // Stored before the alive test, so haveNewVersion can use the record even when the context
    // went away during the fetch.
    co_await settings::SpTool::saveVersionInfo(*record);
    if (!alive)
        co_return UpdateCheck{UpdateOutcome::NotRun, true}; // nobody is left to tell
    const bool offered = co_await checkVersion(context, *record, false);
    co_return UpdateCheck{offered ? UpdateOutcome::Offered : UpdateOutcome::UpToDate, false};
}

void VersionCheck::setUi(UpdateUi* ui) { updateUi() = ui; }
UpdateUi* VersionCheck::ui() { return updateUi(); }

} // namespace backend
