/*
 * Keeps the preferences as one JSON object in memory and writes it whole to a file after changes.
 * Getters read memory alone; a change raises a generation number and starts a zero-length timer,
 * whose timeout hands a copy of the values to a single writer thread. The writer reports back
 * through a shared, locked list, and the store then resumes the coroutines waiting for that
 * generation or an older one. Opening checks the file and falls back to the backup, or to empty
 * values, when its content cannot be used. The store has to be open before keys are read or
 * written.
 */
#include "settings/SpCustomUtil.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QMutex>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QCoro/QCoroFuture>
#include <memory>
#include <utility>

namespace settings {

namespace {

using core::Json;

// Owns the one open store. No lock guards it, so opening, closing and the accessors belong on one
// thread; the writer jobs work on copies instead.
std::unique_ptr<SpCustomUtil>& instanceSlot()
{
    static std::unique_ptr<SpCustomUtil> slot;
    return slot;
}

// Lives outside the store because load() sets it before open() has put the store into its slot.
SpCustomUtil::OpenDamage& openDamageSlot()
{
    static SpCustomUtil::OpenDamage damage = SpCustomUtil::OpenDamage::None;
    return damage;
}

// Each write takes a copy of the hook when it is asked for, so the writer thread does not read
// this slot.
std::function<bool(const QString&)>& replaceHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

// The preference writer: one thread that never expires, so writes land in
// the order they were asked. Never destroyed: a store closed at exit still
// waits for it.
QThreadPool& preferenceWriter()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setObjectName(QStringLiteral("preferenceWriter"));
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A kept value must be one of the four kinds the store knows.
bool isStoreValue(const Json& v)
{
    // Null, fractions and nested objects fail, and an empty array passes. getStringList relies on
    // this check when it takes each element as a string without looking.
    if (v.is_string() || v.is_boolean() || v.is_number_integer())
        return true;
    if (!v.is_array())
        return false;
    for (const auto& e : v)
        if (!e.is_string())
            return false;
    return true;
}

// Parses the store's own file format: a JSON object of kept values.
std::optional<Json> parseStore(const QByteArray& bytes)
{
    auto j = core::parseJson(bytes);
    if (!j || !j->is_object())
        return std::nullopt;
    // One value of another kind rejects the whole file: {"a": 1, "b": null} gives nullopt, not a
    // store with "a" alone.
    for (auto it = j->begin(); it != j->end(); ++it)
        if (!isStoreValue(it.value()))
            return std::nullopt;
    return j;
}

// A free name beside the preference file for bytes that are set aside.
QString asidePath()
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    QString path = QDir(folder()).filePath(QStringLiteral("shared_preferences_damaged_%1.json").arg(stamp));
    // Two files set aside within the same millisecond get the endings _1, _2 and so on, so an
    // earlier one is not overwritten.
    for (int n = 1; QFile::exists(path); ++n)
        path = QDir(folder()).filePath(QStringLiteral("shared_preferences_damaged_%1_%2.json").arg(stamp).arg(n));
    return path;
}

// Moves a file that is no longer trusted out of the way, keeping its bytes.
void moveAside(const QString& path)
{
    if (!QFile::exists(path))
        return;
    const QString aside = asidePath();
    if (!QFile::rename(path, aside))
        return;
    QFile::setPermissions(aside, kOwnerOnly);
}

// The replacement with the test hook taken when the write was asked for.
bool replaceFileWith(const std::function<bool(const QString&)>& hook, const QString& path, const QByteArray& bytes);

} // namespace

// What the writer thread hands back: the generation written and whether it succeeded, in the order
// of the writes. Store and jobs share ownership, so a job can still report while the store is
// going away. The mutex guards the list.
struct SpCustomUtil::Written {
    QMutex mutex;
    std::vector<std::pair<unsigned long long, bool>> done;
};

bool replaceFileAtomically(const QString& path, const QByteArray& bytes)
{
    return replaceFileWith(replaceHook(), path, bytes);
}

namespace {

// QSaveFile writes to a temporary file and puts it in place only on commit, so a failure on the
// way leaves the old file as it was. After cancelWriting, commit discards the temporary. A hook
// that returns false acts as a failure after the bytes are written and before the replacement.
bool replaceFileWith(const std::function<bool(const QString&)>& hook, const QString& path, const QByteArray& bytes)
{
    // QSaveFile does not create folders, and on a first start the data folder may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before the first byte goes in, so the content does not lie in a file with wider
    // permissions even for a moment.
    file.setPermissions(kOwnerOnly);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (hook && !hook(path)) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

// The backup's bytes and values, when it parses whole as the store's file.
std::optional<std::pair<QByteArray, Json>> wholeBackup()
{
    QFile file(SpCustomUtil::backupPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    file.close();
    auto values = parseStore(bytes);
    if (!values)
        return std::nullopt;
    return std::make_pair(std::move(bytes), std::move(*values));
}

// The backup's bytes take the preference file's place in one rename, the
// bytes it held copied aside first (moved aside when they cannot be): the
// preference path always holds a whole file, and a till stopped in between
// finds the old one again.
void putBackupInPlace(const QString& path, const QByteArray& backup)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly)) {
        const QByteArray replaced = current.readAll();
        current.close();
        if (!replaceFileAtomically(asidePath(), replaced))
            moveAside(path);
    } else {
        moveAside(path);
    }
    replaceFileAtomically(path, backup);
}

} // namespace

