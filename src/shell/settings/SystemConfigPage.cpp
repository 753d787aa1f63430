/*
 * Builds the settings screen: a list of tab rows on the left and one scrolling content area on the
 * right. A tap on a row runs tapTab(), which lets SystemConfigState make the tab current and check
 * the user's right, then repaints the rows and swaps the content. The general tab's content is
 * created here, while the other tabs get theirs from the factories in SettingsContent. paintTabs()
 * and showContent() both read the current tab from state_, so choose() has to run before them.
 */
#include "shell/settings/SystemConfigPage.h"

#include "kit/dialogs/ZeltoToast.h"
#include "kit/icons/IconFont.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "settings/SpTool.h"
#include "shell/settings/NormalSettingPage.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace shell {
namespace {

const QColor tabBlue(0x27, 0x69, 0xFF);
const QColor tabLightBlue(0xF4, 0xF7, 0xFF);
const QColor tabDark(0x33, 0x33, 0x33);

// Runs in the page's member initialiser list, so an exception that got past this point would stop
// the settings screen from being constructed.
settings::PermissionDto readPermission()
{
    try {
        return settings::SpTool::getPermission();
    } catch (const std::exception& e) {
        // Unreadable rights grant nothing.
        qWarning() << "permissions unreadable:" << e.what();
        return settings::PermissionDto();
    }
}

// One row of the tab list; a tap reports the row's tab.
class ConfigTabRow : public QWidget {
public:
    ConfigTabRow(const ConfigTab& tab, std::function<void()> onTap) : onTap_(std::move(onTap))
    {
        // section() keeps what follows the dot: "_ConfigType.PRINT" gives "PRINT", hence the
        // object name "configTab_PRINT".
        setObjectName(QStringLiteral("configTab_") + toString(tab.type).section(QLatin1Char('.'), 1));
        setFixedHeight(kit::ScreenAdapter::hi(110));
        setAutoFillBackground(true);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(kit::ScreenAdapter::wi(40), 0, kit::ScreenAdapter::wi(20), 0);
        row->setSpacing(kit::ScreenAdapter::wi(20));
        row->addWidget(new kit::IconFont(tab.icon, kit::ScreenAdapter::w(35)));
        label_ = new QLabel(tab.label);
        QFont f = label_->font();
        // A pixel size must be above zero, so a very small scale is held at 1.
        f.setPixelSize(std::max(1, qRound(kit::ScreenAdapter::sp(28))));
        f.setBold(true);
        label_->setFont(f);
        row->addWidget(label_);
        row->addStretch(1);
    }
    void setCurrent(bool current)
    {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, current ? tabLightBlue : QColor(Qt::white));
        setPalette(pal);
        QPalette lp = label_->palette();
        lp.setColor(QPalette::WindowText, current ? tabBlue : tabDark);
        label_->setPalette(lp);
    }
    QLabel* label() const { return label_; }

protected:
    // Accepting the press makes this row the receiver of the matching release, and keeps the press
    // from travelling on to the parent.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        e->accept();
        // A press that is dragged off the row before the release does not count as a tap.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            onTap_();
    }

private:
    std::function<void()> onTap_;
    QLabel* label_ = nullptr;
};

} // namespace

// The entries must stay in the order of ConfigType, because choose() finds a tab's refusal by
// using the enum value as the index.
const std::array<ConfigTab, 3>& configTabs()
{
    static const std::array<ConfigTab, 3> tabs{{
        {ConfigType::NORMAL, QStringLiteral("通用设置"), kit::IconNames::tongyongshezhi, QStringLiteral("没有通用设置权限")},
        {ConfigType::PRINT, QStringLiteral("打印设置"), kit::IconNames::dayinshezhi, QStringLiteral("没有打印设置权限")},
        {ConfigType::SCREEN, QStringLiteral("副屏设置"), kit::IconNames::fupingshezhi, QStringLiteral("没有副屏设置权限")},
    }};
    return tabs;
}

SystemConfigState::SystemConfigState(settings::PermissionDto permission) : permission_(std::move(permission)) {}

bool SystemConfigState::mayShow(ConfigType tab) const
{
    using settings::PermissionDto;
    switch (tab) {
    case ConfigType::NORMAL:
        return PermissionDto::granted(permission_.shopsalesettingedit);
    case ConfigType::PRINT:
        return PermissionDto::granted(permission_.shopsaleprintedit);
    case ConfigType::SCREEN:
        return PermissionDto::granted(permission_.shopsalescreenedit);
    }
    // A value outside the enumerators is refused.
    return false;
}

