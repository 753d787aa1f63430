/*
 * Drives the static preference store through its disk cycle: a put changes memory at once, a later
 * event loop turn hands the text to a writer thread, and that thread replaces the file. The tests
 * look at both ends, reading values back through the getters and the raw bytes through readFile,
 * and use reopen to make the store load from disk again. A replace hook, called with the target
 * path before a replacement, either watches the writer or refuses a target to imitate a process
 * that died at that point. Backup, restore and recovery are checked by the preferences file, the
 * backup file and the copies kept aside together. Calls that return a task have to be awaited
 * before their result on the disk is examined.
 */
#include "DamagedFile.h"
#include "StoreFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QTest>
#include <QThread>
#include <QCoro/QCoroTask>

using settings::SpCustomUtil;
using core::Json;

namespace {

// Requires both read and write for the owner and no bit at all for group or others: mode 0600
// passes, 0644 fails on the two read bits. The owner's execute bit is not looked at.
bool ownerOnly(const QString& path)
{
    const auto p = QFileInfo(path).permissions();
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (p & QFileDevice::ReadOwner) && (p & QFileDevice::WriteOwner) && !(p & others);
}

// Two passes, because work run in the first may itself post events that the second then delivers.
// This only gets writes as far as the writer thread and does not wait for it, so a test that needs
// the file must poll or await a task.
void runEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Lists the directory anew at each call, so a count taken before an action can be compared with
// one taken after it. Only the names are returned; callers join them with the folder to read the
// bytes.
QStringList asideFiles()
{
    QDir dir(QFileInfo(SpCustomUtil::preferencesPath()).absolutePath());
    return dir.entryList({QStringLiteral("shared_preferences_damaged_*.json")}, QDir::Files);
}

} // namespace

using PreferenceStore = StoreTest;

TEST_F(PreferenceStore, AbsentKeysGiveDefaults)
{
    EXPECT_EQ(SpCustomUtil::getString("none"), QString());
    EXPECT_EQ(SpCustomUtil::getInt("none"), 0);
    EXPECT_FALSE(SpCustomUtil::getBool("none"));
    EXPECT_FALSE(SpCustomUtil::getObject("none").has_value());
    EXPECT_FALSE(SpCustomUtil::getObjectList("none").has_value());
    std::function<int(const Json&)> build = [](const Json& j) { return j.at("n").get<int>(); };
    EXPECT_TRUE(SpCustomUtil::getObjList<int>("none", build).empty());

    // A stored empty text counts as no object. It has to give nullopt and not a parse error,
    // unlike other text that is not JSON.
    SpCustomUtil::putString("empty", "");
    EXPECT_FALSE(SpCustomUtil::getObject("empty").has_value());
}

// A write to a closed store must answer false at once and must not be queued: the value is still
// absent after the store is opened again.
TEST_F(PreferenceStore, BeforeOpeningReadsGiveDefaultsAndWritesAreDropped)
{
    SpCustomUtil::close();
    EXPECT_FALSE(testsupport::waitFor(SpCustomUtil::putString("k", "v")));
    EXPECT_EQ(SpCustomUtil::getString("k"), QString());
    SpCustomUtil::open();
    EXPECT_EQ(SpCustomUtil::getString("k"), QString());
}