SpCustomUtil::SpCustomUtil(QObject* parent)
    : QObject(parent)
    , written_(std::make_shared<Written>())
{
    // An interval of 0 fires on the next pass of the event loop, so changes made in one go share a
    // write: three puts raise the generation to 3, one job writes it, and all three callers are
    // resumed by it.
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(0);
    connect(&flushTimer_, &QTimer::timeout, this, [this] { queueWrite(); });
}

SpCustomUtil::~SpCustomUtil()
{
    // Waits for the writer as well, whose jobs hold a bare pointer to this store. Whoever is still
    // waiting after this last write is resumed with false instead of staying suspended.
    writeFile();
    flushedGeneration_ = generation_;
    resumeWaiters(false);
}

SpCustomUtil* SpCustomUtil::current() { return instanceSlot().get(); }

QCoro::Task<SpCustomUtil*> SpCustomUtil::getInstance()
{
    // Opening reads the file without yielding, so two callers cannot both
    // find the store unopened and open it twice.
    co_return open();
}

SpCustomUtil* SpCustomUtil::open()
{
    auto& slot = instanceSlot();
    if (!slot) {
        auto store = std::unique_ptr<SpCustomUtil>(new SpCustomUtil());
        // load() reads path_, so it has to be set first. The slot is filled last, so current()
        // does not show a store that is still loading.
        store->path_ = preferencesPath();
        store->load();
        // Writes still pending when the program ends reach the file.
        if (QCoreApplication::instance())
            connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, store.get(), [] { flush(); });
        slot = std::move(store);
    }
    return slot.get();
}

bool SpCustomUtil::isOpen() { return current() != nullptr; }

void SpCustomUtil::close()
{
    // The destructor writes what is pending. The damage is cleared after it, so the next open
    // reports its own finding only.
    instanceSlot().reset();
    openDamageSlot() = OpenDamage::None;
}

// Hands the finding out once; a second call gives None until another open finds damage.
SpCustomUtil::OpenDamage SpCustomUtil::takeOpenDamage() { return std::exchange(openDamageSlot(), OpenDamage::None); }

QString SpCustomUtil::openDamageMessage(OpenDamage damage)
{
    switch (damage) {
    case OpenDamage::None:
        return QString();
    case OpenDamage::RestoredFromBackup:
        return kRestoredFromBackupMessage;
    case OpenDamage::DefaultsInUse:
        return kDefaultsInUseMessage;
    }
    return QString();
}

QString SpCustomUtil::preferencesPath()
{
    return QDir(folder()).filePath(QStringLiteral("shared_preferences.json"));
}

QString SpCustomUtil::backupPath()
{
    return QDir(folder()).filePath(QStringLiteral("shared_preferences_backup.json"));
}

void SpCustomUtil::load()
{
    values_ = Json::object();
    QFile file(path_);
    // No file is the normal first start: empty values and no damage to report.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    if (auto parsed = parseStore(bytes)) {
        values_ = std::move(*parsed);
        return;
    }
    recoverFromBackup();
}

void SpCustomUtil::recoverFromBackup()
{
    auto backup = wholeBackup();
    if (!backup) {
        // A damaged file would be overwritten by the next write; keep its
        // bytes. The backup, damaged or not, stays as it is.
        moveAside(path_);
        openDamageSlot() = OpenDamage::DefaultsInUse;
        return;
    }
    putBackupInPlace(path_, backup->first);
    values_ = std::move(backup->second);
    openDamageSlot() = OpenDamage::RestoredFromBackup;
}

void SpCustomUtil::changed()
{
    ++generation_;
    flushTimer_.start();
}

void SpCustomUtil::queueWrite()
{
    flushTimer_.stop();
    // Nothing has changed since the last job was queued, so another would write the same bytes.
    if (generation_ <= queuedGeneration_)
        return;
    const unsigned long long target = generation_;
    queuedGeneration_ = target;
    // Everything the writer needs is copied: it never touches the store.
    auto job = [self = this, written = written_, hook = replaceHook(), path = path_,
                bytes = core::dumpJson(values_), target] {
        // Runs before the lock is taken, so drain() does not have to wait for the disk.
        const bool ok = replaceFileWith(hook, path, bytes);
        {
            QMutexLocker lock(&written->mutex);
            written->done.emplace_back(target, ok);
        }
        // The store waits for the writer before it goes, so it is still
        // there; the call is dropped if it goes before the call is run.
        QMetaObject::invokeMethod(self, [self] { self->drain(); }, Qt::QueuedConnection);
    };
    preferenceWriter().start(std::move(job));
}

