#pragma once

#include "stock/StocktakingRecords.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace settings {
struct PermissionDto;
}

namespace stock {

// The filter of the stocktaking record list, as its boxes hold it.
struct RecordFilter {
    QString startTimeText; // local "yyyy-MM-dd HH:mm:ss"
    QString endTimeText;
    QString numberText;
    QString finishStateText; // "0" all, "1" unfinished, "2" finished; "" counts as "0"
    QString etypeIdText;     // "" for every checker

    // 30 days before `now` from 00:00:00 to today 23:59:59.
    static RecordFilter defaults(const QDateTime& now);
};

// The body of one page request of the record list; the range goes out as UTC.
StockCheckRecordRequestEntity recordPageRequest(const RecordFilter& filter, int pageIndex, const std::optional<QString>& ktypeId);

// The four rights of the record screen. Unset rights are not granted.
struct RecordRights {
    bool view = false;
    bool create = false;
    bool modify = false;
    bool remove = false;
    static RecordRights from(const settings::PermissionDto& permission);

    // The error toast that refuses an action, empty when it may run.
    QString listRefusal() const;
    QString createRefusal() const;
    QString deleteRefusal() const;
    // An unfinished stocktaking (checkState 0) opens only with the modify right.
    QString openRefusal(long long checkState) const;
    // Changes to an opened stocktaking: an unfinished one while it may be
    // opened; a finished one only with the modify right.
    bool mayChange(long long checkState) const { return checkState == 0 || modify; }
};

inline const QString kDeleteRecordQuestion = QStringLiteral("确定删除该盘点记录吗？");

} // namespace stock
