/*
 * Builds the general settings page and stores what is changed on it. A row's callback asks a state
 * object for the change; that object writes the till setting first and updates its own copy only
 * when the write succeeded. The page then exchanges the card's content for rows drawn from the
 * copy. The stock switch takes a longer way: it also saves a column list, and the sale screens
 * hear of it only after that. The state objects read the settings once, when they are made.
 */
#include "shell/settings/NormalSettingPage.h"

#include "kit/fields/ChoiceControls.h"
#include "kit/settings/SettingRows.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "sale/SaleEventBus.h"
#include "settings/ColumnConfig.h"
#include "settings/SettingDto.h"
#include "settings/SpTool.h"
#include "shell/settings/SettingsContent.h"

#include <QDebug>
#include <QLabel>
#include <QVBoxLayout>

namespace shell {

using settings::BillPageType;
using settings::SettingDto;
using settings::SpTool;

namespace {

// The stored settings, or the fresh ones with a warning when they cannot be read.
SettingDto shownTillSetting()
{
    // The fallback serves display only. storeTillSetting reads for itself and gives up on an
    // error, so these fresh values are not written over settings that could not be read.
    try {
        return SpTool::getSetting();
    } catch (const std::exception& e) {
        qWarning() << "till settings unreadable:" << e.what();
        return SettingDto();
    }
}

QWidget* cardColumn(QWidget* card)
{
    // A card's content is exchanged whole on each rebuild.
    auto* col = new QVBoxLayout(card);
    // replaceContent adds to the card's layout, so a card has to pass through here before its
    // first rebuild.
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    return card;
}

QLabel* storeLine(const QString& text)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    // Qt takes only pixel sizes above zero; a scaled size of 0.4 would round to 0 and is raised to
    // 1.
    f.setPixelSize(std::max(1, qRound(kit::ScreenAdapter::sp(28))));
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(pal);
    return l;
}

} // namespace

bool storeTillSetting(const std::function<void(SettingDto&)>& change, bool tellSaleScreens)
{
    try {
        // The whole object is read, altered and written back, so the change should touch just its
        // own field; the others go back as they were read. An error in any of the three steps ends
        // in false, with no event sent.
        SettingDto setting = SpTool::getSetting();
        change(setting);
        SpTool::saveSetting(setting); // the next read sees it at once
    } catch (const std::exception& e) {
        qWarning() << "till setting not stored:" << e.what();
        return false;
    }
    // Fired after the save, so a screen that reads the settings in response gets the new value.
    if (tellSaleScreens)
        sale::SaleEventBus::fire(sale::SaleEvents::updateSaleBillView);
    return true;
}

BillTypeSettingState::BillTypeSettingState()
{
    const SettingDto s = shownTillSetting();
    pageKind_ = int(s.billPageType);
    searchByPtype_ = s.searchByPtype;
    weighing_ = s.openFreshWight;
    retailPrice_ = s.openFreshPriceVisible;
}

bool BillTypeSettingState::showsGridOptions() const { return pageKind_ == int(BillPageType::SCAN_AND_SELECT); }

bool BillTypeSettingState::pageKindTapped(int index, bool value)
{
    // Keeps one kind chosen at all times. With pageKind_ at 1, a tap that unticks 1 or ticks it
    // again changes nothing and returns false; only ticking another index, such as 0, is stored.
    if (!value || index == pageKind_)
        return false;
    if (!storeTillSetting([index](SettingDto& s) { s.billPageType = index; }))
        return false;
    pageKind_ = index;
    return true;
}

bool BillTypeSettingState::chooseSearchByPtype(bool byPtype)
{
    // The present choice isn't filtered out: tapping it stores the same value again and returns
    // true, so the caller redraws the row as ticked.
    if (!storeTillSetting([byPtype](SettingDto& s) { s.searchByPtype = byPtype; }))
        return false;
    searchByPtype_ = byPtype;
    return true;
}

bool BillTypeSettingState::toggleWeighing()
{
    // The new value comes from this copy and not from the switch. It is computed ahead so that the
    // stored value and the copy, set only after a successful store, are the same.
    const bool next = !weighing_;
    if (!storeTillSetting([next](SettingDto& s) { s.openFreshWight = next; }))
        return false;
    weighing_ = next;
    return true;
}