// Takes the results over under the lock and resumes the waiters after it is released: a resumed
// coroutine may call flush(), which comes back here and would block on the same mutex. The list
// may be empty when writeFile() has already drained it before the queued call runs.
void SpCustomUtil::drain()
{
    std::vector<std::pair<unsigned long long, bool>> done;
    {
        QMutexLocker lock(&written_->mutex);
        done.swap(written_->done);
    }
    for (const auto& [target, ok] : done) {
        // A waiter resumed in this loop can flush a newer generation, say 7, while 6 is still to
        // be handled here; max keeps the number from going back.
        flushedGeneration_ = std::max(flushedGeneration_, target);
        lastFlushOk_ = ok;
        resumeWaiters(ok);
    }
}

// Writes on the calling thread and returns when done. Waiting for the writer first keeps an older
// queued copy from landing on top of this one: with 5 queued and the store at 6, it waits for 5,
// drains it, then writes 6. With nothing newer it gives the result of the last write. A failed
// write counts as flushed too; the values stay in memory and go out with the next change.
bool SpCustomUtil::writeFile()
{
    flushTimer_.stop();
    preferenceWriter().waitForDone();
    drain();
    if (generation_ <= flushedGeneration_)
        return lastFlushOk_;
    const unsigned long long target = generation_;
    const bool ok = replaceFileAtomically(path_, core::dumpJson(values_));
    flushedGeneration_ = target;
    queuedGeneration_ = target;
    lastFlushOk_ = ok;
    resumeWaiters(ok);
    return ok;
}

// Resumes those whose generation has been written: with 4 flushed, a waiter for 3 goes on and one
// for 5 stays.
void SpCustomUtil::resumeWaiters(bool ok)
{
    std::vector<FlushWaiter> ready;
    std::vector<FlushWaiter> still;
    for (const auto& w : waiters_) {
        if (w.generation <= flushedGeneration_)
            ready.push_back(w);
        else
            still.push_back(w);
    }
    // Replaced before anyone is resumed, because a resumed coroutine may change a value and add a
    // new waiter to this list.
    waiters_ = std::move(still);
    // The result is stored before the resume, since the coroutine reads it as soon as it runs.
    for (const auto& w : ready) {
        *w.result = ok;
        w.handle.resume();
    }
}

// Waits for the generation as it stands at the call, so it has to follow changed(). The write that
// answers may be a later one that includes this change.
QCoro::Task<bool> SpCustomUtil::afterWrite(SpCustomUtil* store)
{
    const bool ok = co_await FlushAwaiter{store, store->generation_};
    co_return ok;
}

bool SpCustomUtil::flush()
{
    SpCustomUtil* s = current();
    if (!s)
        return false;
    return s->writeFile();
}

void SpCustomUtil::setReplaceHookForTesting(std::function<bool(const QString&)> hook)
{
    replaceHook() = std::move(hook);
}

bool SpCustomUtil::contains(const QString& key)
{
    SpCustomUtil* s = current();
    return s && s->values_.contains(key.toStdString());
}

// Points into values_, so it holds only until the next change or reload; the getters copy the
// value out at once.
const Json* SpCustomUtil::stored(const QString& key)
{
    SpCustomUtil* s = current();
    return s ? core::find(s->values_, key.toStdString()) : nullptr;
}

QCoro::Task<bool> SpCustomUtil::put(const QString& key, Json value)
{
    SpCustomUtil* s = current();
    if (!s)
        co_return false;
    // The value is in memory before the first suspension, and a QCoro task starts when called, so
    // a getter right after put sees it without waiting for the file.
    s->values_[key.toStdString()] = std::move(value);
    s->changed();
    co_return co_await afterWrite(s);
}

// A missing key and a value of another kind both give a null string; contains() tells the two
// apart.
QString SpCustomUtil::getString(const QString& key)
{
    const Json* v = stored(key);
    return v && v->is_string() ? core::qstr(v->get_ref<const std::string&>()) : QString();
}

long long SpCustomUtil::getInt(const QString& key) { return findInt(key).value_or(0); }

bool SpCustomUtil::getBool(const QString& key) { return findBool(key).value_or(false); }

// Tells a stored 0 from no integer at all, which getInt cannot, as it gives 0 for both.
std::optional<long long> SpCustomUtil::findInt(const QString& key)
{
    const Json* v = stored(key);
    if (!v || !v->is_number_integer())
        return std::nullopt;
    return v->get<long long>();
}

