#include "checkout/CardSelectDialog.h"

#include "core/Alive.h"
#include "member/VipModel.h"
#include "settings/SpTool.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "kit/widgets/TapArea.h"

namespace checkout {

namespace {

QString plain(const core::Decimal& d) { return QString::fromStdString(d.stripped().toPlainString()); }

// A date of the validity line as "yyyy.MM.dd"; the text as it came when it
// is no date.
QString dottedDate(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return QString();
    for (const QString& format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime d = QDateTime::fromString(text->left(format.size()), format);
        if (d.isValid())
            return d.toString(QStringLiteral("yyyy.MM.dd"));
    }
    const QDateTime iso = QDateTime::fromString(*text, Qt::ISODate);
    return iso.isValid() ? iso.toLocalTime().toString(QStringLiteral("yyyy.MM.dd")) : *text;
}

} // namespace

QString cardKindLabel(const std::optional<long long>& cardType)
{
    switch (cardType.value_or(0)) {
    case 2:
        return QStringLiteral("代金券");
    case 3:
        return QStringLiteral("折扣券");
    case 4:
        return QStringLiteral("礼品券");
    default:
        return QString();
    }
}

QString cardLimitText(const model::SsCardDto& card)
{
    if (card.memberEquityValues.empty())
        return QString();
    const auto& details = card.memberEquityValues.front().detailList;
    if (details.empty())
        return QString();
    const auto& d = details.front();
    const core::Decimal detail = d.valueDetail.value_or(core::Decimal(0));
    switch (card.cardType.value_or(0)) {
    case 2:
        return QStringLiteral("满") + plain(d.valueCondition) + QStringLiteral("元减") + plain(detail) + QStringLiteral("元");
    case 3:
        return QStringLiteral("满") + plain(d.valueCondition) + QStringLiteral("元打") + plain(detail * core::Decimal(10))
             + QStringLiteral("折");
    case 4:
        return QStringLiteral("可提货") + plain(detail) + QStringLiteral("件");
    default:
        return QString();
    }
}

void CardSelectRules::loaded(std::optional<std::vector<model::SsCardDto>> cards)
{
    loaded_ = cards.value_or(std::vector<model::SsCardDto>{});
    chosen_.insert(chosen_.end(), openerChosen_.begin(), openerChosen_.end());
    isLoaded_ = true;
    initList();
}

void CardSelectRules::initList()
{
    entries_.clear();
    for (const auto& card : loaded_) {
        if (!search_.isEmpty() && !card.cardNo.value_or(QString()).contains(search_))
            continue;
        const bool selected = std::any_of(chosen_.begin(), chosen_.end(),
                                          [&](const model::SsCardDto& c) { return c.id == card.id; });
        entries_.push_back({card, selected});
    }
}

void CardSelectRules::tap(size_t index)
{
    if (index >= entries_.size())
        return;
    Entry& e = entries_[index];
    if (!e.selected) {
        const bool kindTaken = std::any_of(chosen_.begin(), chosen_.end(),
                                           [&](const model::SsCardDto& c) { return c.cardType == e.card.cardType; });
        if (kindTaken)
            return;
        e.selected = true;
        chosen_.push_back(e.card);
        return;
    }
    e.selected = false;
    auto it = std::find_if(chosen_.begin(), chosen_.end(), [&](const model::SsCardDto& c) { return c.id == e.card.id; });
    if (it != chosen_.end())
        chosen_.erase(it);
}

void CardSelectRules::setSearch(const QString& text)
{
    search_ = text;
    initList();
}

CardSelection CardSelectRules::result() const
{
    // Still loading: the opener's choice stands unchanged.
    if (!isLoaded_)
        return {openerChosen_, 0};
    return {chosen_, static_cast<long long>(loaded_.size())};
}

CardSelectDialog::CardSelectDialog(QString vipId, std::vector<model::SsCardDto> chosen, Loader loader, QWidget* parent)
    : BaseCommonDialog(parent), vipId_(std::move(vipId)), loader_(std::move(loader)), rules_(std::move(chosen))
{
    if (!loader_)
        loader_ = [](QObject* context, QString id) -> QCoro::Task<std::optional<std::vector<model::SsCardDto>>> {
            const auto store = settings::SpTool::getStoreInfo();
            const QString otypeId = store ? store->otypeId.value_or(QString()) : QString();
            const std::vector<long long> kinds{2, 3, 4};
            auto r = co_await member::VipModel::getCardByVipId(context, kinds, otypeId, id);
            if (!r.ok())
                co_return std::nullopt;
            co_return r.value();
        };
}

QCoro::Task<std::optional<CardSelection>> CardSelectDialog::open(const QWidget* from, QString vipId,
                                                                 std::vector<model::SsCardDto> chosen)
{
    auto* dialog = new CardSelectDialog(std::move(vipId), std::move(chosen));
    auto picked = std::make_shared<std::optional<CardSelection>>();
    dialog->onPicked = [picked](const CardSelection& selection) { *picked = selection; };
    co_await dialog->show(from);
    co_return *picked;
}

void CardSelectDialog::showEvent(QShowEvent* event)
{
    BaseCommonDialog::showEvent(event);
    if (!loading_) {
        loading_ = true;
        load();
        if (search_)
            search_->setFocus();
    }
}

QCoro::Task<void> CardSelectDialog::load()
{
    const core::Alive alive(this);
    const QString id = vipId_;
    auto cards = co_await loader_(this, id);
    if (!alive)
        co_return;
    rules_.loaded(std::move(cards));
    rebuildGrid();
}

QWidget* CardSelectDialog::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 8, 24, 16);
    auto* searchRow = new QHBoxLayout;
    search_ = new QLineEdit(content);
    search_->setObjectName(QStringLiteral("cardSearch"));
    search_->setPlaceholderText(QStringLiteral("扫描或输入优惠券码"));
    search_->setFrame(false);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        rules_.setSearch(text);
        rebuildGrid();
    });
    searchRow->addWidget(search_, 1);
    column->addLayout(searchRow);
    auto* scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    gridHost_ = new QWidget;
    gridLayout_ = new QGridLayout(gridHost_);
    scroll->setWidget(gridHost_);
    column->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("取消"), content);
    auto* confirm = new QPushButton(QStringLiteral("确定"), content);
    confirm->setStyleSheet(QStringLiteral("QPushButton{background:#2869FD;color:white;border:none;border-radius:4px;padding:8px 32px;}"));
    connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(confirm, &QPushButton::clicked, this, [this] {
        if (onPicked)
            onPicked(rules_.result());
        closeDialog(true);
    });
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    confirm_ = confirm;
    column->addLayout(buttons);
    return content;
}