TEST_F(PreferenceStore, WritesAreSeenAtOnceAndReachTheFileOnTheEventLoop)
{
    SpCustomUtil::putString("text", "甲");
    // This is 2^53 + 1, the first whole number a double cannot hold. If the value went through a
    // double anywhere on its way to memory or the file, it would come back as 9007199254740992.
    SpCustomUtil::putInt("int", 9007199254740993LL);
    SpCustomUtil::putBool("bool", true);
    SpCustomUtil::putObjectList("list", {Json{{"n", 1}}, Json{{"n", 2}}});
    // Visible before any event ran.
    EXPECT_EQ(SpCustomUtil::getString("text"), QStringLiteral("甲"));
    EXPECT_EQ(SpCustomUtil::getInt("int"), 9007199254740993LL);
    EXPECT_TRUE(SpCustomUtil::getBool("bool"));
    // No event has run since the puts, so the getters above were answered from memory alone.
    // Running events before this line would make the check meaningless.
    EXPECT_FALSE(QFile::exists(SpCustomUtil::preferencesPath()));

    runEvents();
    // The replacement happens on another thread, so its moment is unknown and the file is polled
    // for. The assertion stops the test here on a timeout, since the permission check below needs
    // an existing file.
    ASSERT_TRUE(QTest::qWaitFor([] { return QFile::exists(SpCustomUtil::preferencesPath()); }));
    EXPECT_TRUE(ownerOnly(SpCustomUtil::preferencesPath()));

    // From here the values come from the file, which proves that the types and the non-ASCII text
    // survive being written and parsed, not just being held in memory.
    reopen();
    EXPECT_EQ(SpCustomUtil::getString("text"), QStringLiteral("甲"));
    EXPECT_EQ(SpCustomUtil::getInt("int"), 9007199254740993LL);
    EXPECT_TRUE(SpCustomUtil::getBool("bool"));
    std::function<int(const Json&)> build = [](const Json& j) { return j.at("n").get<int>(); };
    EXPECT_EQ(SpCustomUtil::getObjList<int>("list", build), (std::vector<int>{1, 2}));
}

// A completed task means the replacement is done, so the file can be read straight after the wait
// with no polling. The same holds for remove, whose effect is that the key itself leaves the file.
TEST_F(PreferenceStore, AwaitedWriteCompletesWithTheFileWritten)
{
    EXPECT_TRUE(testsupport::waitFor(SpCustomUtil::putString("k", "v")));
    EXPECT_TRUE(readFile(SpCustomUtil::preferencesPath()).contains("\"k\""));
    EXPECT_TRUE(testsupport::waitFor(SpCustomUtil::remove("k")));
    EXPECT_FALSE(readFile(SpCustomUtil::preferencesPath()).contains("\"k\""));
}

// The syncs and renames happen on the preference writer, never on the
// event loop, and in the order asked: the file and the backup end with the
// last value, also when the store is closed with a write still pending.
TEST_F(PreferenceStore, TheDiskIsWrittenOffTheEventLoopInTheOrderAsked)
{
    // One entry per call of the hook: which file was about to be replaced, and whether the call
    // came on the thread that runs the test and its event loop.
    struct Replacement {
        QString target;
        bool onEventLoop;
    };
    // Guards seen, which the hook fills on the writer thread while the test reads it on the event
    // loop's thread.
    QMutex mutex;
    std::vector<Replacement> seen;
    QThread* const loop = QThread::currentThread();
    // Returning true lets the replacement go ahead, so this hook only observes. It holds
    // references to locals of the test and therefore has to be taken out before they go out of
    // scope.
    SpCustomUtil::setReplaceHookForTesting([&](const QString& target) {
        QMutexLocker lock(&mutex);
        seen.push_back({target, QThread::currentThread() == loop});
        return true;
    });

    SpCustomUtil::putString("k", "1");
    runEvents();
    SpCustomUtil::putString("k", "2");
    // Only the third write is awaited. As writes are carried out in the order asked, "1" and "2"
    // must be finished or superseded by then; a late one would put an older value back over "3".
    EXPECT_TRUE(testsupport::waitFor(SpCustomUtil::putString("k", "3")));
    EXPECT_TRUE(readFile(SpCustomUtil::preferencesPath()).contains("\"3\""));
    // Not awaited on purpose: the backup asked for next has to bring this pending value to the
    // disk first, so "4" must be found in the backup.
    SpCustomUtil::putString("k", "4");
    testsupport::waitFor(SpCustomUtil::backupPreferences());
    EXPECT_TRUE(readFile(SpCustomUtil::backupPath()).contains("\"4\""));
    {
        // Held only inside this block. If the lock lasted to the end of the test, the writer would
        // block in the hook during the writes that follow.
        QMutexLocker lock(&mutex);
        ASSERT_FALSE(seen.empty());
        for (const Replacement& r : seen)
            EXPECT_FALSE(r.onEventLoop) << r.target.toStdString();
        // The backup was the last thing awaited, so its replacement comes after the one that put
        // "4" into the preferences file.
        EXPECT_EQ(seen.back().target, SpCustomUtil::backupPath());
    }

    SpCustomUtil::putString("k", "5");
    runEvents(); // handed to the writer, perhaps not written yet
    // No events run after this put, so at closing "5" may be with the writer while "6" is still
    // waiting in the store. Closing has to finish both, in that order, or the reopened store would
    // show "5".
    SpCustomUtil::putString("k", "6");
    reopen();
    EXPECT_EQ(SpCustomUtil::getString("k"), QStringLiteral("6"));
    SpCustomUtil::setReplaceHookForTesting({});
}

