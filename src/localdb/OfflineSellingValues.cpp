#include "localdb/OfflineSellingValues.h"

#include "core/StringUtil.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/LoginUserDBManager.h"
#include "settings/SellingValues.h"
#include "settings/SpTool.h"

namespace localdb {

QCoro::Task<backend::Result<qint64>> OfflineSellingValues::keep()
{
    // Read on the event loop, as they are at the call: the write runs later,
    // and in the order asked.
    QString company;
    QString user;
    QString profile;
    QString path;
    core::Json values;
    try {
        const auto login = settings::SpTool::getLoginUser();
        company = login.company.value_or(QString());
        user = login.user.value_or(QString());
        profile = login.profileId.value_or(QString());
        if (core::StringUtil::isEmpty(profile) || company.isEmpty() || user.isEmpty())
            co_return qint64(0);
        // A file found damaged (or being mended) is left to its mend.
        if (DatabaseHelper::instance().isProfileDamaged(profile))
            co_return qint64(0);
        path = DatabaseHelper::databaseFilePath(profile);
        values = settings::SellingValues::current();
    } catch (const std::exception& e) {
        co_return LoginUserDBManager::databaseFailure(QString::fromUtf8(e.what()));
    }
    co_return co_await LoginUserDBManager::keepSellingValues(path, company, user, values);
}

void OfflineSellingValues::keepLater()
{
    keep().then([](const backend::Result<qint64>& kept) {
        if (!kept)
            qCWarning(lcLocalDb).noquote() << "the values for selling offline were not kept:" << kept.error().message;
    });
}

} // namespace localdb