void CardSelectDialog::rebuildGrid()
{
    if (!gridLayout_)
        return;
    while (QLayoutItem* item = gridLayout_->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const auto& entries = rules_.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        auto* ticket = new kit::TapArea([this, i] {
            rules_.tap(i);
            rebuildGrid();
        });
        ticket->setObjectName(QStringLiteral("cardTicket"));
        ticket->setProperty("selected", e.selected);
        ticket->setMinimumSize(498, 180);
        ticket->setStyleSheet(e.selected ? QStringLiteral("#cardTicket{border:2px solid #F91E1E;border-radius:8px;}")
                                         : QStringLiteral("#cardTicket{border:2px solid transparent;border-radius:8px;}"));
        auto* row = new QHBoxLayout(ticket);
        auto* kind = new QLabel(cardKindLabel(e.card.cardType), ticket);
        kind->setStyleSheet(QStringLiteral("font-weight:bold;"));
        row->addWidget(kind, 1);
        auto* lines = new QVBoxLayout;
        lines->addWidget(new QLabel(e.card.fullname.value_or(QString()), ticket));
        auto* limit = new QLabel(cardLimitText(e.card), ticket);
        limit->setStyleSheet(QStringLiteral("color:red;"));
        lines->addWidget(limit);
        lines->addWidget(new QLabel(QStringLiteral("卡券编号：") + e.card.cardNo.value_or(QString()), ticket));
        lines->addWidget(new QLabel(QStringLiteral("有效期：") + dottedDate(e.card.createTime) + QStringLiteral("-")
                                        + dottedDate(e.card.expiryDay),
                                    ticket));
        row->addLayout(lines, 3);
        gridLayout_->addWidget(ticket, int(i / 2), int(i % 2));
    }
}

} // namespace checkout