// The refused replacement must surface as false from the awaited task, and the earlier file must
// stay complete. Writing straight into the existing file would break this, as its old content
// would be gone before the failure is known.
TEST_F(PreferenceStore, FailedWriteReportsFalseAndLeavesTheOldFile)
{
    ASSERT_TRUE(testsupport::waitFor(SpCustomUtil::putString("k", "old")));
    SpCustomUtil::setReplaceHookForTesting([](const QString&) { return false; });
    EXPECT_FALSE(testsupport::waitFor(SpCustomUtil::putString("k", "new")));
    EXPECT_TRUE(readFile(SpCustomUtil::preferencesPath()).contains("old"));
}

TEST_F(PreferenceStore, StoredTextThatIsNotJsonFailsTheObjectReaders)
{
    SpCustomUtil::putString("bad", "{oops");
    EXPECT_THROW(SpCustomUtil::getObject("bad"), core::JsonReadError);
    // The second entry is valid JSON but an array, not an object, and that is enough to fail the
    // whole list with the same error as unreadable text; the good first entry is not returned
    // alone.
    SpCustomUtil::putStringList("badlist", {"{}", "[1]"});
    EXPECT_THROW(SpCustomUtil::getObjectList("badlist"), core::JsonReadError);
}

// Both openings are started before either is awaited, so the second begins while the first may be
// unfinished. They must end with the same pointer; two accessors would each hold their own copy of
// the values and overwrite the other's file.
TEST_F(PreferenceStore, OverlappingOpensGiveOneAccessor)
{
    SpCustomUtil::close();
    auto a = SpCustomUtil::getInstance();
    auto b = SpCustomUtil::getInstance();
    SpCustomUtil* first = testsupport::waitFor(a);
    SpCustomUtil* second = testsupport::waitFor(b);
    // Without this check, two failed openings would pass the comparison below as equal null
    // pointers.
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second);
}

TEST_F(PreferenceStore, DamagedFileAtOpeningIsMovedAsideNotOverwritten)
{
    SpCustomUtil::close();
    // The file is written here directly and not by the store, so the folder has to be made first.
    QDir().mkpath(QFileInfo(SpCustomUtil::preferencesPath()).absolutePath());
    // The text breaks off inside a string value, as after an interrupted write, so it cannot be
    // parsed at all and no part of login_user may be used.
    writeFile(SpCustomUtil::preferencesPath(), "{\"login_user\": \"trunc");
    SpCustomUtil::open();
    EXPECT_EQ(SpCustomUtil::getString("login_user"), QString());
    ASSERT_EQ(asideFiles().size(), 1);
    QDir dir(QFileInfo(SpCustomUtil::preferencesPath()).absolutePath());
    EXPECT_EQ(readFile(dir.filePath(asideFiles().first())), QByteArray("{\"login_user\": \"trunc"));
}

