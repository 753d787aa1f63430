#pragma once

#include "core/Decimal.h"
#include "core/Json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A card template: the back end's definition of a rights card or a coupon
// that can be given to a member. The readers are strict: a typed key holding
// a value of another JSON type fails the whole read (core::JsonReadError
// naming the key). Keys of no fixed type are kept as core::Json, as they
// came. A missing key leaves its field empty; writers write every key in the
// reader's order, an empty field as null.
//
// The nested records share their names with the member's card records of the
// bill data model (model::card), which have other keys and types; these live
// in member::coupon.
namespace member {

namespace coupon {

// One goods row of a right's value row.
class PtypeListBean {
public:
    std::optional<QString> id, profileId, createTime, updateTime, ptypeId, skuId, unitId;
    std::optional<bool> deleted;
    std::optional<QString> pid;
    std::optional<long long> rowindex;
    std::optional<QString> equityValueDetailId;
    std::optional<long long> ptypeRang;
    std::optional<QString> ptypeName, usercode, propertyName;
    std::optional<core::Decimal> retailPrice;
    std::optional<QString> unitName, pcategory;
    std::optional<bool> batchEnabled;
    std::optional<long long> snEnabled;

    static PtypeListBean fromMap(const core::Json& map);
    core::Json toJson() const; // 20 keys
};

// One value row of a right.
class DetailListBean {
public:
    std::optional<QString> id, createTime, updateTime;
    std::optional<bool> deleted, stoped;
    std::optional<QString> equityValueId;
    std::optional<core::Decimal> valueCondition; // threshold amount of the bill
    // By the template's cardType: 2 the amount off, 3 the share paid (0.8),
    // 4 the pieces to collect.
    std::optional<core::Decimal> valueDetail;
    std::optional<long long> priority;
    std::optional<QString> profileId;
    std::optional<long long> miniCostType;
    std::optional<long long> ptypeRang;
    std::optional<std::vector<PtypeListBean>> ptypeList;

    static DetailListBean fromMap(const core::Json& map);
    core::Json toJson() const; // 13 keys
};

// One right of a template. Here deleted is an integer and stoped a flag.
class MemberEquityValuesBean {
public:
    std::optional<QString> id, valueType, fullName, rightsDesc, codes, profileId;
    std::optional<long long> deleted;
    std::optional<QString> createTime, updateTime;
    std::optional<bool> stoped;
    core::Json cardTemplateId, cardDeleted; // as they came
    std::optional<bool> check;
    std::optional<std::vector<DetailListBean>> detailList;

    static MemberEquityValuesBean fromMap(const core::Json& map);
    core::Json toJson() const; // 14 keys
};

} // namespace coupon

// Card kinds as the wire numbers them.
enum class CardKind : long long { Rights = 1, Cash = 2, Discount = 3, Gift = 4 };

class CardCouponCardTemplate {
public:
    std::optional<QString> id, profileId, createTime, updateTime;
    std::optional<long long> cardType; // 1 rights card, 2 "代金券", 3 "折扣券", 4 "礼品券"
    std::optional<QString> fullname;
    std::optional<long long> validType; // 1: validValue days after receipt; else until the date validValue
    std::optional<QString> validValue;
    core::Json expiryString;
    std::optional<QString> comment;
    std::optional<long long> superposition;
    std::optional<bool> deleted;
    std::optional<long long> stoped;
    std::optional<QStringList> otypeIds;
    std::optional<QString> ofullNames; // "" means every store
    std::optional<long long> page, pageSize;
    core::Json orderField;
    std::optional<long long> createdCount;
    core::Json validFullName;
    std::optional<long long> userCount;
    core::Json checkDate, enablePaging, vipId;
    std::optional<std::vector<coupon::MemberEquityValuesBean>> memberEquityValues;
    core::Json cardTypes, rights, cardTemplateDetails;

    static CardCouponCardTemplate fromMap(const core::Json& map);
    core::Json toJson() const; // 28 keys

    // Valid for validValue days from receipt (validType 1), or until the
    // fixed date validValue (any other validType).
    bool validForDaysAfterReceipt() const { return validType == 1; }
    // Whether the card applies in every store (ofullNames is "").
    bool forAllStores() const { return ofullNames && ofullNames->isEmpty(); }
};

// One template row of the give dialogs: a reader only, and a selection flag
// that starts cleared.
class RightCartItemModel {
public:
    std::optional<QString> id;
    std::optional<QString> fullname;
    std::optional<QString> valueTypeName; // the coupon's kind as shown
    std::optional<QString> validFullName; // the validity as shown
    QString rights;                       // the rights it includes; "" when absent
    bool selected = false;

    static RightCartItemModel fromMap(const core::Json& map);
};

} // namespace member
