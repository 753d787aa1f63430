/*
 * Reads, writes and removes secrets through QtKeychain jobs, as coroutines that do not block the
 * event loop while a job runs. Each operation creates its own job under the shared service name,
 * lets run start it and wait for its end, and then turns the job's error into a status or a bool.
 * Failures are logged with the job's error text, not with the key or the secret.
 */
#include "settings/CredentialStore.h"

#include <QLibrary>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QCoro/QCoroSignal>
#include <memory>
#include <qt6keychain/keychain.h>

namespace settings {

namespace {

std::function<bool(const QString&)>& writeRefusal()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

// The caller keeps ownership of the job and must hold it until this returns.
template <class JobT>
QCoro::Task<QKeychain::Error> run(JobT* job)
{
    // QtKeychain jobs delete themselves after finishing by default. That would clash with the
    // caller's unique_ptr and with reading the error and the text afterwards.
    job->setAutoDelete(false);
    // A job may finish inside start(); start it once the await is in place.
    QTimer::singleShot(0, job, [job] { job->start(); });
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return job->error();
}

} // namespace

void CredentialStore::loadClientAhead()
{
#if defined(Q_OS_LINUX)
    static bool started = false;
    if (started)
        return;
    // Set before the worker starts, so a second call returns even while the library is still
    // loading.
    started = true;
    QThreadPool::globalInstance()->start([] {
        // The library QtKeychain's Secret Service backend opens by this name;
        // opening a library that is loaded already costs nothing. It stays
        // loaded: a QLibrary never unloads on destruction.
        QLibrary client(QStringLiteral("secret-1"), 0);
        client.load();
    });
#endif
}

QString CredentialStore::serviceName()
{
    // Qt derives this folder from the organisation and application names; changing either makes
    // existing entries unreachable.
    return QStringLiteral("till:") + QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QCoro::Task<CredentialStore::ReadResult> CredentialStore::read(const QString& key)
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(serviceName());
    // The key is a reference and is used only before the co_await, as the caller's string may be
    // gone after it.
    job->setKey(key);
    const QKeychain::Error error = co_await run(job.get());
    ReadResult result;
    if (error == QKeychain::NoError) {
        result.status = Status::Ok;
        result.secret = job->textData();
    } else if (error == QKeychain::EntryNotFound) {
        result.status = Status::NotFound;
    } else {
        // The status stays at its default, Failed, so callers can tell a store that did not answer
        // from a missing entry.
        qWarning("credential store: reading failed (%s)", qPrintable(job->errorString()));
    }
    co_return result;
}

void CredentialStore::setWriteRefusalForTesting(std::function<bool(const QString& key)> refuses)
{
    writeRefusal() = std::move(refuses);
}

QCoro::Task<bool> CredentialStore::write(const QString& key, const QString& secret)
{
    // The hook is tested first because calling an empty std::function throws.
    if (writeRefusal() && writeRefusal()(key)) {
        qWarning("credential store: writing failed (refused)");
        co_return false;
    }
    auto job = std::make_unique<QKeychain::WritePasswordJob>(serviceName());
    job->setKey(key);
    job->setTextData(secret);
    const QKeychain::Error error = co_await run(job.get());
    if (error != QKeychain::NoError)
        qWarning("credential store: writing failed (%s)", qPrintable(job->errorString()));
    co_return error == QKeychain::NoError;
}

QCoro::Task<bool> CredentialStore::remove(const QString& key)
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(serviceName());
    job->setKey(key);
    const QKeychain::Error error = co_await run(job.get());
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        qWarning("credential store: removing failed (%s)", qPrintable(job->errorString()));
    co_return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

} // namespace settings