std::optional<QString> SystemConfigState::choose(ConfigType tab)
{
    // Set before the right is checked, so a refused tab is still the current one; showsContent()
    // then turns false and the right area goes empty.
    current_ = tab;
    if (mayShow(tab))
        return std::nullopt;
    return configTabs()[std::size_t(tab)].refusal;
}

SystemConfigPage::SystemConfigPage(QWidget* parent)
    : kit::BaseStatefulPage(kit::PageOptions{.rightFlexRatio = 2.5}, parent), state_(readPermission())
{
    setObjectName(QStringLiteral("SystemConfigPage"));
}

QString SystemConfigPage::getActionBarTitle() { return QStringLiteral("系统配置"); }

QWidget* SystemConfigPage::buildLeftBody()
{
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("configTabs"));
    list->setAutoFillBackground(true);
    QPalette pal = list->palette();
    pal.setColor(QPalette::Window, Qt::white);
    list->setPalette(pal);
    auto* col = new QVBoxLayout(list);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    for (const ConfigTab& tab : configTabs()) {
        const ConfigType type = tab.type;
        auto* row = new ConfigTabRow(tab, [this, type] { tapTab(type); });
        // Stored by enum value rather than by position in the layout, which is how paintTabs() and
        // tabRow() look the row up.
        tabRows_[std::size_t(type)] = row;
        col->addWidget(row);
    }
    col->addStretch(1);
    // Needs the rows stored above; it gives the general tab its highlight at the first display.
    paintTabs();
    return list;
}

QWidget* SystemConfigPage::buildRightBody()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("configContent"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    contentColumn_ = new QVBoxLayout(holder);
    contentColumn_->setContentsMargins(kit::ScreenAdapter::wi(36), 0, kit::ScreenAdapter::wi(36), kit::ScreenAdapter::hi(36));
    contentColumn_->setSpacing(0);
    // The stretch takes the spare height below the content. showContent() inserts at index 0, so
    // the content stays above it.
    contentColumn_->addStretch(1);
    scroll->setWidget(holder);
    // Fills the area for the tab that is current at the start, since no tap has happened yet.
    showContent();
    return scroll;
}

// For a tab without its right, the row is highlighted and the old content removed first, and the
// toast comes last over the emptied area.
void SystemConfigPage::tapTab(ConfigType tab)
{
    const std::optional<QString> refusal = state_.choose(tab);
    paintTabs();
    showContent();
    if (refusal)
        kit::ZeltoToast::showError(this, *refusal);
}

void SystemConfigPage::paintTabs()
{
    // Rows not built yet are null and are skipped. The cast holds because buildLeftBody() stores
    // nothing but ConfigTabRow objects in tabRows_.
    for (const ConfigTab& tab : configTabs())
        if (auto* row = static_cast<ConfigTabRow*>(tabRows_[std::size_t(tab.type)]))
            row->setCurrent(tab.type == state_.current());
}

void SystemConfigPage::showContent()
{
    // The column exists only once buildRightBody() has run.
    if (!contentColumn_)
        return;
    // Tapping PRINT while PRINT is shown returns here, so its widgets and their state survive. If
    // its factory gave nothing before, content_ is null and the factory is asked again.
    if (content_ && contentTab_ == state_.current() && state_.showsContent())
        return; // the tab shown again keeps its cards
    if (content_) {
        // deleteLater() waits for the event loop, so the old widget is hidden at once to keep it
        // from showing beside its successor.
        content_->hide();
        content_->deleteLater();
    }
    // The QPointer would clear itself only when the widget is really deleted; until then content()
    // would return the outgoing widget.
    content_ = nullptr;
    if (!state_.showsContent())
        return;
    QWidget* next = nullptr;
    if (state_.current() == ConfigType::NORMAL) {
        std::optional<settings::StoreInfo> store;
        settings::LoginUserModel user;
        // The store is read first: if only the login read throws, the page still gets the store
        // with a default user. If the store read throws, the login is not read and both keep their
        // defaults.
        try {
            store = settings::SpTool::getStoreInfo();
            user = settings::SpTool::getLoginUser();
        } catch (const std::exception& e) {
            qWarning() << "store or login unreadable:" << e.what();
        }
        next = new NormalSettingPage(store, user);
    } else if (const auto factory = configTabContent(state_.current())) {
        next = factory();
    }
    // No factory, or a factory that returned null, leaves the area empty. contentTab_ may then be
    // out of date, which does no harm because it is compared only while content_ is set.
    if (!next)
        return;
    content_ = next;
    contentTab_ = state_.current();
    contentColumn_->insertWidget(0, next);
}

} // namespace shell