std::optional<bool> SpCustomUtil::findBool(const QString& key)
{
    const Json* v = stored(key);
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

std::optional<QStringList> SpCustomUtil::getStringList(const QString& key)
{
    const Json* v = stored(key);
    if (!v || !v->is_array())
        return std::nullopt;
    QStringList out;
    for (const auto& e : *v)
        out << core::qstr(e.get_ref<const std::string&>());
    return out;
}


QCoro::Task<bool> SpCustomUtil::putString(const QString& key, const QString& value)
{
    return put(key, value.toStdString());
}

QCoro::Task<bool> SpCustomUtil::putInt(const QString& key, long long value) { return put(key, value); }

QCoro::Task<bool> SpCustomUtil::putBool(const QString& key, bool value) { return put(key, value); }

QCoro::Task<bool> SpCustomUtil::putStringList(const QString& key, const QStringList& value)
{
    Json list = Json::array();
    for (const auto& t : value)
        list.push_back(t.toStdString());
    return put(key, std::move(list));
}

QCoro::Task<bool> SpCustomUtil::remove(const QString& key)
{
    SpCustomUtil* s = current();
    if (!s)
        co_return false;
    // A key that is not there counts as removed: true at once, and no write.
    if (s->values_.erase(key.toStdString()) == 0)
        co_return true;
    s->changed();
    co_return co_await afterWrite(s);
}

// The object is kept as its JSON text, because isStoreValue accepts no nested object and one would
// make the whole file unreadable on the next load.
QCoro::Task<bool> SpCustomUtil::putObject(const QString& key, const core::Json& map)
{
    return putString(key, QString::fromUtf8(core::dumpJson(map)));
}

// Nothing stored, an empty text and the text null all give nullopt; text that does not parse, or
// parses to something else such as a list, throws.
std::optional<core::Json> SpCustomUtil::getObject(const QString& key)
{
    const QString text = getString(key);
    if (text.isEmpty())
        return std::nullopt;
    auto j = core::parseJson(text.toUtf8());
    if (!j)
        throw core::JsonReadError("\"" + key.toStdString() + "\": stored text is not JSON");
    if (j->is_null())
        return std::nullopt;
    if (!j->is_object())
        throw core::JsonReadError("\"" + key.toStdString() + "\": stored text is not a JSON object");
    return j;
}

QCoro::Task<bool> SpCustomUtil::putObjectList(const QString& key, const std::vector<core::Json>& list)
{
    QStringList texts;
    for (const auto& m : list)
        texts << QString::fromUtf8(core::dumpJson(m));
    return putStringList(key, texts);
}

std::optional<std::vector<core::Json>> SpCustomUtil::getObjectList(const QString& key)
{
    auto texts = getStringList(key);
    if (!texts)
        return std::nullopt;
    std::vector<core::Json> out;
    out.reserve(static_cast<size_t>(texts->size()));
    for (const auto& t : *texts) {
        auto j = core::parseJson(t.toUtf8());
        // One bad element fails the whole list, null included, where getObject takes null as
        // nothing stored.
        if (!j || !j->is_object())
            throw core::JsonReadError("\"" + key.toStdString() + "\": a stored element is not a JSON object");
        out.push_back(std::move(*j));
    }
    return out;
}

QCoro::Task<void> SpCustomUtil::backupPreferences()
{
    // What a caller saved just before the backup must be in the copy: its
    // write goes to the writer first, and the copy after it.
    if (SpCustomUtil* s = current())
        s->queueWrite();
    auto copied = std::make_shared<QPromise<void>>();
    QFuture<void> copying = copied->future();
    copied->start();
    // The single writer thread runs this after the write queued above. The bytes are copied
    // without parsing, as wholeBackup() checks them when they are needed. If the preference file
    // cannot be opened, the backup stays as it was, and finish() still lets the caller go on.
    preferenceWriter().start([copied, from = preferencesPath(), to = backupPath(), hook = replaceHook()] {
        QFile source(from);
        if (source.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = source.readAll();
            source.close();
            replaceFileWith(hook, to, bytes);
        }
        copied->finish();
    });
    co_await copying;
}

QCoro::Task<void> SpCustomUtil::restorePreferencesFromBackup()
{
    // Pending changes go to the file first, so they are among the bytes set aside, and no later
    // write puts them over the restored file.
    flush();
    if (const auto backup = wholeBackup())
        putBackupInPlace(preferencesPath(), backup->first);
    else
        moveAside(preferencesPath());
    // An open store takes the file's values in place of its own, so pointers to it stay valid.
    // Without a whole backup the file has been moved aside, and it starts again empty.
    if (SpCustomUtil* s = current())
        s->load();
    else
        open();
    co_return;
}

} // namespace settings