// The preference file damaged on the disk between two runs, with its backup
// whole, damaged as well, or never made: the next opening takes the backup's
// values when it can, keeps the damaged bytes aside, and leaves one word for
// the cashier.
TEST_F(PreferenceStore, DamagedFileAtOpeningTakesTheBackupElseTheDefaults)
{
    using testsupport::Damage;
    // The state of the backup at the moment of the opening under test. Damaged applies the case's
    // own kind of damage to the backup as well.
    enum class Backup { Whole, Damaged, Missing };
    struct Case {
        const char* name;
        Damage damage;
        Backup backup;
    };
    // Only a whole backup leads to restored values. A damaged and a missing one must end alike, in
    // defaults, whichever way the preferences file was harmed.
    const Case cases[] = {
        {"random bytes, backup whole", Damage::RandomBytes, Backup::Whole},
        {"truncated, backup whole", Damage::Truncated, Backup::Whole},
        {"random bytes, backup damaged", Damage::RandomBytes, Backup::Damaged},
        {"truncated, backup truncated", Damage::Truncated, Backup::Damaged},
        {"random bytes, no backup", Damage::RandomBytes, Backup::Missing},
    };
    const QDir folder(QFileInfo(SpCustomUtil::preferencesPath()).absolutePath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpCustomUtil::close();
        // Clears the preferences, the backup and the copies left by the previous case, so that the
        // count of exactly one copy aside holds for each case. The store is closed first, so no
        // write can bring a file back.
        for (const QString& f : folder.entryList(QDir::Files))
            QFile::remove(folder.filePath(f));
        SpCustomUtil::open();
        SpCustomUtil::putString("login_center_url", "https://centre.example.com/");
        SpCustomUtil::putObject("setting", Json{{"printPaperWidth", 0}, {"printPaperCount", 2}});
        if (c.backup != Backup::Missing)
            testsupport::waitFor(SpCustomUtil::backupPreferences());
        // Saved after the backup: lost with the damaged file.
        SpCustomUtil::putString("later", "x");
        // Closing writes out what is pending. Damaging the file with the store still open could be
        // undone by a late write of whole content.
        SpCustomUtil::close();
        testsupport::damageFile(SpCustomUtil::preferencesPath(), c.damage);
        if (c.backup == Backup::Damaged)
            testsupport::damageFile(SpCustomUtil::backupPath(), c.damage);
        // A fatal assertion inside a helper only leaves the helper. This stops the test too, so
        // that an undamaged file is not taken for a damaged one.
        ASSERT_FALSE(HasFatalFailure());
        // Both files are read after the damage and before the opening, as the reference for the
        // byte comparisons further down.
        const QByteArray damaged = readFile(SpCustomUtil::preferencesPath());
        const QByteArray backupBefore = readFile(SpCustomUtil::backupPath());

        SpCustomUtil::open();
        const bool restored = c.backup == Backup::Whole;
        // The result is consumed by reading it, hence the different answer to the second call. It
        // tells the two outcomes apart: settings brought back from the backup, or none left to
        // use.
        EXPECT_EQ(SpCustomUtil::takeOpenDamage(), restored ? SpCustomUtil::OpenDamage::RestoredFromBackup
                                                           : SpCustomUtil::OpenDamage::DefaultsInUse);
        // Told once.
        EXPECT_EQ(SpCustomUtil::takeOpenDamage(), SpCustomUtil::OpenDamage::None);
        EXPECT_EQ(SpCustomUtil::getString("login_center_url"),
                  restored ? QStringLiteral("https://centre.example.com/") : QString());
        EXPECT_EQ(SpCustomUtil::getObject("setting"),
                  restored ? std::optional<Json>(Json{{"printPaperWidth", 0}, {"printPaperCount", 2}}) : std::nullopt);
        EXPECT_FALSE(SpCustomUtil::contains("later"));
        // The damaged bytes lie aside as they were; the backup is untouched.
        ASSERT_EQ(asideFiles().size(), 1);
        EXPECT_EQ(readFile(folder.filePath(asideFiles().first())), damaged);
        EXPECT_TRUE(ownerOnly(folder.filePath(asideFiles().first())));
        EXPECT_EQ(readFile(SpCustomUtil::backupPath()), backupBefore);

        // The next start finds a whole file (the backup's), and nothing to
        // tell.
        reopen();
        EXPECT_EQ(SpCustomUtil::takeOpenDamage(), SpCustomUtil::OpenDamage::None);
        EXPECT_EQ(SpCustomUtil::getString("login_center_url"),
                  restored ? QStringLiteral("https://centre.example.com/") : QString());
        // Still one: the second start found a readable file and had nothing to move, also in the
        // cases that ended in defaults.
        EXPECT_EQ(asideFiles().size(), 1);
    }
}

