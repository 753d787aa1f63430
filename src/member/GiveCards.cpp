/*
 * Builds and sends the template list and give requests, and keeps the rows, paging and ticks of a
 * give dialog. Both lists go through grantRows and differ only in their body; the rows then enter
 * the state through openingPage, refreshed or loadedMore. beginRefresh or beginLoadMore has to run
 * before the matching request, because it sets the page to ask for. The ticks live in the rows
 * themselves, and chosenIds turns them into the ids to give.
 */
#include "member/GiveCards.h"

#include "backend/HttpUtil.h"
#include "model/json/ReadRecord.h"

namespace member {

using backend::HttpUtil;
using backend::NetMethod;
using backend::Result;
using core::Json;

namespace {

using Rows = std::optional<std::vector<RightCartItemModel>>;

constexpr const char* kGrantListPath = "member/cardTemplate/getCardTemplateListGrant";

QCoro::Task<Result<Rows>> grantRows(QObject* context, Json body)
{
    const std::optional<Json> sent = std::move(body);
    const QString path = QString::fromLatin1(kGrantListPath);
    auto sending = HttpUtil::request(context, path, NetMethod::POST, sent);
    auto r = co_await sending;
    co_return model::readReply<Rows>(
        r,
        [](const Json* data) -> Rows {
            if (!data)
                return std::nullopt;
            core::strict::asObject(*data, "data");
            const auto list = data->find("list");
            // A missing or null list is nullopt, while an empty array is an empty vector.
            // refreshed and loadedMore need the difference: the first means nothing came, the
            // second is a page of 0 rows that ends the paging.
            if (list == data->end() || list->is_null())
                return std::nullopt;
            core::strict::asArray(*list, "list");
            std::vector<RightCartItemModel> rows;
            for (const Json& row : *list)
                rows.push_back(RightCartItemModel::fromMap(row));
            return rows;
        },
        model::Offline::AsEmpty);
}

Json idList(const QStringList& ids)
{
    // Starts as an array so that an empty list is sent as [] and not as null.
    Json out = Json::array();
    for (const QString& id : ids)
        out.push_back(core::sstr(id));
    return out;
}

} // namespace

Json GiveCardsModel::couponsBody(int page)
{
    Json body = Json::object();
    // Page 0 or below is sent as 1; rightsCardBody sends the page as given.
    body["page"] = page < 1 ? 1 : page;
    body["pageSize"] = kPageSize;
    body["stoped"] = 0;
    body["cardTypes"] = Json::array({2, 3, 4});
    body["checkDate"] = 1;
    body["useRange"] = 0;
    return body;
}

Json GiveCardsModel::rightsCardBody(int page)
{
    Json body = Json::object();
    body["page"] = page;
    body["pageSize"] = kPageSize;
    body["stoped"] = 0;
    body["cardType"] = 1;
    return body;
}

Json GiveCardsModel::giveBody(const QStringList& vipIds, const QStringList& cardIds, const QString& comment)
{
    Json body = Json::object();
    body["vipIds"] = idList(vipIds);
    body["cardIds"] = idList(cardIds);
    body["comment"] = core::sstr(comment);
    body["sourceOperation"] = core::sstr(comment);
    return body;
}

QCoro::Task<Result<Rows>> GiveCardsModel::getCouponsList(QObject* context, int page)
{
    const Json body = couponsBody(page);
    auto loading = grantRows(context, body);
    co_return co_await loading;
}

QCoro::Task<Result<Rows>> GiveCardsModel::getRightsCardList(QObject* context, int page)
{
    const Json body = rightsCardBody(page);
    auto loading = grantRows(context, body);
    co_return co_await loading;
}

// Serves coupons and rights cards alike. A failed call and a refusal both come out as false, so
// the caller cannot tell them apart.
QCoro::Task<bool> GiveCardsModel::giveRightsCardData(QObject* context, QStringList vipIds, QStringList cardIds,
                                                     QString comment)
{
    const std::optional<Json> body = giveBody(vipIds, cardIds, comment);
    const QString path = QStringLiteral("member/cardTemplate/giveCardToVip");
    auto sending = HttpUtil::request(context, path, NetMethod::POST, body);
    auto r = co_await sending;
    co_return r.ok() && r.value().isSuccess();
}

// Columns, widths and the cells of cellsOf must agree in number and order, because the dialog
// pairs them by index. The widths are stretch factors: with 3, 3, 3, 4 the first coupon column has
// 3 of 13 shares.
GiveCardsTexts GiveCardsTexts::of(GiveCardsKind kind)
{
    if (kind == GiveCardsKind::Coupons)
        return {QStringLiteral("发放优惠券"),
                {QStringLiteral("优惠券名称"), QStringLiteral("有效期"), QStringLiteral("优惠券类型"),
                 QStringLiteral("包含权益")},
                {3, 3, 3, 4},
                QStringLiteral("请至少选择一张优惠券"),
                QStringLiteral("优惠券发放成功"),
                QStringLiteral("pos发放优惠券")};
    return {QStringLiteral("发放权益卡"),
            {QStringLiteral("权益卡名称"), QStringLiteral("有效期"), QStringLiteral("权益包含")},
            {3, 3, 4},
            QStringLiteral("请至少选择一条权益配置"),
            QStringLiteral("权益卡发送成功"),
            QStringLiteral("pos发放权益卡")};
}

GiveCardsState::GiveCardsState(GiveCardsKind kind, std::vector<CardDto> held)
    : kind_(kind)
    , held_(std::move(held))
{
}

void GiveCardsState::append(const std::vector<RightCartItemModel>& rows)
{
    rows_.insert(rows_.end(), rows.begin(), rows.end());
}

// At page 1 the list is emptied even when no rows came, unlike in refreshed. hasMore_ is only
// lowered here: 20 rows leave it as it was, 19 clear it.
void GiveCardsState::openingPage(const Rows& rows)
{
    if (page_ == 1) {
        rows_.clear();
        selectAll_ = false;
    }
    if (rows) {
        append(*rows);
        if (static_cast<int>(rows->size()) < GiveCardsModel::kPageSize)
            hasMore_ = false;
    }
}

void GiveCardsState::beginRefresh()
{
    page_ = 1;
    hasMore_ = true;
    selectAll_ = false;
}

bool GiveCardsState::refreshed(const Rows& rows)
{
    // The old rows go only once new ones are here, so a refresh that brought nothing leaves the
    // list and its ticks in place.
    if (!rows)
        return false;
    if (page_ <= 1)
        rows_.clear();
    append(*rows);
    hasMore_ = static_cast<int>(rows->size()) >= GiveCardsModel::kPageSize;
    return true;
}

bool GiveCardsState::loadedMore(const Rows& rows)
{
    if (!rows)
        return false;
    if (page_ <= 1)
        rows_.clear();
    append(*rows);
    // A full page may be the last one: when page 2 brings 20 rows, hasMore_ stays true, and an
    // empty page 3 then ends the paging.
    if (static_cast<int>(rows->size()) < GiveCardsModel::kPageSize)
        hasMore_ = false;
    // New rows come unticked, so "all" no longer holds.
    selectAll_ = false;
    return true;
}

void GiveCardsState::toggleRow(int index)
{
    if (index < 0 || index >= static_cast<int>(rows_.size()))
        return;
    auto& row = rows_[static_cast<std::size_t>(index)];
    row.selected = !row.selected;
    selectAll_ = std::all_of(rows_.begin(), rows_.end(), [](const RightCartItemModel& r) { return r.selected; });
}

void GiveCardsState::toggleAll()
{
    selectAll_ = !selectAll_;
    for (auto& row : rows_)
        row.selected = selectAll_;
}

QStringList GiveCardsState::chosenIds() const
{
    QStringList ids;
    // A ticked row without an id is left out, so the result can be empty although boxes are
    // ticked.
    for (const auto& row : rows_)
        if (row.selected && row.id && !row.id->isEmpty())
            ids << *row.id;
    return ids;
}

bool GiveCardsState::isHeld(int index) const
{
    if (kind_ != GiveCardsKind::RightsCards || index < 0 || index >= static_cast<int>(rows_.size()))
        return false;
    const auto& id = rows_[static_cast<std::size_t>(index)].id;
    // Both ids are optional, and two empty optionals compare equal. Without the first test a card
    // with no template id would match a row with no id.
    return std::any_of(held_.begin(), held_.end(),
                       [&id](const CardDto& card) { return card.cardTemplateId && card.cardTemplateId == id; });
}

QStringList GiveCardsState::cellsOf(int index) const
{
    const auto& row = rows_.at(static_cast<std::size_t>(index));
    QStringList cells{row.fullname.value_or(QString()), row.validFullName.value_or(QString())};
    if (kind_ == GiveCardsKind::Coupons)
        cells << row.valueTypeName.value_or(QString());
    cells << row.rights;
    return cells;
}

} // namespace member
