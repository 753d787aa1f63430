/*
 * Prepares the stocktaking record list: its default filter, the body of a page request and the
 * texts that refuse an action. The filter keeps local times as text, and they become UTC only when
 * a request is built. The rights are copied once from the permissions, and the refusal methods
 * then read only those copies.
 */
#include "stock/StockRecordRules.h"

#include "core/DateUtil.h"
#include "settings/PermissionDto.h"

namespace stock {

RecordFilter RecordFilter::defaults(const QDateTime& now)
{
    RecordFilter f;
    const QDate today = now.date();
    // Called on 2024-03-31, this gives 2024-03-01 00:00:00 as the start and 2024-03-31 23:59:59 as
    // the end, whatever the time of day.
    f.startTimeText = today.addDays(-30).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    f.endTimeText = today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    return f;
}

StockCheckRecordRequestEntity recordPageRequest(const RecordFilter& filter, int pageIndex,
                                                const std::optional<QString>& ktypeId)
{
    // A missing and an empty warehouse id both go out as "0".
    const QString warehouse = ktypeId.value_or(QString()).isEmpty() ? QStringLiteral("0") : *ktypeId;
    bool ok = false;
    const int finish = filter.finishStateText.toInt(&ok);
    StockCheckRecordRequestEntity r;
    r.refresh = true;
    r.pageSize = 20;
    r.pageIndex = pageIndex;
    auto& q = r.queryParams;
    q.isPC = QStringLiteral("true");
    q.startDate = core::DateUtil::getUTCDateStr(filter.startTimeText);
    q.endDate = core::DateUtil::getUTCDateStr(filter.endTimeText);
    q.filterValue = filter.numberText;
    // Text that is no integer, the empty text included, falls back to 0, the value for all
    // records.
    q.filterFinish = ok ? finish : 0;
    q.etypeId = filter.etypeIdText.toStdString();
    q.ktypeId = warehouse.toStdString();
    return r;
}

RecordRights RecordRights::from(const settings::PermissionDto& p)
{
    using settings::PermissionDto;
    RecordRights r;
    r.view = PermissionDto::granted(p.analysiscloudStockCheckRecordview);
    r.create = PermissionDto::granted(p.analysiscloudStockCheckRecordcreate);
    r.modify = PermissionDto::granted(p.analysiscloudStockCheckRecordmodify);
    r.remove = PermissionDto::granted(p.analysiscloudStockCheckRecorddelete);
    return r;
}

QString RecordRights::listRefusal() const
{
    return view ? QString() : QStringLiteral("没有盘点记录查看权限");
}

QString RecordRights::createRefusal() const
{
    return create ? QString() : QStringLiteral("没有新增盘点的权限");
}

QString RecordRights::deleteRefusal() const
{
    return remove ? QString() : QStringLiteral("没有删除盘点记录的权限，请到PC端设置");
}

QString RecordRights::openRefusal(long long checkState) const
{
    // A finished stocktaking opens without the modify right; `mayChange` is what then keeps it
    // unchanged.
    return checkState == 0 && !modify ? QStringLiteral("你没有修改盘点记录的权限") : QString();
}

} // namespace stock
