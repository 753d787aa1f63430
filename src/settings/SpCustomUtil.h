#pragma once

#include "core/Json.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace settings {

// The till's key-value preference file ("shared_preferences.json" in the
// application support folder) and its backup beside it.
//
// The whole store is held in memory: reads never touch the disk, and a write
// changes the in-memory value at once. The file follows: a write schedules
// one flush, which hands the store's text to the preference writer (one
// thread, writes in the order asked); it rewrites the file through a
// temporary file, a sync and an atomic rename, so a crash leaves either the
// old or the new file, and the event loop never waits for the disk. Both
// files are readable by the user only.
//
// Values are texts, integers, booleans or lists of texts. Objects are kept as
// their JSON text, lists of objects as a list of JSON texts.
//
// A preference file found damaged when the store opens (a power cut, a full
// disk) is set aside, never overwritten: its bytes go to
// "shared_preferences_damaged_<time>.json" beside it. The store then takes
// the backup's values and writes them as the new preference file; only when
// the backup is damaged or missing too does it start with the defaults. What
// happened waits in takeOpenDamage() for the login screen to tell the cashier.
class SpCustomUtil : public QObject {
    Q_OBJECT
public:
    // What opening the store did about a damaged preference file.
    enum class OpenDamage {
        None,
        RestoredFromBackup, // the backup's values are in use
        DefaultsInUse,      // the backup was damaged or missing too
    };
    static inline const QString kRestoredFromBackupMessage =
        QStringLiteral("本地设置文件已损坏，已从备份恢复。最近一次登录之后修改的设置需要重新设置。");
    // Only what the cashier can do: log in again (offline too, from what the
    // local database keeps) and set the printer and the like again on the
    // settings screen. The login-centre address is an installation setting
    // no screen sets: its default is in use, and where that is not this
    // till's, only the support can help.
    static inline const QString kDefaultsInUseMessage =
        QStringLiteral("本地设置文件及其备份都已损坏，已改用默认设置。请重新登录（无网络时可用离线登录），"
                       "登录后在“系统配置”中重新设置打印机等设置；如无法登录，请联系技术支持。");

    ~SpCustomUtil() override;

    // Opens the store on first use and returns the one accessor.
    static QCoro::Task<SpCustomUtil*> getInstance();
    // The same, for start-up code and tests that cannot await; opening reads
    // one small file.
    static SpCustomUtil* open();
    static bool isOpen();
    // Writes what is pending and forgets the accessor, so the next open reads
    // the file again (tests move the application support folder in between).
    // A damage not yet taken is forgotten with it.
    static void close();

    // The damage the last opening met and nobody has told yet; taking it
    // leaves None, so the cashier is told once.
    static OpenDamage takeOpenDamage();
    // The cashier's words for a damage; empty for None.
    static QString openDamageMessage(OpenDamage damage);

    static QString preferencesPath();
    static QString backupPath();

    static bool contains(const QString& key);

    static QString getString(const QString& key);
    static QCoro::Task<bool> putString(const QString& key, const QString& value);
    static long long getInt(const QString& key);
    static QCoro::Task<bool> putInt(const QString& key, long long value);
    static bool getBool(const QString& key);
    // The stored integer or boolean; nullopt when none of that kind is kept.
    static std::optional<long long> findInt(const QString& key);
    static std::optional<bool> findBool(const QString& key);
    static QCoro::Task<bool> putBool(const QString& key, bool value);
    static std::optional<QStringList> getStringList(const QString& key);
    static QCoro::Task<bool> putStringList(const QString& key, const QStringList& value);
    static QCoro::Task<bool> remove(const QString& key);

    // Objects as JSON text. The getters throw core::JsonReadError when the
    // stored text is not a JSON object.
    static QCoro::Task<bool> putObject(const QString& key, const core::Json& map);
    static std::optional<core::Json> getObject(const QString& key);
    static QCoro::Task<bool> putObjectList(const QString& key, const std::vector<core::Json>& list);
    static std::optional<std::vector<core::Json>> getObjectList(const QString& key);
    template <class T>
    static std::vector<T> getObjList(const QString& key, const std::function<T(const core::Json&)>& build)
    {
        std::vector<T> out;
        if (auto maps = getObjectList(key)) {
            out.reserve(maps->size());
            for (const auto& m : *maps)
                out.push_back(build(m));
        }
        return out;
    }

    // Copies the preference file (after writing what is pending) to the
    // backup, through a temporary file and a rename: a failed backup leaves
    // the previous one in place. Never reports a failure. Both steps run on
    // the preference writer; what is saved after the call is not in the copy.
    static QCoro::Task<void> backupPreferences();
    // Puts the backup back: the backup is read and parsed whole first; only a
    // readable backup replaces the preference file (atomically). The file it
    // replaces is moved aside, never deleted, and an unreadable backup leaves
    // an empty store with the damaged file moved aside. The store is then
    // reloaded from the file.
    static QCoro::Task<void> restorePreferencesFromBackup();

    // Writes pending changes now, on the calling thread, after the writes
    // handed to the preference writer; true when the file holds the memory.
    static bool flush();

    // For tests that simulate a crash: called before each atomic file
    // replacement with the target path; returning false abandons the
    // replacement as if the process had died before the rename.
    static void setReplaceHookForTesting(std::function<bool(const QString& target)> hook);

private:
    explicit SpCustomUtil(QObject* parent = nullptr);

    struct FlushWaiter {
        unsigned long long generation;
        std::coroutine_handle<> handle;
        bool* result;
    };
    struct FlushAwaiter {
        SpCustomUtil* store;
        unsigned long long generation;
        bool result = false;
        bool await_ready() noexcept
        {
            if (store->flushedGeneration_ < generation)
                return false;
            result = store->lastFlushOk_;
            return true;
        }
        void await_suspend(std::coroutine_handle<> h) { store->waiters_.push_back({generation, h, &result}); }
        bool await_resume() const noexcept { return result; }
    };

    static SpCustomUtil* current();
    // The value kept under a key; null without a store or without the key.
    static const core::Json* stored(const QString& key);
    // Keeps a value under a key and awaits its write; false without a store.
    static QCoro::Task<bool> put(const QString& key, core::Json value);
    void load();
    // The preference file is damaged: the backup takes its place when it is
    // whole (the damaged bytes kept aside), else the defaults.
    void recoverFromBackup();
    void changed();
    // Hands the store's text to the preference writer, unless it has it.
    void queueWrite();
    // Waits for the preference writer, then writes what is still pending on
    // this thread.
    bool writeFile();
    // Takes in what the preference writer has written and resumes its waiters.
    void drain();
    void resumeWaiters(bool ok);
    static QCoro::Task<bool> afterWrite(SpCustomUtil* store);

    QString path_; // the preference file this store was opened on
    core::Json values_ = core::Json::object();
    QTimer flushTimer_;
    unsigned long long generation_ = 0;
    unsigned long long flushedGeneration_ = 0;
    // The newest generation handed to the preference writer.
    unsigned long long queuedGeneration_ = 0;
    struct Written;
    // What the writer has written (generation, success), not yet taken in.
    std::shared_ptr<Written> written_;
    bool lastFlushOk_ = true;
    std::vector<FlushWaiter> waiters_;
};

// Writes bytes to path through a temporary file in the same folder and an
// atomic rename, with the file readable by the user only.
bool replaceFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace settings
