#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <set>
#include <stdexcept>
#include <utility>

class QSqlError;

Q_DECLARE_LOGGING_CATEGORY(lcLocalDb)

namespace localdb {

// A local database step that could not be carried out: the file cannot be
// opened, the profile id cannot name a file, a statement failed. The message
// is the one the cashier may be shown (with the driver's text appended where
// there is one).
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, bool damaged = false)
        : std::runtime_error(message.toStdString())
        , message_(message)
        , damaged_(damaged)
    {
    }
    const QString& message() const { return message_; }
    // The file cannot be read as what it should hold: SQLite finds it
    // damaged or no database at all (a power cut, a bad sector, bytes
    // written over it), or tables it must hold are missing. Trying again
    // cannot help; the file has to be made anew.
    bool damaged() const { return damaged_; }

private:
    QString message_;
    bool damaged_ = false;
};

// Whether an SQLite result code (an extended one too) says the file is
// damaged: SQLITE_CORRUPT or SQLITE_NOTADB.
bool isDamageCode(int code);
// The same for a failure Qt's driver reports (its native code).
bool isDamage(const QSqlError& error);

// What the cashier is told while a file is found damaged.
inline constexpr const char* kProfileDamagedMessage = "本地数据库已损坏，正在修复";
inline constexpr const char* kProfileUnmendedMessage = "本地数据库已损坏，未能修复，请联系技术支持";
inline constexpr const char* kGoodsDamagedMessage = "本地商品数据已损坏";
inline constexpr const char* kGoodsDamagedOfflineMessage = "本地商品数据已损坏，离线时无法查找商品，请联网后再试";

// Says when a local file is found damaged, once per file: the home screen
// tells the cashier and mends it (a new goods download, a new profile
// database). Signals come on the event loop.
class DamageNotices : public QObject {
    Q_OBJECT
public:
    static DamageNotices& instance();

signals:
    // The goods file of the generation `stamp` of the profile.
    void goodsDamaged(const QString& profileId, qint64 stamp);
    // The profile's own database (offline logins, offline bills, payments
    // in flight).
    void profileDamaged(const QString& profileId);
};

// Owner of the company's local database file: one SQLite file per profile in
// the application support folder, opened on first use and kept open. The
// held handle follows the logged-in profile: asking for the database after a
// login to another company closes the old file and opens that company's.
//
// Every open makes sure the fixed tables (offline logins, permissions,
// offline bills, payments in flight) exist, so files written by earlier versions gain them too.
// The schema version lives in the file's user_version.
//
// The downloaded goods live beside it, each generation in a file of its own
// (goodsFileName): a download fills a new file that nobody reads, the
// screen goes on reading the file of the generation in use, and the switch
// deletes the old file, so its disk comes back at once. Earlier versions
// kept the goods tables in the profile's file; such a generation is read
// there until the next download replaces it (and empties the profile's
// file of them).
//
// All calls come from the thread that first opened the database (the event
// loop's); Qt's connections are bound to it. The static file calls
// (databaseFilePath, prepareFile, the names) serve a worker that opens the
// profile's file on a connection of its own (the account login's offline
// copy) as well.
class DatabaseHelper {
public:
    static constexpr int kSchemaVersion = 1;
    // What the write-ahead log keeps of its file once its pages are in the
    // database file: a large write (the stock refresh of a big store) is
    // not kept on the disk beside the data.
    static constexpr qint64 kKeptLogBytes = 64LL * 1024 * 1024;

    static DatabaseHelper& instance();

    // Loads the database driver (Qt's SQLite plug-in) on a worker, once:
    // called at start-up, so that the first login's open finds it loaded.
    // Loading a library holds the system's loader lock, which the event loop
    // would otherwise wait for when it starts a thread meanwhile.
    static void loadDriverAhead();

