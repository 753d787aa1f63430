#pragma once

#include "backend/RequestError.h"
#include "member/CardCouponCardTemplate.h"
#include "member/VipLevel.h"
#include "member/VipRecord.h"
#include "model/card/SsCardDto.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

// The member back end's calls. Each completes with backend::Result: the value
// (nullopt when the reply has no data, and offline, where nothing is sent),
// or the failure, already shown when `reported`. A reply whose data does not
// read fails with kind Format naming the key.
namespace member {

template <class T>
using MaybeList = std::optional<std::vector<T>>;

class VipModel {
public:
    // Member tags: the list under data.tags.
    static QCoro::Task<backend::Result<MaybeList<VipTag>>> getVipTagList(QObject* context);
    // Member levels, not stopped; of one vipType when given (1: paid levels).
    static QCoro::Task<backend::Result<MaybeList<VipLevelDto>>> getVipLevelList(
        QObject* context, std::optional<long long> vipType = std::nullopt);
    // Rights-card templates, not stopped: the list under data.list.
    static QCoro::Task<backend::Result<MaybeList<CardTemplate>>> getRightsCardTemplateList(QObject* context);

    // The members whose phone matches, seen from the till's store. An empty
    // phone or a store without otypeId gives nullopt without a request. With
    // fuzzyQuery false only the exact phone matches.
    static QCoro::Task<backend::Result<MaybeList<VipWithLevelAssertsRightsCardDTO>>>
    getVipWithLevelScoreRightsCardByCode(QObject* context, QString phone, bool fuzzyQuery);

    // One member with cards, level, assets and stores, seen from a store. An
    // empty member id gives nullopt without a request.
    static QCoro::Task<backend::Result<std::optional<VipWithLevelAssertsRightsCardDTO>>>
    getVipWithLevelScoreRightsCardById(QObject* context, QString vipId, QString otypeId);

    // The same for the till's own store (an empty otypeId when it has none).
    static QCoro::Task<backend::Result<std::optional<VipWithLevelAssertsRightsCardDTO>>> getVipById(QObject* context,
                                                                                                      QString vipId);

    // The member's cards of these kinds for a store (the checkout's coupon
    // choice asks for 2, 3 and 4).
    static QCoro::Task<backend::Result<MaybeList<model::SsCardDto>>> getCardByVipId(
        QObject* context, std::vector<long long> cardTypes, QString otypeId, QString vipId);
};

class CardTemplateModel {
public:
    // The member's cards of the kinds 0 and 1 (the sale page's rights cards).
    static QCoro::Task<backend::Result<MaybeList<model::SsCardDto>>> getCardByVipId(QObject* context, QString vipId);

    // The templates of these ids, in the reply's order.
    static QCoro::Task<backend::Result<MaybeList<CardCouponCardTemplate>>> getCardTemplateListByIds(
        QObject* context, QStringList ids);

    // One template by id (a GET; the id is percent-encoded into the path).
    // An empty id, "." or ".." gives nullopt without a request.
    static QCoro::Task<backend::Result<std::optional<CardCouponCardTemplate>>> getCardTemplateById(QObject* context,
                                                                                                    QString id);
};

} // namespace member
