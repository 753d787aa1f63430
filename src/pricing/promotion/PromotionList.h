#pragma once

#include "backend/RequestError.h"
#include "model/promotion/BillPromotionInfoDto.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

namespace pricing {

// A promotion as the repricing reads it: shared, never changed.
using PromotionRef = std::shared_ptr<const model::BillPromotionInfoDto>;

// The store's promotions from the back end.
class PromotionModel {
public:
    using Promotions = std::optional<std::vector<model::BillPromotionInfoDto>>;

    // The promotions of the stored store, in reply order, without points
    // exchanges (kind 4) and stopped ones (state 2). None for a reply
    // without data, and offline (nothing is sent; the person has been
    // told). Fails without a stored store (nothing sent, kNoStoreMessage),
    // for a failed request (shown by the request entry) and for data that
    // is no list of promotions (kind Format).
    static QCoro::Task<backend::Result<Promotions>> getFullPromotionList(QObject* context, bool isLoading = true);
    static constexpr const char* kNoStoreMessage = "未获取到门店信息，请重新登录";
};

// The promotions kept in the preference store. The kept list is read as
// records once and again only when the stored text changes; the running
// filter is applied at every read, so a promotion leaves the sale by itself
// when its days or its daily window end.
class PromotionListCache {
public:
    // Keeps the list (as written records) for the logged-in profile.
    static QCoro::Task<bool> savePromotionList(const std::vector<model::BillPromotionInfoDto>& promotions);
    // The kept promotions running now (local time), in kept order. A kept
    // entry that cannot be read as a promotion is left out (and logged).
    // Throws settings::PreferenceError when no profile is logged in.
    static std::vector<PromotionRef> getPromotionList();
    static std::vector<PromotionRef> getPromotionList(const QDateTime& now);

    // Running at `now`, cut to whole seconds: strictly after the first day's
    // 00:00:00 and before the last day's 23:59:59 (the first ten characters
    // of the dates), and strictly inside today's daily window.
    static bool isRunning(const model::BillPromotionInfoDto& promotion, const QDateTime& now);

    // Forgets the records read (tests; a new store file).
    static void reset();
};

} // namespace pricing
