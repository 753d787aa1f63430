/*
 * Builds the screen shown after a login: a summary of user, store and register, then a column of
 * entries, some of them made only for users with the right. Building it also acts beyond the page:
 * it takes over the hotkeys, listens for connectivity changes and sets up the customer display.
 * The destructor gives the hotkeys back only while this page is still the current home, so a new
 * home may be built before the old one is destroyed. Settings that cannot be read shorten the
 * summary or leave an entry out.
 */
#include "shell/HomePage.h"

#include "backend/Connectivity.h"
#include "billquery/BillQueryPage.h"
#include "devices/display/SecondaryScreen.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/PlatformUtil.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "login/offline/OfflineDialog.h"
#include "settings/SpTool.h"
#include "shell/hotkeys/HotkeyManagerPage.h"
#include "shell/receipt/ReceiptStylePage.h"
#include "shell/settings/SystemConfigPage.h"
#include "shell/sync/SyncInfoDialog.h"
#include "stock/InventoryQuery.h"
#include "stock/StockCheckRecord.h"

#include <QLabel>
#include <QVBoxLayout>

namespace shell {

namespace {

// A right of the logged-in user; an unset or unreadable one is not granted.
template <class Flag>
bool granted(Flag settings::PermissionDto::*flag)
{
    // Read at the time of the call: a right that changes later neither adds nor removes a button
    // on a page already built.
    try {
        return settings::PermissionDto::granted(settings::SpTool::getPermission().*flag);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

HomePage::HomePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HomePage"));
    // Without this a child widget would not paint the Window colour set below.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF5, 0xF7, 0xFA));
    setPalette(pal);
    auto* col = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("首页"), this);
    QFont tf = title->font();
    tf.setPixelSize(kit::ScreenAdapter::wi(48));
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    summary_ = new QLabel(this);
    QFont sf = summary_->font();
    sf.setPixelSize(kit::ScreenAdapter::wi(30));
    summary_->setFont(sf);
    summary_->setAlignment(Qt::AlignCenter);
    QStringList lines;
    // Lines are added in order and a throw keeps those gathered so far: if the register cannot be
    // read, the user and store lines still show.
    try {
        const auto user = settings::SpTool::getLoginUser();
        // An unset and an empty etypeName both fall back to user.user, so the dereference is
        // reached only with a text present. Company "A", an empty etypeName and user "u1" give "A
        // · u1".
        const QString who = user.etypeName.value_or(QString()).isEmpty() ? user.user.value_or(QString()) : *user.etypeName;
        lines << QStringLiteral("%1 · %2").arg(user.company.value_or(QString()), who);
        if (const auto store = settings::SpTool::getStoreInfo())
            lines << QStringLiteral("门店：%1").arg(store->getFullname());
        lines << QStringLiteral("收银机：%1").arg(settings::SpTool::getCashierInfo().getFullname());
    } catch (const std::exception&) {
    }
    summary_->setText(lines.join(QLatin1Char('\n')));
    col->addStretch(1);
    col->addWidget(title);
    col->addWidget(summary_);
    // Until the home menu exists, its entries live here.
    settingsEntry_ = addEntry(col, QStringLiteral("系统配置"), QStringLiteral("settingsEntry"), [this] {
        // Created at the press, so each press opens a fresh page.
        kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(this), new SystemConfigPage);
    });
    // The press does not wait for the sync; the empty continuation drops its outcome.
    syncEntry_ = addEntry(col, QStringLiteral("数据同步"), QStringLiteral("syncEntry"),
                          [this] { openManualSync(this).then([] {}); });
    // The platform is tested first, so off Windows the right is not read at all.
    if (kit::PlatformUtil::isWindows() && granted(&settings::PermissionDto::shopsalehotkeyedit))
        hotkeyEntry_ = addEntry(col, QStringLiteral("快捷键设置"), QStringLiteral("homeHotkeySettings"), [this] {
            shell::showHotkeyManagerPage(this).then([](const QVariant&) {});
        });
    if (granted(&settings::PermissionDto::shopsaleprintmodeledit))
        printTemplateEntry_ = addEntry(col, QStringLiteral("打印模版配置"), QStringLiteral("homePrintTemplate"),
                                       [this] { openReceiptStyleEditor(this); });
    if (granted(&settings::PermissionDto::analysiscloudStockCheckRecordview))
        stockCheckEntry_ = addEntry(col, QStringLiteral("库存盘点"), QStringLiteral("homeStockCheck"), [this] {
            kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(this), new stock::StockCheckRecord)
                .then([](const QVariant&) {});
        });
    // Made without asking for a right, like the settings and sync entries.
    inventoryEntry_ = addEntry(col, QStringLiteral("库存查询"), QStringLiteral("homeInventory"),
                               [this] { stock::InventoryQuery::show(this).then([] {}); });
    if (granted(&settings::PermissionDto::recordsheetSaleBillQueryview))
        billQueryEntry_ = addEntry(col, QStringLiteral("单据查询"), QStringLiteral("homeBillQuery"), [this] {
            auto* page = new billquery::BillQueryPage(billquery::OrderBillType::OrderSaled, false);
            kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(this), page).then([](const QVariant&) {});
        });
    // With 1 part above and 2 below, 300 spare pixels split into 100 over the content and 200
    // under it.
    col->addStretch(2);
    // The home frame owns the hotkeys while it lives.
    currentHome() = this;
    // The page is already recorded as the current home here, so an older home destroyed later
    // leaves these registrations in place.
    kit::HotkeyManager::registerAllHotkey();
    // Connectivity changes offer the offline switch while this home lives.
    backend::ConnectTool::addConnectListen(this, &login::OfflineDialogTool::instance());
    // The customer display starts with the advertising, and shows when it is on.
    devices::display::SecondaryScreenPlugin::showSecondaryScreenImage(true);
    // The image above is chosen whether or not the display is on; an unreadable setting just
    // leaves the window unopened.
    try {
        if (settings::SpTool::getSetting().enableSecondScreen)
            devices::display::SecondaryWindows::showSecondaryWindow();
    } catch (const std::exception&) {
    }
}

// Gives a reference to the single slot, so callers both read and assign it. The slot does not own
// the page.
HomePage*& HomePage::currentHome()
{
    static HomePage* home = nullptr;
    return home;
}

HomePage::~HomePage()
{
    // A home replaced by a newer one leaves the newer one's hotkeys alone.
    if (currentHome() != this)
        return;
    currentHome() = nullptr;
    // Both calls clear everything registered, not just this page's share, which is why the check
    // above must come first.
    kit::HotkeyManager::unregisterAllHotkey();
    kit::HotkeyManager::unregisterAllCallback();
}

// Entries appear in the order of the calls. The button is a child of this page and is deleted with
// it, so the returned pointer is not an owner.
QAbstractButton* HomePage::addEntry(QVBoxLayout* column, const QString& text, const QString& name,
                                   std::function<void()> onPressed)
{
    kit::ZeltoButtonOptions o;
    o.text = text;
    o.onPressed = std::move(onPressed);
    auto* entry = new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, o, this);
    entry->setObjectName(name);
    column->addWidget(entry, 0, Qt::AlignHCenter);
    return entry;
}

// The sale-bill query, for a user who may view the store's sale bills.

} // namespace shell
