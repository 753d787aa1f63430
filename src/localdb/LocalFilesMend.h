#pragma once

#include "localdb/ProfileRescue.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

namespace localdb {

// What the mend of damaged local files shows the cashier.
class LocalFilesUi {
public:
    virtual ~LocalFilesUi() = default;
    // A passing word (the goods file's state).
    virtual void tell(const QString& text) = 0;
    virtual void tellFailure(const QString& text) = 0;
    // A report the cashier reads and closes (the profile database's mend);
    // done when closed.
    virtual QCoro::Task<void> showReport(const QString& title, const QString& text) = 0;
};

// What the till does about a damaged local file, found at the start or by
// any later read (DamageNotices), while its home screen lives:
//
// - a goods generation: its look-ups go to the back end meanwhile (the goods
//   requests see the mark), the cashier is told, and a new generation is
//   downloaded in the background when the till is online (otherwise once
//   the offline switch turns back); the download that replaces it deletes
//   the damaged file. A failed download is told and tried again when the
//   network comes back; "数据同步" can run it too.
// - the profile's database: mended at once (ProfileRescue), and the report
//   shown until the cashier closes it.
//
// One instance answers the notices: the newest (a home frame replaced by
// another leaves them to the new one).
class LocalFilesMend : public QObject {
public:
    // `screen`: what the download and the dialogs belong to (the home
    // frame); the mend is its child.
    LocalFilesMend(LocalFilesUi& ui, QObject* screen);

    // At the start, once the login landed on the home frame: the profile's
    // database and the goods generation in use are opened (each with its
    // cheap look), and a damaged profile database is mended before this
    // returns, so that the payments left in flight are looked into on the
    // new file. A goods generation found damaged before this mend listened
    // is mended in the background, as its notice would have set it off.
    QCoro::Task<void> atStart();

    static inline const QString kGoodsDamaged = QStringLiteral("本地商品数据已损坏，正在重新下载");
    static inline const QString kGoodsDamagedOffline = QStringLiteral("本地商品数据已损坏，联网后将重新下载");
    static inline const QString kGoodsRepaired = QStringLiteral("本地商品数据已重新下载完成");
    // "%1": why the download failed.
    static inline const QString kGoodsRepairFailed =
        QStringLiteral("本地商品数据重新下载失败：%1。商品暂时联网查询，可在“数据同步”中重新同步商品");

private:
    QCoro::Task<void> goodsDamaged(QString profileId);
    QCoro::Task<void> downloadGoods();
    QCoro::Task<void> mendProfile(QString profileId);
    bool answers() const;
    bool goodsStillDamaged(const QString& profileId) const;

    LocalFilesUi& ui_;
    QPointer<QObject> screen_;
    bool downloading_ = false;
    bool mendingProfile_ = false;
};

} // namespace localdb
