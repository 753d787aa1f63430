/*
 * Shows the promotions held in the local cache as a pull-to-refresh list. The constructor loads
 * them, buildContent sizes the list by their count, and buildItem draws one row per index from
 * promotions_. A pull runs refresh, which fetches, saves to the cache, reads the cache back,
 * resizes the list and then fires the sale event. Rows are built from promotions_ when asked for,
 * so it must be replaced before the list gets its new count.
 */
#include "shell/home/PromotionPage.h"

#include "core/Alive.h"
#include "core/DateUtil.h"
#include "kit/icons/IconFont.h"
#include "kit/lists/ZeltoList.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "model/calls/BillModelOther.h"
#include "sale/SaleEventBus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace shell {

namespace {

std::vector<pricing::PromotionRef> keptPromotions()
{
    // An unreadable cache counts as an empty one, so neither the constructor nor refresh has to
    // handle an exception from it.
    try {
        return pricing::PromotionListCache::getPromotionList();
    } catch (const std::exception&) {
        return {};
    }
}

QLabel* itemText(const QString& text, double fontUnits, QFont::Weight weight, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    // QFont accepts only pixel sizes above zero, so a size scaled down to 0 is raised to 1.
    f.setPixelSize(std::max(1, kit::ScreenAdapter::wi(fontUnits)));
    f.setWeight(weight);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: #333333;"));
    return l;
}

QString storeNames(const core::Json& names)
{
    // Takes a single string or an array. Array elements that aren't strings are dropped, so ["A",
    // 3, "B"] gives "A,B"; null or any other JSON gives an empty text.
    if (names.is_string())
        return QString::fromStdString(names.get<std::string>());
    if (names.is_array()) {
        QStringList out;
        for (const auto& n : names)
            if (n.is_string())
                out << QString::fromStdString(n.get<std::string>());
        return out.join(QLatin1Char(','));
    }
    return QString();
}

} // namespace

PromotionPage::PromotionPage(QWidget* parent) : kit::BaseCommonDialog(parent), promotions_(keptPromotions())
{
    setObjectName(QStringLiteral("PromotionPage"));
}

QCoro::Task<void> PromotionPage::open(QWidget* from)
{
    auto* page = new PromotionPage;
    co_await page->show(from);
}

QString PromotionPage::iconName(long long promotionType)
{
    // Kinds 3 and 5 share one icon; a kind not listed, such as 4, gets the default instead of no
    // icon.
    switch (promotionType) {
    case 1:
        return QStringLiteral("manjian");
    case 2:
        return QStringLiteral("banjia");
    case 3:
    case 5:
        return QStringLiteral("manjianzeng");
    default:
        return QStringLiteral("cuxiaojia");
    }
}

QStringList PromotionPage::detailLines(const model::BillPromotionInfoDto& p)
{
    const QString day = QStringLiteral("yyyy-MM-dd");
    // An absent value leaves its place empty but keeps its label and separators: start "09:00"
    // without an end time closes the third line with "每天09:00~".
    return {
        QStringLiteral("促销门店:") + storeNames(p.filterNames),
        QStringLiteral("促销方式:") + p.promotionTypeName.value_or(QString()),
        QStringLiteral("活动时间:") + core::DateUtil::formatDateStr(p.startDate, day) + QStringLiteral("~") +
            core::DateUtil::formatDateStr(p.endDate, day) + QStringLiteral("  每天") + p.startTime.value_or(QString()) +
            QStringLiteral("~") + p.endTime.value_or(QString()),
    };
}

QWidget* PromotionPage::buildContent()
{
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(kit::ScreenAdapter::wi(20), 0, kit::ScreenAdapter::wi(20), kit::ScreenAdapter::wi(20));
    auto* hint = itemText(QStringLiteral("——————————下滑刷新促销活动——————————"), 14, QFont::Normal, box);
    hint->setAlignment(Qt::AlignCenter);
    col->addWidget(hint);
    kit::ZeltoListOptions o;
    o.itemBuilder = [this](int index) { return buildItem(index); };
    o.onRefresh = [this] { return refresh(); };
    // The whole list is already in memory, so there is no further page to load.
    o.hasMore = false;
    o.controller = false;
    o.showFooter = false;
    list_ = new kit::ZeltoList(int(promotions_.size()), std::move(o), box);
    list_->setObjectName(QStringLiteral("promotionList"));
    col->addWidget(list_, 1);
    return box;
}

QWidget* PromotionPage::buildItem(int index)
{
    using kit::ScreenAdapter;
    // The index must lie below promotions_.size(); at() throws otherwise.
    const auto& p = *promotions_.at(std::size_t(index));
    auto* item = new QWidget;
    item->setObjectName(QStringLiteral("promotionItem"));
    item->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names the item, so the labels inside it don't get a border of their own.
    item->setStyleSheet(QStringLiteral("#promotionItem { border: 1px solid #E5E5E5; border-radius: 4px; background: white; }"));
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(ScreenAdapter::wi(16), ScreenAdapter::wi(12), ScreenAdapter::wi(16), ScreenAdapter::wi(12));
    row->addWidget(new kit::IconFont(iconName(p.promotionType), ScreenAdapter::w(60), {}, item), 0, Qt::AlignTop);
    row->addSpacing(ScreenAdapter::wi(16));
    auto* col = new QVBoxLayout;
    col->addWidget(itemText(p.fullname.value_or(QString()), 26, QFont::Normal, item));
    for (const QString& line : detailLines(p))
        col->addWidget(itemText(line, 20, QFont::Medium, item));
    row->addLayout(col, 1);
    return item;
}

QCoro::Task<void> PromotionPage::refresh()
{
    // The page can be destroyed while a call is awaited, so alive is tested after each of the
    // first two awaits, before any member is touched.
    const core::Alive alive(this);
    const auto fetched = co_await pricing::PromotionModel::getFullPromotionList(this, true);
    if (!alive)
        co_return;
    // Offline or failed: the list stays, and no sale screen reprices.
    if (fetched.ok() && fetched.value()) {
        const std::vector<model::BillPromotionInfoDto> list = *fetched.value();
        co_await pricing::PromotionListCache::savePromotionList(list);
        if (!alive)
            co_return;
        // Read back from the cache, as in the constructor, so a refreshed page and a newly opened
        // one show the same selection.
        promotions_ = keptPromotions();
        if (list_)
            list_->setItemCount(int(promotions_.size()), true);
        sale::SaleEventBus::fire(sale::SaleEvents::updateGoodsDetail);
    }
    // Reached after a failed fetch too; only a page no longer visible skips the request.
    if (!isVisible())
        co_return;
    // Asked as the sale screens ask it; this page keeps nothing of the answer.
    co_await model::BillModelOther::getPromotionAutomation(this);
}

} // namespace shell
