#pragma once

#include "backend/HttpUtil.h"
#include "settings/LoginRecords.h"
#include "settings/StoreInfo.h"

#include <vector>

namespace backend {

// Tenant calls of the store choice and of the login record. Offline each
// fails with the offline refusal unless it says otherwise.
class StoreModel {
public:
    // GET "shopsale/store/getStoreNameList/<employee id>": the stores the
    // logged-in employee may sell for (short records); empty without data
    // and offline.
    static QCoro::Task<Result<std::vector<settings::StoreInfo>>> getStoreList(QObject* context);
    // POST "shopsale/store/getUsingFullStoreInfo" with the store id as a bare
    // text body: the full store record.
    static QCoro::Task<Result<settings::StoreInfo>> getStoreInfo(QObject* context, QString storeId, bool isLoading = true);
    // POST "shopsale/shiftchanges/insertLoginRecord" with the login record of
    // the saved store and register: the back end's record (its "loginTime" is
    // the login time it stored).
    static QCoro::Task<Result<settings::LoginRecordDto>> getLoginRecord(QObject* context);
    // POST "shopsale/shiftchanges/updateLoginRecord": the reply data as a
    // boolean (false without data and offline).
    static QCoro::Task<Result<bool>> updateLoginRecord(QObject* context);

    // The login record of the saved store and register.
    static settings::LoginRecordDto loginRecord(const QString& loginTime);
    // 1: the till takes the Windows road on every platform.
    static constexpr int kClientType = 1;
};

inline constexpr const char* kBadLoginMessage = "登录信息异常，请重新登录";

} // namespace backend
