#pragma once

#include "core/Decimal.h"
#include "core/JsonFwd.h"
#include "member/VipLevel.h"
#include "member/VipRecord.h"
#include "model/bill/PaymentDto.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The member form's record and its rules, without widgets: start-up in both
// modes, the level and type choices, the tag, rights-card and area choices,
// and the check that runs on "保存".
namespace member {

// The record the member form fills, and the body of the member save. The
// page-only fields are filled by the check for a paid level and read by the
// payment page; they are never written.
class AddOrEditVipDTO {
public:
    std::optional<QString> id; // null when adding
    QString vipLevelId;
    QString levelRuleId;
    long long growthValue = 0;
    QString name;
    QString phone;
    long long sex = 1; // 1 male, 2 female
    QString birthday;  // "yyyy-MM-dd"
    QString idCode;
    QString email;
    long long score = 0;
    core::Decimal store{0}; // stored value paid in, as loaded (0 when adding)
    QStringList rightsCardModelIds;
    QStringList otypeIds;
    QStringList vipTag;
    std::optional<QString> etypeId, efullname, btypeId, otypeId;
    std::optional<std::vector<model::PaymentDto>> payment;
    QString address, province, city, district, street;

    // Page-only.
    QString levelName;
    long long vipType = 0; // 1: a paid level was chosen
    QString priceStr;
    core::Decimal moneyReceived{0};
    long long validity = 0; // months

    // The 26 keys in wire order; "memo" carries the street.
    core::Json toJson() const;
};

// The member form's state and rules.
class VipAddForm {
public:
    static inline const QString freeType = QStringLiteral("免费会员");
    static inline const QString paidType = QStringLiteral("付费会员");

    struct Rights {
        bool giveScore = false;       // "初始积分"
        bool addTags = false;         // "标签"
        bool bindRightsCard = false;  // "权益卡"
        bool view = false;            // the detail page after adding
        static Rights current();
    };

    // Add mode: the phone preset and the current store (id and name).
    static VipAddForm forAdd(const QString& phone, const QString& storeId, const QString& storeName, Rights rights);
    // Edit mode for a member id; fill() takes the loaded member.
    static VipAddForm forEdit(const QString& vipId, Rights rights);

    void fill(const VipWithLevelAssertsRightsCardDTO& loaded);

    bool isAdd() const { return isAdd_; }
    const Rights& rights() const { return rights_; }
    AddOrEditVipDTO& record() { return record_; }
    const AddOrEditVipDTO& record() const { return record_; }

    // Levels: every level goes to the paid list (vipType 1) or the free list.
    void setLevels(const std::vector<VipLevelDto>& all);
    // The first free level, or none.
    std::optional<VipLevelDto> defaultLevel() const;
    // The current type's list.
    const std::vector<VipLevelDto>& levelList() const { return isPaidType() ? paidLevels_ : freeLevels_; }

    const QString& vipTypeText() const { return vipTypeText_; }
    bool isPaidType() const { return vipTypeText_ == paidType; }
    // A type other than the current one becomes the type and its first level
    // is taken.
    void chooseType(const QString& type);

    const std::optional<VipLevelDto>& level() const { return level_; }
    const std::optional<VipLevelRule>& rule() const { return rule_; }
    // A paid level takes its first rule and growth 0; another drops the rule.
    void onLevelChange(const std::optional<VipLevelDto>& level);
    // The chosen level's rules (none without a level).
    std::vector<VipLevelRule> rules() const;
    void chooseRule(const VipLevelRule& rule);

    const std::vector<VipTag>& tags() const { return tags_; }
    void setTagList(const std::vector<VipTag>& tags);
    void removeTag(int index);

    // The rights-card choice; nothing ticked, or the dialog closed, clears.
    void setRightsCards(const std::vector<CardTemplate>& cards);
    const QString& rightsCardText() const { return rightsCardText_; }
    const QString& storesText() const { return storesText_; }

    // The area picker's choice: a province of "请选择" empties all four.
    void chooseArea(const QString& province, const QString& city, const QString& district,
                    const std::optional<QString>& street);
    QString areaText() const;

    // A whole-number field's text: not a number gives 0.
    static long long wholeNumberOf(const QString& text);

    // Runs on "保存": the first failing check's message, or none when the
    // record may be sent (the current store is then in otypeIds).
    std::optional<QString> checkRequest(const QString& currentStoreId);
    // The record goes to the payment page first (a new paid member).
    bool needsPayment() const { return isAdd_ && record_.vipType == 1; }

    static inline const QString phoneEmpty = QStringLiteral("电话号码不能为空");
    static inline const QString scoreRange = QStringLiteral("初始积分为0-99999");
    static inline const QString noLevel = QStringLiteral("请选择会员等级");
    static inline const QString growthRange = QStringLiteral("初始成长值为0-99999");
    static inline const QString noRule = QStringLiteral("请选择付费会员定价规则");

private:
    void setIdsAndNames(QStringList ids, const QStringList& names, bool isRightsCard);

    bool isAdd_ = true;
    Rights rights_;
    AddOrEditVipDTO record_;
    QString vipTypeText_ = freeType;
    std::vector<VipLevelDto> paidLevels_;
    std::vector<VipLevelDto> freeLevels_;
    std::optional<VipLevelDto> level_;
    std::optional<VipLevelRule> rule_;
    std::vector<VipTag> tags_;
    QString rightsCardText_;
    QString storesText_;
};

} // namespace member