// A till stopped while the backup goes over the damaged file finds the
// damaged file again at its next start, and mends it then.
TEST_F(PreferenceStore, RecoveryThatDiesBeforeTheRenameKeepsTheDamagedFile)
{
    SpCustomUtil::putString("k", "kept");
    testsupport::waitFor(SpCustomUtil::backupPreferences());
    SpCustomUtil::close();
    testsupport::damageFile(SpCustomUtil::preferencesPath(), testsupport::Damage::Truncated);
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray damaged = readFile(SpCustomUtil::preferencesPath());
    // Refuses only the preferences file, so other replacements still go through and the stop falls
    // exactly where the backup would take the damaged file's place.
    SpCustomUtil::setReplaceHookForTesting([](const QString& target) { return target != SpCustomUtil::preferencesPath(); });
    SpCustomUtil::open();
    // The backup's values are in use in memory although they could not be put on the disk; a
    // failed replacement does not cost the running till its settings.
    EXPECT_EQ(SpCustomUtil::getString("k"), QStringLiteral("kept"));
    SpCustomUtil::setReplaceHookForTesting({});
    // The "process" dies here: nothing more is written.
    EXPECT_EQ(readFile(SpCustomUtil::preferencesPath()), damaged);
    SpCustomUtil::close();
    SpCustomUtil::open();
    EXPECT_EQ(SpCustomUtil::takeOpenDamage(), SpCustomUtil::OpenDamage::RestoredFromBackup);
    EXPECT_EQ(SpCustomUtil::getString("k"), QStringLiteral("kept"));
}

// A backup has to hold what the getters would return at that moment, both for values already
// handed to the writer and for values that only memory has.
TEST_F(PreferenceStore, BackupCopiesTheFileWithPendingWrites)
{
    SpCustomUtil::putString("a", "1");
    runEvents();
    testsupport::waitFor(SpCustomUtil::backupPreferences());
    EXPECT_TRUE(readFile(SpCustomUtil::backupPath()).contains("\"a\""));

    // Saved just before the backup, not yet written to the file.
    SpCustomUtil::putString("b", "2");
    testsupport::waitFor(SpCustomUtil::backupPreferences());
    const QByteArray backup = readFile(SpCustomUtil::backupPath());
    EXPECT_TRUE(backup.contains("\"a\""));
    EXPECT_TRUE(backup.contains("\"b\""));
    EXPECT_TRUE(ownerOnly(SpCustomUtil::backupPath()));
}

TEST_F(PreferenceStore, BackupThatDiesBeforeTheRenameKeepsBothFiles)
{
    SpCustomUtil::putString("a", "1");
    testsupport::waitFor(SpCustomUtil::backupPreferences());
    const QByteArray oldBackup = readFile(SpCustomUtil::backupPath());

    SpCustomUtil::putString("a", "2");
    // Brings "2" into the preferences file beforehand, so the refused backup replacement below is
    // the only step that fails: the backup must keep "1" byte for byte and the preferences file
    // must keep "2".
    SpCustomUtil::flush();
    SpCustomUtil::setReplaceHookForTesting(
        [](const QString& target) { return target != SpCustomUtil::backupPath(); });
    testsupport::waitFor(SpCustomUtil::backupPreferences());
    EXPECT_EQ(readFile(SpCustomUtil::backupPath()), oldBackup);
    EXPECT_TRUE(readFile(SpCustomUtil::preferencesPath()).contains("\"2\""));
}

TEST_F(PreferenceStore, RestoreOfAReadableBackupBringsItsValuesBack)
{
    SpCustomUtil::putString("login_user", "kept");
    testsupport::waitFor(SpCustomUtil::backupPreferences());
    // These two changes are newer than the backup and may still be unwritten when the restore
    // starts. The restore replaces the whole store and does not merge: login_user returns to
    // "kept" and other disappears, and neither change may reach the file afterwards.
    SpCustomUtil::putString("login_user", "");
    SpCustomUtil::putString("other", "x");

    testsupport::waitFor(SpCustomUtil::restorePreferencesFromBackup());
    EXPECT_EQ(SpCustomUtil::getString("login_user"), QStringLiteral("kept"));
    EXPECT_EQ(SpCustomUtil::getString("other"), QString());
    // The replaced file is kept aside, not deleted.
    EXPECT_EQ(asideFiles().size(), 1);
    reopen();
    EXPECT_EQ(SpCustomUtil::getString("login_user"), QStringLiteral("kept"));
}

