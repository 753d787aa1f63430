#pragma once

#include "backend/RequestError.h"
#include "member/CardCouponCardTemplate.h"
#include "member/VipAddForm.h"
#include "member/VipLevelPrice.h"
#include "member/VipLevel.h"
#include "member/VipRecord.h"
#include "model/card/SsCardDto.h"

#include <QObject>
#include <QThreadPool>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <vector>

// The member back end's calls. Each completes with backend::Result: the value
// (nullopt when the reply has no data, and offline, where nothing is sent),
// or the failure, already shown when `reported`. A reply whose data does not
// read fails with kind Format naming the key.
namespace member {

// The worker that reads a long member list into records ("memberRecords",
// one thread): replies from backend::kWorkerParseBytes on are read there,
// element by element straight from the body, so the screen goes on while
// thousands of members are read; smaller ones are read at once.
QThreadPool& memberRecordPool();

// A member list to share between a search and its picker. Freeing thousands
// of members holds a thread for tens of milliseconds: whoever lets go of a
// long list last, it is freed on the member record worker, and the memory
// it took is given back to the system.
std::shared_ptr<std::vector<VipWithLevelAssertsRightsCardDTO>> shareMemberList(
    std::vector<VipWithLevelAssertsRightsCardDTO> list);

// The longest answer the member search reads. Its list is read as it comes
// and never stands whole (about 2.3 KB a member: some 28,000 members); a
// longer one fails with backend::kReplyTooLargeMessage.
inline constexpr qint64 kMemberSearchMaxReplyBytes = 64LL * 1024 * 1024;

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

    // ---- registration, points and paid membership ----

    // Saves a new or an edited member; the member's id. A reply without an
    // id fails with the reply's message, not yet shown (`reported` false).
    static QCoro::Task<backend::Result<QString>> addOrEditVip(QObject* context, AddOrEditVipDTO record);
    // The same save with its body as sent (AddOrEditVipDTO::toJson).
    // `paidFor`: the registration of a paid member, whose lost answer the
    // member payment looks for and tells itself (nothing shown here).
    static QCoro::Task<backend::Result<QString>> addVip(QObject* context, core::Json body, bool paidFor = false);
    // One change of the member's assets (the points adjustment's body, sent
    // unchanged). True only when the back end answered code 200; offline
    // nothing is sent and the answer is false.
    static QCoro::Task<bool> givingScore(QObject* context, core::Json body);
    // The rights template of a level (the id percent-encoded into the
    // query); nullopt without data.
    static QCoro::Task<backend::Result<std::optional<CardCouponCardTemplate>>> getLevelRightsByLevelId(
        QObject* context, QString levelId);
    // The member's paid fees; the member id is the whole body, as bare text.
    // No data gives an empty list.
    static QCoro::Task<backend::Result<std::vector<VipFeeRecord>>> selectFeeRecordByVipId(QObject* context,
                                                                                          QString vipId);
    // A renewal or an upgrade; the body keys in order: vipId, levelId,
    // levelRuleId, payment, btypeId, etypeId, otypeId, memo. Done only on
    // code 200: offline nothing is sent and the call fails. A lost answer is
    // not shown: the member payment looks for the renewal and tells it.
    static QCoro::Task<backend::Result<bool>> renewOrUpgradeSVIP(QObject* context, core::Json body);
    // The body of renewOrUpgradeSVIP: each payment as atypeId, paywayId,
    // currencyAtypeTotal, paywayType, paywayFullname and outNo.
    static core::Json renewBody(const QString& vipId, const QString& levelId, const QString& levelRuleId,
                                const std::vector<model::PaymentDto>& payments, const QString& btypeId,
                                const std::optional<QString>& etypeId, const std::optional<QString>& otypeId,
                                const QString& memo);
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