bool BillTypeSettingState::toggleRetailPrice()
{
    const bool next = !retailPrice_;
    if (!storeTillSetting([next](SettingDto& s) { s.openFreshPriceVisible = next; }))
        return false;
    retailPrice_ = next;
    return true;
}

StockSettingState::StockSettingState() : openStock_(shownTillSetting().openStock) {}

QCoro::Task<bool> StockSettingState::setOpenStock(bool on)
{
    // The event is held back with false, so that the sale screens are told once, when the setting
    // and the columns are both saved.
    if (!storeTillSetting([on](SettingDto& s) { s.openStock = on; }, false))
        co_return false;
    openStock_ = on;
    // Nothing of this state is used after the wait: the card may be gone.
    const auto& columns = on ? settings::columnBillingConfigListSale() : settings::columnBillingConfigListSaleNoStockQty();
    // Everything before this wait runs within the caller's call, as a QCoro task starts at once.
    // That is why openStock_ is set above it: the page redraws as soon as the call returns.
    co_await SpTool::saveBillingColumnConfigSale(columns);
    sale::SaleEventBus::fire(sale::SaleEvents::updateSaleBillView);
    co_return true;
}

NormalSettingPage::NormalSettingPage(std::optional<settings::StoreInfo> store, settings::LoginUserModel user, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NormalSettingPage"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    billTypeCard_ = cardColumn(new QWidget);
    billTypeCard_->setObjectName(QStringLiteral("billTypeCard"));
    // The card needs its layout before the rebuild below, which fills it through replaceContent.
    col->addWidget(kit::buildPageContainer(billTypeCard_));
    rebuildBillType();

    stockCard_ = cardColumn(new QWidget);
    stockCard_->setObjectName(QStringLiteral("stockCard"));
    col->addWidget(kit::buildPageContainer(stockCard_));
    rebuildStock();

    for (GeneralSettingCard slot : {GeneralSettingCard::localGoods, GeneralSettingCard::voice,
                                    GeneralSettingCard::barcodeScale, GeneralSettingCard::scale,
                                    GeneralSettingCard::version}) {
        // The list above sets the order on the page. A slot without a factory, or whose factory
        // gives null, is skipped and gets no container.
        if (const auto factory = generalSettingCard(slot))
            if (QWidget* card = factory())
                col->addWidget(kit::buildPageContainer(card));
    }

    // Missing values show as empty.
    storeCard_ = new QWidget;
    storeCard_->setObjectName(QStringLiteral("storeCard"));
    auto* info = new QVBoxLayout(storeCard_);
    info->setContentsMargins(0, 0, 0, kit::ScreenAdapter::hi(30));
    info->setSpacing(kit::ScreenAdapter::hi(10));
    info->addWidget(kit::buildSettingTitle(QStringLiteral("门店信息"), {.hasDivider = false}));
    const QString pad = QString();
    // The store itself may be missing, so it is tested before its names are read. All four labels
    // are shown in any case.
    const auto lines = {
        QStringLiteral("公司名：") + user.company.value_or(pad),
        QStringLiteral("账号：") + user.user.value_or(pad),
        QStringLiteral("往来单位：") + (store ? store->btypeName.value_or(pad) : pad),
        QStringLiteral("仓库：") + (store ? store->ktypeName.value_or(pad) : pad),
    };
    for (const QString& line : lines) {
        auto* l = storeLine(line);
        l->setContentsMargins(kit::ScreenAdapter::wi(51), 0, 0, 0);
        info->addWidget(l);
    }
    col->addWidget(kit::buildPageContainer(storeCard_));
    col->addStretch(1);
}

// Takes the page's own pointer by reference, so the next rebuild finds the content put in by this
// one. The old widget is hidden at once because it stays in the card until the event loop deletes
// it.
void NormalSettingPage::replaceContent(QWidget* card, QPointer<QWidget>& content, QWidget* next)
{
    // The old content may be delivering the tap that asked for this rebuild.
    if (content) {
        content->hide();
        content->deleteLater();
    }
    content = next;
    card->layout()->addWidget(next);
}

