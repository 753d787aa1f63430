#pragma once

#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

namespace settings {

// The operating system's credential store (the Secret Service through
// QtKeychain). Secrets never go to the preference file or its backup.
// Entries belong to this installation: the service name carries the
// application support folder, so two installations (or two tests) never see
// each other's entries.
class CredentialStore {
public:
    enum class Status { Ok, NotFound, Failed };
    struct ReadResult {
        Status status = Status::Failed;
        QString secret;
    };

    static QCoro::Task<ReadResult> read(const QString& key);
    static QCoro::Task<bool> write(const QString& key, const QString& secret);
    // True when the entry is gone afterwards (also when there was none).
    static QCoro::Task<bool> remove(const QString& key);

    static QString serviceName();

    // Loads the Secret Service's client library on a worker and returns at
    // once. QtKeychain loads it with its first job, on the calling thread:
    // in a run that has read nothing from the store (a profile without a
    // kept login) that job is the login's write, and the load held the
    // event loop for 10 to 110 ms. Later calls do nothing.
    static void loadClientAhead();

    // For tests of a refusing Secret Service (locked, or gone): while set, a
    // write whose key the hook names fails without reaching the store.
    static void setWriteRefusalForTesting(std::function<bool(const QString& key)> refuses);
};

} // namespace settings
