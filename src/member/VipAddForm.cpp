/*
 * Holds the member form's data and rules: it builds the record for a new or an existing member,
 * applies each choice to it and checks it before it is sent. An instance starts in forAdd() or
 * forEdit(); fill() then copies a loaded member in, and setLevels() supplies the lists that the
 * type and level choices draw on. checkRequest() has to run before needsPayment(), because it
 * copies the chosen level and rule into the record and sets the vipType that needsPayment() reads.
 */
#include "member/VipAddForm.h"

#include "core/Json.h"
#include "member/VipSearch.h"
#include "settings/PermissionDto.h"

namespace member {

using core::Json;

namespace {

// The result is an array before anything is added, so an empty list is written as an empty array.
Json addFormTextList(const QStringList& list)
{
    Json out = Json::array();
    for (const QString& s : list)
        out.push_back(core::sstr(s));
    return out;
}

const QString kNamesSeparator = QStringLiteral("、");
const QString kNoProvince = QStringLiteral("请选择");

} // namespace

Json AddOrEditVipDTO::toJson() const
{
    Json j = Json::object();
    j["id"] = core::jsonOf(id);
    j["vipLevelId"] = core::sstr(vipLevelId);
    j["levelRuleId"] = core::sstr(levelRuleId);
    j["growthValue"] = growthValue;
    j["name"] = core::sstr(name);
    j["phone"] = core::sstr(phone);
    j["sex"] = sex;
    j["birthday"] = core::sstr(birthday);
    j["idCode"] = core::sstr(idCode);
    j["email"] = core::sstr(email);
    j["score"] = score;
    j["store"] = core::jsonOfKind(store);
    j["rightsCardModelIds"] = addFormTextList(rightsCardModelIds);
    j["otypeIds"] = addFormTextList(otypeIds);
    j["vipTag"] = addFormTextList(vipTag);
    j["etypeId"] = core::jsonOf(etypeId);
    j["efullname"] = core::jsonOf(efullname);
    j["btypeId"] = core::jsonOf(btypeId);
    j["otypeId"] = core::jsonOf(otypeId);
    // A missing payment is written as null, while a list that is present but empty becomes an
    // empty array.
    if (payment) {
        Json list = Json::array();
        for (const model::PaymentDto& p : *payment)
            list.push_back(p.toJson());
        j["payment"] = std::move(list);
    } else {
        j["payment"] = nullptr;
    }
    j["address"] = core::sstr(address);
    j["province"] = core::sstr(province);
    j["city"] = core::sstr(city);
    j["district"] = core::sstr(district);
    j["street"] = core::sstr(street);
    // The record has no memo of its own: the back end reads the street here.
    j["memo"] = core::sstr(street);
    return j;
}

// Reads the four permissions once; the form keeps this copy, so a later change of permissions does
// not reach a form already built.
VipAddForm::Rights VipAddForm::Rights::current()
{
    using P = settings::PermissionDto;
    Rights r;
    r.giveScore = VipSearch::granted(&P::membervipgiveScore);
    r.addTags = VipSearch::granted(&P::membervipaddTags);
    r.bindRightsCard = VipSearch::granted(&P::membervipbindRightsCard);
    r.view = VipSearch::granted(&P::membervipview);
    return r;
}

VipAddForm VipAddForm::forAdd(const QString& phone, const QString& storeId, const QString& storeName, Rights rights)
{
    VipAddForm f;
    f.isAdd_ = true;
    f.rights_ = rights;
    f.record_.phone = phone;
    // A store without an id adds no empty id to the list.
    f.record_.otypeIds = storeId.isEmpty() ? QStringList() : QStringList{storeId};
    f.storesText_ = storeName;
    return f;
}

// Sets just the mode, the rights and the id. The other record fields keep their defaults until
// fill() runs.
VipAddForm VipAddForm::forEdit(const QString& vipId, Rights rights)
{
    VipAddForm f;
    f.isAdd_ = false;
    f.rights_ = rights;
    f.record_.id = vipId;
    return f;
}

// Missing values become empty text or 0, so later code has no nulls to test for in these fields.
// Without a vip part the personal fields and the assets keep what they had; cards, stores and tags
// are replaced either way.
void VipAddForm::fill(const VipWithLevelAssertsRightsCardDTO& loaded)
{
    AddOrEditVipDTO& r = record_;
    if (loaded.vip) {
        const Vip& v = *loaded.vip;
        r.vipLevelId = v.vipLevelId.value_or(QString());
        r.name = v.name.value_or(QString());
        r.phone = v.phone.value_or(QString());
        r.birthday = v.birthday.value_or(QString());
        r.idCode = v.idCode.value_or(QString());
        r.email = v.email.value_or(QString());
        r.address = v.address.value_or(QString());
        r.province = v.province.value_or(QString());
        r.city = v.city.value_or(QString());
        r.district = v.district.value_or(QString());
        r.street = v.street.value_or(QString());
        r.sex = v.sex.value_or(1);
        // The assets go back as loaded: the form has no field for them.
        r.score = loaded.ssVipAsserts ? loaded.ssVipAsserts->score.value_or(0) : 0;
        r.store = loaded.ssVipAsserts ? loaded.ssVipAsserts->chargeTotal.value_or(core::Decimal(0)) : core::Decimal(0);
    }
    // Ids and names grow in step, so one position in both lists belongs to one card. The lists are
    // emptied and used again for the stores below.
    QStringList ids, names;
    for (const CardDto& c : loaded.rightCardList.value_or(std::vector<CardDto>{})) {
        ids << c.cardTemplateId.value_or(QString());
        names << c.cardName.value_or(QString());
    }
    setIdsAndNames(ids, names, true);
    ids.clear();
    names.clear();
    for (const Otype& o : loaded.otypeList.value_or(std::vector<Otype>{})) {
        ids << o.otypeId.value_or(QString());
        names << o.otypeName.value_or(QString());
    }
    setIdsAndNames(ids, names, false);
    setTagList(loaded.tagList.value_or(std::vector<VipTag>{}));
}

void VipAddForm::setIdsAndNames(QStringList ids, const QStringList& names, bool isRightsCard)
{
    // Every name but the first is led by the separator, an empty one too:
    // A, "" and C read "A、、C".
    QString text;
    for (int i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += kNamesSeparator;
        text += names[i];
    }
    if (isRightsCard) {
        record_.rightsCardModelIds = std::move(ids);
        rightsCardText_ = text;
    } else {
        record_.otypeIds = std::move(ids);
        storesText_ = text;
    }
}

// Both lists are rebuilt from scratch and keep the order of the input, which decides the first
// level that defaultLevel() and chooseType() take. The level already chosen is not touched.
void VipAddForm::setLevels(const std::vector<VipLevelDto>& all)
{
    paidLevels_.clear();
    freeLevels_.clear();
    for (const VipLevelDto& l : all)
        (l.isPaid() ? paidLevels_ : freeLevels_).push_back(l);
}

std::optional<VipLevelDto> VipAddForm::defaultLevel() const
{
    if (freeLevels_.empty())
        return std::nullopt;
    return freeLevels_.front();
}

// Picking the current type again returns early, which keeps the level and rule already chosen. A
// text that is neither of the two types is ignored.
void VipAddForm::chooseType(const QString& type)
{
    if (type == vipTypeText_ || (type != freeType && type != paidType))
        return;
    // The type must be stored before levelList() is called, since levelList() picks its list by
    // this text.
    vipTypeText_ = type;
    const auto& list = levelList();
    // With no level in the list, none is passed on, and that drops the old level and its rule
    // together.
    onLevelChange(list.empty() ? std::nullopt : std::optional<VipLevelDto>(list.front()));
}

void VipAddForm::onLevelChange(const std::optional<VipLevelDto>& level)
{
    level_ = level;
    if (level && level->isPaid()) {
        const auto& rules = level->levelRule;
        rule_ = rules && !rules->empty() ? std::optional<VipLevelRule>(rules->front()) : std::nullopt;
        // A paid level carries no starting growth, so a value typed earlier for a free level is
        // wiped here.
        record_.growthValue = 0;
    } else {
        rule_.reset();
    }
}

std::vector<VipLevelRule> VipAddForm::rules() const
{
    if (!level_ || !level_->levelRule)
        return {};
    return *level_->levelRule;
}

void VipAddForm::chooseRule(const VipLevelRule& rule)
{
    rule_ = rule;
}

// The tags are kept for display and their ids for the record. A tag without an id is shown but
// adds nothing to vipTag, so the two lists can differ in length.
void VipAddForm::setTagList(const std::vector<VipTag>& tags)
{
    tags_ = tags;
    record_.vipTag.clear();
    for (const VipTag& t : tags_)
        if (t.id)
            record_.vipTag << *t.id;
}

void VipAddForm::removeTag(int index)
{
    if (index < 0 || std::size_t(index) >= tags_.size())
        return;
    // Works on a copy and hands it to setTagList(), so the ids in the record are rebuilt along
    // with the tags.
    auto rest = tags_;
    rest.erase(rest.begin() + index);
    setTagList(rest);
}

void VipAddForm::setRightsCards(const std::vector<CardTemplate>& cards)
{
    QStringList ids, names;
    for (const CardTemplate& c : cards) {
        ids << c.id.value_or(QString());
        names << c.fullname.value_or(QString());
    }
    setIdsAndNames(ids, names, true);
}

void VipAddForm::chooseArea(const QString& province, const QString& city, const QString& district,
                            const std::optional<QString>& street)
{
    if (province == kNoProvince) {
        record_.province.clear();
        record_.city.clear();
        record_.district.clear();
        record_.street.clear();
        return;
    }
    record_.province = province;
    record_.city = city;
    record_.district = district;
    record_.street = street.value_or(QString());
}

QString VipAddForm::areaText() const
{
    return record_.province + record_.city + record_.district + record_.street;
}

// Spaces around the number are dropped: " 42 " gives 42. Text too large for a long long fails to
// convert and gives 0 as well.
long long VipAddForm::wholeNumberOf(const QString& text)
{
    bool ok = false;
    const long long n = text.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// Besides checking, this completes the record, so it can run again after a failure. The checks go
// in a fixed order and stop at the first failure. Edit mode checks the phone alone, because level,
// growth and score are choices of add mode.
std::optional<QString> VipAddForm::checkRequest(const QString& currentStoreId)
{
    AddOrEditVipDTO& r = record_;
    if (r.phone.isEmpty())
        return phoneEmpty;
    if (isAdd_) {
        // Both ends are allowed: 99999 passes and 100000 is refused.
        if (r.score < 0 || r.score > 99999)
            return scoreRange;
        if (!level_)
            return noLevel;
        if (r.growthValue < 0 || r.growthValue > 99999)
            return growthRange;
        // What an earlier check filled for a paid level must not outlive a
        // change to a free level: the record would go to the payment page.
        r.levelRuleId.clear();
        r.vipType = 0;
        r.levelName.clear();
        r.priceStr.clear();
        r.moneyReceived = core::Decimal(0);
        r.validity = 0;
        if (level_->isPaid()) {
            if (!rule_)
                return noRule;
            r.levelRuleId = rule_->id.value_or(QString());
            r.vipType = 1;
            r.levelName = level_->vipName.value_or(QString());
            r.priceStr = getValidity(rule_);
            // A rule without a price gives an amount of 0, and vipType 1 still sends the record to
            // the payment page.
            r.moneyReceived = rule_->levelPrice.value_or(core::Decimal(0));
            r.validity = rule_->validity.value_or(0);
        }
        r.vipLevelId = level_->id.value_or(QString());
    }
    // The contains test keeps a second save attempt from adding the same store twice.
    if (!currentStoreId.isEmpty() && !r.otypeIds.contains(currentStoreId))
        r.otypeIds << currentStoreId;
    return std::nullopt;
}

} // namespace member