// An empty object is a readable backup with nothing in it, so k must vanish from memory and stay
// away after a reopening. Keeping the current values because the backup holds no keys would be
// wrong here.
TEST_F(PreferenceStore, RestoreOfAnEmptyObjectBackupGivesAnEmptyStore)
{
    SpCustomUtil::putString("k", "v");
    SpCustomUtil::flush();
    writeFile(SpCustomUtil::backupPath(), "{}");
    testsupport::waitFor(SpCustomUtil::restorePreferencesFromBackup());
    EXPECT_EQ(SpCustomUtil::getString("k"), QString());
    reopen();
    EXPECT_EQ(SpCustomUtil::getString("k"), QString());
}

TEST_F(PreferenceStore, RestoreWithoutAUsableBackupMovesTheFileAsideAndStartsEmpty)
{
    // The three ways a backup can be unusable: absent, cut off inside a string, and valid JSON
    // whose top level is an array. An absent optional means that no backup file is written.
    struct Case {
        const char* name;
        std::optional<QByteArray> backup;
    } cases[] = {
        {"no backup", std::nullopt},
        {"truncated backup", QByteArray("{\"login_user\": \"{\\\"a\\\"")},
        {"not an object", QByteArray("[\"a\"]")},
    };
    for (const auto& c : cases) {
        SpCustomUtil::putString("k", "v");
        SpCustomUtil::flush();
        QFile::remove(SpCustomUtil::backupPath());
        if (c.backup)
            writeFile(SpCustomUtil::backupPath(), *c.backup);
        // The folder is not cleared between cases, so copies pile up and the check is for one more
        // than before. Each copy needs a name of its own, even when restores follow each other
        // quickly.
        const auto before = asideFiles().size();
        testsupport::waitFor(SpCustomUtil::restorePreferencesFromBackup());
        EXPECT_EQ(SpCustomUtil::getString("k"), QString()) << c.name;
        EXPECT_EQ(asideFiles().size(), before + 1) << c.name;
    }
}

// Memory and file must stay together: when the replacement of the preferences file is refused, the
// restore may not leave "from backup" in memory while the file still says "current".
TEST_F(PreferenceStore, RestoreThatDiesBeforeTheRenameKeepsTheSettings)
{
    SpCustomUtil::putString("k", "current");
    SpCustomUtil::flush();
    writeFile(SpCustomUtil::backupPath(), "{\"k\": \"from backup\"}");
    SpCustomUtil::setReplaceHookForTesting(
        [](const QString& target) { return target != SpCustomUtil::preferencesPath(); });
    testsupport::waitFor(SpCustomUtil::restorePreferencesFromBackup());
    EXPECT_EQ(SpCustomUtil::getString("k"), QStringLiteral("current"));
    EXPECT_TRUE(readFile(SpCustomUtil::preferencesPath()).contains("current"));
}

// The four tasks overlap, yet must act in the order they were asked for. The first backup takes
// "kept" before the change to "changed", both restores bring "kept" back, and the last backup
// copies that. Had the first backup picked up the later put, all three checks would find
// "changed".
TEST_F(PreferenceStore, OverlappingBackupsAndRestoresLeaveOneWholeStore)
{
    SpCustomUtil::putString("k", "kept");
    auto backup1 = SpCustomUtil::backupPreferences();
    SpCustomUtil::putString("k", "changed");
    auto restore1 = SpCustomUtil::restorePreferencesFromBackup();
    auto restore2 = SpCustomUtil::restorePreferencesFromBackup();
    auto backup2 = SpCustomUtil::backupPreferences();
    testsupport::waitFor(backup1);
    testsupport::waitFor(restore1);
    testsupport::waitFor(restore2);
    testsupport::waitFor(backup2);
    EXPECT_EQ(SpCustomUtil::getString("k"), QStringLiteral("kept"));
    reopen();
    EXPECT_EQ(SpCustomUtil::getString("k"), QStringLiteral("kept"));
    EXPECT_TRUE(readFile(SpCustomUtil::backupPath()).contains("kept"));
}
