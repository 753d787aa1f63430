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
#include "stock/StockCheckRecord.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

HomePage::HomePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HomePage"));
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
    try {
        const auto user = settings::SpTool::getLoginUser();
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
    // Until the home menu exists, its settings entry lives here.
    settingsEntry_ = new QPushButton(QStringLiteral("系统配置"), this);
    settingsEntry_->setObjectName(QStringLiteral("settingsEntry"));
    connect(settingsEntry_, &QPushButton::clicked, this, [this] { kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(this), new SystemConfigPage); });
    col->addWidget(settingsEntry_, 0, Qt::AlignCenter);
    // Until the home menu exists, its data sync entry lives here too.
    syncEntry_ = new QPushButton(QStringLiteral("数据同步"), this);
    syncEntry_->setObjectName(QStringLiteral("syncEntry"));
    connect(syncEntry_, &QPushButton::clicked, this, [this] { openManualSync(this).then([] {}); });
    col->addWidget(syncEntry_, 0, Qt::AlignCenter);
    addHotkeyEntry(col);
    addPrintTemplateEntry(col);
    addStockCheckEntry(col);
    addBillQueryEntry(col);
    col->addStretch(2);
    // The home frame owns the hotkeys while it lives.
    currentHome() = this;
    kit::HotkeyManager::registerAllHotkey();
    // Connectivity changes offer the offline switch while this home lives.
    backend::ConnectTool::addConnectListen(this, &login::OfflineDialogTool::instance());
}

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
    kit::HotkeyManager::unregisterAllHotkey();
    kit::HotkeyManager::unregisterAllCallback();
}

void HomePage::addHotkeyEntry(QVBoxLayout* column)
{
    bool granted = false;
    try {
        granted = settings::PermissionDto::granted(settings::SpTool::getPermission().shopsalehotkeyedit);
    } catch (const std::exception&) {
    }
    if (!kit::PlatformUtil::isWindows() || !granted)
        return;
    kit::ZeltoButtonOptions o;
    o.text = QStringLiteral("快捷键设置");
    o.onPressed = [this] { shell::showHotkeyManagerPage(this).then([](const QVariant&) {}); };
    hotkeyEntry_ = new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, o, this);
    hotkeyEntry_->setObjectName(QStringLiteral("homeHotkeySettings"));
    column->addWidget(hotkeyEntry_, 0, Qt::AlignHCenter);
    // The customer display starts with the advertising, and shows when it is on.
    devices::display::SecondaryScreenPlugin::showSecondaryScreenImage(true);
    try {
        if (settings::SpTool::getSetting().enableSecondScreen)
            devices::display::SecondaryWindows::showSecondaryWindow();
    } catch (const std::exception&) {
    }
}

void HomePage::addPrintTemplateEntry(QVBoxLayout* column)
{
    bool granted = false;
    try {
        granted = settings::PermissionDto::granted(settings::SpTool::getPermission().shopsaleprintmodeledit);
    } catch (const std::exception&) {
    }
    if (!granted)
        return;
    kit::ZeltoButtonOptions o;
    o.text = QStringLiteral("打印模版配置");
    o.onPressed = [this] { openReceiptStyleEditor(this); };
    printTemplateEntry_ = new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, o, this);
    printTemplateEntry_->setObjectName(QStringLiteral("homePrintTemplate"));
    column->addWidget(printTemplateEntry_, 0, Qt::AlignHCenter);
}

void HomePage::addStockCheckEntry(QVBoxLayout* column)
{
    bool granted = false;
    try {
        granted = settings::PermissionDto::granted(settings::SpTool::getPermission().analysiscloudStockCheckRecordview);
    } catch (const std::exception&) {
    }
    if (!granted)
        return;
    kit::ZeltoButtonOptions o;
    o.text = QStringLiteral("库存盘点");
    o.onPressed = [this] {
        kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(this), new stock::StockCheckRecord).then([](const QVariant&) {});
    };
    stockCheckEntry_ = new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, o, this);
    stockCheckEntry_->setObjectName(QStringLiteral("homeStockCheck"));
    column->addWidget(stockCheckEntry_, 0, Qt::AlignHCenter);
}

// The sale-bill query, for a user who may view the store's sale bills.
void HomePage::addBillQueryEntry(QVBoxLayout* column)
{
    bool granted = false;
    try {
        granted = settings::PermissionDto::granted(settings::SpTool::getPermission().recordsheetSaleBillQueryview);
    } catch (const std::exception&) {
    }
    if (!granted)
        return;
    kit::ZeltoButtonOptions o;
    o.text = QStringLiteral("单据查询");
    o.onPressed = [this] {
        auto* page = new billquery::BillQueryPage(billquery::OrderBillType::OrderSaled, false);
        kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(this), page).then([](const QVariant&) {});
    };
    billQueryEntry_ = new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, o, this);
    billQueryEntry_->setObjectName(QStringLiteral("homeBillQuery"));
    column->addWidget(billQueryEntry_, 0, Qt::AlignHCenter);
}

} // namespace shell