    // The open database of the logged-in user's profile (read from the
    // preferences at each call). Throws DatabaseError when no user is logged
    // in, the profile id cannot name a file or the file cannot be opened; the
    // handle then stays unset and the next call tries again.
    QSqlDatabase database();
    // The same for a given profile id.
    QSqlDatabase database(const QString& profileId);
    // Opens the file of the profile (closing a held handle of another
    // profile) and returns it.
    QSqlDatabase initDatabase(const QString& profileId);
    // The file of the logged-in user's profile (read from the preferences),
    // its folder made when missing, for a connection of its own; the held
    // handle is not touched. Throws DatabaseError as database() does.
    QString loggedInFilePath() const;
    // The file of the profile, its folder made when missing. Throws
    // DatabaseError for a profile id that cannot name a file (checked before
    // anything is touched) or a folder that cannot be made.
    static QString databaseFilePath(const QString& profileId);
    // Makes the file behind an open connection ready, on whatever thread
    // the connection belongs to: its write-ahead log, then the fixed tables
    // and the schema version in one commit. Every open of the profile's file
    // goes through it, so a file made by one connection is found done by
    // the next: on such a file nothing is written (no commit, no wait for
    // the disk). Throws DatabaseError; the caller then closes the
    // connection.
    static void prepareFile(QSqlDatabase& db);
    // The profile whose file is held, empty when none is.
    QString openProfileId() const { return profileId_; }
    // Closes the held handles (log-out, tests); the next call opens again.
    // The marks of damaged files are forgotten: the next open looks again.
    void close();

    // ---- damaged files
    // Every open of the profile's file and of a goods generation's file
    // takes a cheap look at it: SQLite reads its header and schema (and
    // refuses a file shorter than its header says), the tables it must hold
    // are there, and each is read from its root to its last row. That is no
    // integrity scan: a page damaged elsewhere is found by the read that
    // meets it, whose caller marks the file (noteIfDamaged). A file marked
    // damaged is not opened again until it is mended; the notice is given
    // once per file (DamageNotices).
    //
    // The goods generation `stamp` of the logged-in profile is marked
    // damaged: goodsDatabase(stamp) refuses it, and the goods requests turn
    // to the back end until a new generation is downloaded. The held
    // connection stays (whoever found the damage may still hold the file)
    // until that download closes it and deletes the file.
    void noteGoodsDamaged(qint64 stamp);
    bool isGoodsDamaged(qint64 stamp) const;
    // The profile's file is marked damaged: database() refuses it until
    // ProfileRescue put a new file in its place (beginRescue closes the held
    // connection).
    void noteProfileDamaged(const QString& profileId);
    bool isProfileDamaged(const QString& profileId) const;
    // A failed statement on one of the held connections: when SQLite found
    // its file damaged, the file is marked (as above). Whether it was.
    bool noteIfDamaged(const QSqlDatabase& db, const QSqlError& error);
    // The words for a failed statement on the profile's records: `said`
    // (what failed, SQLite's text) unless the file was found damaged
    // (noteIfDamaged); then `said` goes to the log and the cashier reads
    // kProfileDamagedMessage.
    QString failureText(const QSqlDatabase& db, const QSqlError& error, const QString& said);
    // The profile's file is being mended (ProfileRescue): nothing opens it
    // meanwhile; the end clears the mark when a new file is in place, and
    // otherwise keeps refusing the file, saying it could not be mended.
    void beginRescue(const QString& profileId);
    void endRescue(const QString& profileId, bool renewed);
    // The cheap looks, on an open connection (any thread); they throw
    // DatabaseError (damaged) with the reason.
    static void checkGoodsFile(QSqlDatabase& db, qint64 stamp);
    static void checkGoodsTables(QSqlDatabase& db, const QStringList& tables);
    static void checkProfileFile(QSqlDatabase& db);

    // The open file of the goods generation `stamp` of the logged-in
    // profile (the profile's own database when the generation is one an
    // earlier version stored there). One goods file is held at a time:
    // asking for another stamp (after a download switched) closes the one
    // held. Throws DatabaseError as database() does.
    QSqlDatabase goodsDatabase(qint64 stamp);
    // The file that holds the generation `stamp` of the logged-in profile:
    // its own file (goodsFilePath) when that exists, else the profile's
    // file (a generation of an earlier version). A reader opening it on a
    // connection of its own sees what goodsDatabase() sees. Throws
    // DatabaseError without a login or for a bad profile id or stamp.
    QString goodsFileOf(qint64 stamp) const;
    // Closes the held goods file, if any.
    void closeGoods();
    // Deletes the goods files of the profile (with their logs) of every
    // stamp but `keepStamp`, closing the held one first when it is among
    // them; a file that cannot be deleted is logged and left. Answers how
    // many files were deleted.
    int removeGoodsFiles(const QString& profileId, qint64 keepStamp);
    // The two halves of removeGoodsFiles, for a caller that deletes off the
    // screen's thread (a large file takes the file system a tenth of a
    // second to free): closes the held goods file when it is one of those
    // to go, then (any thread, touching no connection) deletes the files.
    void closeGoodsBut(const QString& profileId, qint64 keepStamp);
    static int removeGoodsFilesBut(const QString& profileId, qint64 keepStamp);
    // Deletes the one goods file (its logs first); whether it is gone. The
    // file must not be the held one.
    static bool removeGoodsFile(const QString& profileId, qint64 stamp);
    // What SQLite keeps beside a database file: "-wal", "-shm", "-journal".
    static const QStringList& sideFileSuffixes();
    // Deletes a database file and what SQLite keeps beside it, the logs
    // first: should the till stop in between, the file is still found; a
    // log alone would not be. Whether the file is gone.
    static bool removeWithSideFiles(const QString& path);