void NormalSettingPage::rebuildBillType()
{
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(kit::buildSettingTitle(QStringLiteral("开单方式选择")));

    const QPointer<NormalSettingPage> self(this);
    for (BillPageType kind : {BillPageType::SCAN, BillPageType::SCAN_AND_SELECT}) {
        // The enum's number is used throughout: as the stored value, for comparing with the
        // current kind and for leaving out the divider above kind 0.
        const int index = int(kind);
        if (index > 0)
            col->addWidget(kit::buildDivider());
        col->addWidget(kit::buildCheckBoxWithName(settings::billPageTypeLabel(kind), billType_.pageKind() == index,
                                                  [self, index](bool value) {
                                                      // Redraws only when a different kind was stored,
                                                      // which also brings in or removes the grid options
                                                      // below.
                                                      if (self && self->billType_.pageKindTapped(index, value))
                                                          self->rebuildBillType();
                                                  }));
    }

    if (billType_.showsGridOptions()) {
        auto* heading = kit::buildTitleText(QStringLiteral("商品展示方式"), kit::TextStyle{QColor(0x33, 0x33, 0x33), 26.0, 700});
        heading->setObjectName(QStringLiteral("gridOptionsHeading"));
        heading->setContentsMargins(kit::ScreenAdapter::wi(51), kit::ScreenAdapter::hi(20), 0, 0);
        col->addWidget(heading);
        const kit::CheckBoxRowOptions small{.fontSize = 24, .fontWeight = 400, .height = 70};
        // The two rows act as a pair: searchByPtype() equals exactly one of the two values, so one
        // is ticked. The callback ignores the reported tick and chooses its own value, so tapping
        // the ticked row can't clear it.
        for (bool byPtype : {true, false}) {
            const QString label = byPtype ? QStringLiteral("按商品展示") : QStringLiteral("按SKU展示");
            col->addWidget(kit::buildCheckBoxWithName(label, billType_.searchByPtype() == byPtype,
                                                      [self, byPtype](bool) {
                                                          if (self && self->billType_.chooseSearchByPtype(byPtype))
                                                              self->rebuildBillType();
                                                      },
                                                      small));
        }
        col->addWidget(kit::buildSettingTitle(
            QStringLiteral("启用商品称重"),
            {.hasDivider = false,
             .value = billType_.weighing(),
             .onChanged = [self](bool) {
                 // The reported value is ignored, since toggleWeighing flips the state's copy. A
                 // failed store leaves the copy alone and skips the redraw.
                 if (self && self->billType_.toggleWeighing())
                     self->rebuildBillType();
             },
             .style = kit::TextStyle{QColor(0x33, 0x33, 0x33), 26.0, 700}}));

        auto* price = new QLabel(QStringLiteral(
            "<span style=\"font-weight:700\">开单展示零售价      </span>"
            "<span style=\"color:#999999\">开启后显示价格为:</span>"
            "<span style=\"color:#000000\">¥12.9</span>"
            "<span style=\"color:#999999\">/13.9，斜杠后的价格为零售价</span>"));
        price->setObjectName(QStringLiteral("retailPriceTitle"));
        price->setTextFormat(Qt::RichText);
        QFont pf = price->font();
        pf.setPixelSize(std::max(1, qRound(kit::ScreenAdapter::sp(26))));
        price->setFont(pf);
        // Works like the weighing switch: the state decides the new value, and the card is rebuilt
        // only after it was stored.
        auto* sw = new kit::ZeltoPosSwitch(billType_.retailPrice(), [self](bool) {
            if (self && self->billType_.toggleRetailPrice())
                self->rebuildBillType();
        }, kit::ScreenAdapter::w(73), kit::ScreenAdapter::h(40));
        col->addWidget(kit::buildRow({price, sw}));
    }
    replaceContent(billTypeCard_, billTypeContent_, content);
}

void NormalSettingPage::rebuildStock()
{
    const QPointer<NormalSettingPage> self(this);
    QWidget* content = kit::buildSettingTitle(
        QStringLiteral("开单时展示商品库存"),
        {.hasDivider = false, .value = stock_.openStock(), .onChanged = [self](bool on) {
             if (!self)
                 return;
             // The switch shows the new value at once; the store and the
             // column reset run on.
             auto task = self->stock_.setOpenStock(on);
             // Runs whatever came of the store. If the setting was saved, the state already holds
             // the new value; if not, it still holds the former one and the switch is drawn back
             // to it.
             self->rebuildStock();
             Q_UNUSED(task);
         }});
    replaceContent(stockCard_, stockContent_, content);
}

} // namespace shell