    // " BrelmontPondix_" + profileId + ".db" (the leading blank is part of
    // the name). Throws DatabaseError for a profile id that is empty or holds
    // anything but ASCII letters, digits, "_" and "-".
    static QString fileName(const QString& profileId);
    static bool isValidProfileId(const QString& profileId);
    // The folder joined with fileName.
    static QString filePath(const QString& profileId);
    // " BrelmontPondix_" + profileId + "_goods_" + stamp + ".db": the file of
    // one goods generation. Throws DatabaseError as fileName does, and for a
    // negative stamp.
    static QString goodsFileName(const QString& profileId, qint64 stamp);
    static QString goodsFilePath(const QString& profileId, qint64 stamp);
    // The stamps of the profile's goods files present in the folder.
    static QList<qint64> goodsFileStamps(const QString& profileId);
    // The profiles whose own file (fileName) lies in the folder, sorted;
    // goods generations and files kept aside are not profiles' files. What
    // the till keeps of a company outlives the preference file that named
    // it: the offline login looks here when no login user is saved.
    static QStringList profileIdsOnDisk();

    // Inserts the rows (column name to value) into the table in one
    // transaction: any failing row (a duplicate key, an unknown column) fails
    // the whole batch, keeps none of it and throws DatabaseError. Table and
    // column names are quoted identifiers; every value is bound (a null
    // QVariant writes NULL). An empty list does nothing and does not open the
    // database.
    void batchInsert(const QString& table, const QList<QVariantMap>& rows);
    // The same on a given database (no profile involved).
    static void batchInsert(QSqlDatabase& db, const QString& table, const QList<QVariantMap>& rows);

    // Strips trailing occurrences of word (after trailing white space) from
    // an SQL text buffer, leaving one blank after the cut; a buffer that does
    // not end with the word stays exactly as it was.
    static void removeEnd(QString& buffer, const QString& word);
    // Appends " LIMIT size OFFSET offset" for a page counted from 1 (a page
    // below 1 is page 1) and returns the buffer.
    static QString& addSearchLimit(int pageIndex, int pageSize, QString& buffer);

    // Row key conversions, key by key; values are copied unchanged.
    static QVariantMap changeUnderscoreCaseMapToCamelCaseMap(const QVariantMap& map);
    static QVariantMap changeCamelCaseMapToUnderscoreCaseMap(const QVariantMap& map);

    // Whether a Qt connection name is one this helper opened.
    static bool ownsConnection(const QString& connectionName);

    // An SQL identifier in double quotes, inner quotes doubled.
    static QString quoteIdentifier(const QString& name);

private:
    DatabaseHelper() = default;
    static void onCreate(QSqlDatabase& db, int version);
    static void onUpgrade(QSqlDatabase& db, int oldVersion, int newVersion);
    static void onOpen(QSqlDatabase& db);
    // Switches the file to its write-ahead log (outside any transaction).
    static void useWriteAheadLog(QSqlDatabase& db);
    QString loggedInProfileId() const;
    // Closes the held handles, keeping the marks of damaged files.
    void closeConnections();

    QString profileId_;
    QString connection_;
    // Files found damaged: goods generations (profile, stamp), profiles.
    std::set<std::pair<QString, qint64>> damagedGoods_;
    std::set<QString> damagedProfiles_;
    std::set<QString> unmendedProfiles_;
    // The held goods file: its connection, profile and stamp.
    QString goodsConnection_;
    QString goodsProfileId_;
    qint64 goodsStamp_ = -1;
};

} // namespace localdb
