/*
 * Decides which menu entries a cashier sees, opens their screens and draws the drawer that lists
 * them. One table lives for the whole program: builtTable makes it, setOpener fills entries that
 * have no opener yet, and visibleGroups filters it by rights whenever a drawer is made. A tap
 * closes the drawer first; HomeMenu::open then finds the entry by title, checks for a refusal,
 * awaits the screen and fires updateVip where the entry asks for it. Titles are the lookup keys,
 * so they must stay unique. BackOffice turns the server's login reply into a browser address and
 * falls back to the public one.
 */
#include "shell/home/HomeMenu.h"

#include "backend/ShopConfigModel.h"
#include "billquery/BillQueryPage.h"
#include "core/Alive.h"
#include "core/DateUtil.h"
#include "core/Seams.h"
#include "core/StringUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/icons/IconFont.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/PlatformUtil.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"
#include "sale/SaleBillToSaleBackBillDialog.h"
#include "sale/SaleEventBus.h"
#include "settings/SpTool.h"
#include "shell/BrowserPage.h"
#include "shell/hotkeys/HotkeyManagerPage.h"
#include "shell/receipt/ReceiptStylePage.h"
#include "shell/settings/SystemConfigPage.h"
#include "stock/InventoryQuery.h"
#include "stock/StockCheckRecord.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace shell {

namespace {

using settings::PermissionDto;
using Flag = std::optional<bool> PermissionDto::*;

// Shows an entry whatever the rights are. Such an entry can still be turned down on the tap by its
// refusal check.
std::function<bool(const PermissionDto&)> always()
{
    return [](const PermissionDto&) { return true; };
}

// Keeps a pointer to the member, not a value, so the flag is read from whichever rights are passed
// in at the time of the check.
std::function<bool(const PermissionDto&)> grantedOne(Flag flag)
{
    return [flag](const PermissionDto& p) { return PermissionDto::granted(p.*flag); };
}

// Both flags must be granted; one alone leaves the entry hidden.
std::function<bool(const PermissionDto&)> grantedBoth(Flag first, Flag second)
{
    return [first, second](const PermissionDto& p) {
        return PermissionDto::granted(p.*first) && PermissionDto::granted(p.*second);
    };
}

// Opens a full-screen page over `from` and waits until it has closed.
QCoro::Task<void> openPage(QWidget* from, QWidget* page)
{
    co_await kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(from), page);
}

// The entries whose screens are built, with what opens them. An entry with
// no opener waits for its screen and stays hidden until it is wired
// (HomeMenu::setOpener).
std::vector<MenuEntry> builtTable()
{
    using P = PermissionDto;
    const QString cash = QStringLiteral("收银");
    const QString stock = QStringLiteral("库存");
    const QString marketing = QStringLiteral("营销");
    const QString reports = QStringLiteral("报表");
    const QString other = QStringLiteral("其他");
    // Each row gives group, title, picture, visibility test, opener, refusal check and whether
    // updateVip is fired afterwards. Rows of one group must stay next to each other, because
    // visibleGroups starts a new group whenever the name changes.
    std::vector<MenuEntry> t = {
        {cash, QStringLiteral("打开钱箱"), QStringLiteral("dakaiqianxiang.svg"), grantedOne(&P::shopsalecashboxopen), {}, {}, false},
        {cash, QStringLiteral("退货单"), QStringLiteral("tuihuo.svg"), always(),
         [](QWidget* from) { return sale::ReturnFlows::openSaleBack(from); },
         &HomeMenu::saleBackRefusal, true},
        {cash, QStringLiteral("换货单"), QStringLiteral("tuihuo.svg"), always(),
         [](QWidget* from) { return sale::ReturnFlows::openSaleChange(from); },
         &HomeMenu::saleChangeRefusal, true},
        {cash, QStringLiteral("全渠道订单"), QStringLiteral("quanjudaodingdan.svg"), always(), {}, {}, false},
        {stock, QStringLiteral("库存查询"), QStringLiteral("kucunchaxun.svg"), grantedOne(&P::analysiscloudinventoryPositionview),
         [](QWidget* from) { return stock::InventoryQuery::show(from); }, {}, false},
        {stock, QStringLiteral("要货申请"), QStringLiteral("yaohuoguanli.svg"),
         grantedBoth(&P::shopsaletransferOrdercreate, &P::recordsheetGoodsTransOrderQueryview), {}, {}, false},
        {stock, QStringLiteral("调货管理"), QStringLiteral("yaohuoguanli.svg"),
         grantedBoth(&P::shopsaletenderManageview, &P::analysiscloudouterInventorytransOnwayview), {}, {}, false},
        {stock, QStringLiteral("要货管理"), QStringLiteral("yaohuoguanli.svg"),
         grantedBoth(&P::shopsaletransferOrderview, &P::recordsheetGoodsTransOrderQueryview), {}, {}, false},
        {stock, QStringLiteral("库存调拨"), QStringLiteral("yaohuoguanli.svg"),
         grantedBoth(&P::recordsheetTransGoodsBillcreate, &P::analysiscloudouterInventorytransOnwayview), {}, {}, false},
        {stock, QStringLiteral("新增商品"), QStringLiteral("yaohuoguanli.svg"), grantedOne(&P::baseinfoptypeadd), {}, {}, false},
        // The stocktaking records have no other way in on this till.
        {stock, QStringLiteral("库存盘点"), QStringLiteral("kucunchaxun.svg"), grantedOne(&P::analysiscloudStockCheckRecordview),
         [](QWidget* from) { return openPage(from, new stock::StockCheckRecord); }, {}, false},
        {marketing, QStringLiteral("新增会员"), QStringLiteral("xinzenghuiyuan.svg"), grantedOne(&P::membervipadd), {}, {}, false},
        {marketing, QStringLiteral("积分兑换"), QStringLiteral("jifenduihuan.svg"), always(), {}, {}, false},
        {marketing, QStringLiteral("会员储值"), QStringLiteral("huiyuanchongzhi.svg"), always(), {}, {}, true},
        {marketing, QStringLiteral("会员储值记录"), QStringLiteral("huiyuanchongzhi.svg"),
         grantedOne(&P::shopsalerechargeRecordview), {}, {}, false},
        {reports, QStringLiteral("销售单据查询"), QStringLiteral("xiaoshoudanjuchaxun.svg"),
         grantedOne(&P::recordsheetSaleBillQueryview),
         [](QWidget* from) {
             return openPage(from, new billquery::BillQueryPage(billquery::OrderBillType::OrderSaled, false));
         },
         {}, false},
        {other, QStringLiteral("系统配置"), QStringLiteral("xitongpeizhi.svg"), always(),
         [](QWidget* from) { return openPage(from, new SystemConfigPage); }, {}, false},
        {other, QStringLiteral("进入后台"), QStringLiteral("jinruhoutai.svg"), always(), &BackOffice::open, {}, false},
        {other, QStringLiteral("打印模版配置"), QStringLiteral("dayinpeizhi.svg"), grantedOne(&P::shopsaleprintmodeledit),
         [](QWidget* from) -> QCoro::Task<void> {
             // The editor is not awaited, so this opener's task ends as soon as the call returns.
             openReceiptStyleEditor(from);
             co_return;
         },
         {}, false},
        {other, QStringLiteral("交接班"), QStringLiteral("jinruhoutai.svg"), grantedOne(&P::shopsaleshiftchangesview), {}, {}, false},
        {other, QStringLiteral("快捷键设置"), QStringLiteral("kuaijiejianshezhi.svg"),
         [](const P& p) { return kit::PlatformUtil::isWindows() && PermissionDto::granted(p.shopsalehotkeyedit); },
         [](QWidget* from) -> QCoro::Task<void> { co_await showHotkeyManagerPage(from); }, {}, false},
    };
    return t;
}

// Built on first use and then changed in place. HomeMenu::entry and visibleGroups hand out
// pointers into it, so rows must not be added or removed while such pointers are in use.
std::vector<MenuEntry>& mutableTable()
{
    static std::vector<MenuEntry> table = builtTable();
    return table;
}

// Each entry the table leaves without an opener is a slot the till's wiring
// fills (HomeMenu::setOpener), one per title.
[[maybe_unused]] const bool menuSeamsRegistered = [] {
    // Walks a fresh table rather than the shared one, so an opener that is already wired cannot
    // hide its slot from the list.
    for (const MenuEntry& e : builtTable()) {
        if (e.open)
            continue;
        // A copy, because the functions below outlive the temporary table that e refers to.
        const QString title = e.title;
        core::registerSeam(
            QStringLiteral("HomeMenu::setOpener(\"%1\")").arg(title),
            [title] {
                const MenuEntry* found = HomeMenu::entry(title);
                return found && found->open;
            },
            [title] { HomeMenu::setOpener(title, {}); });
    }
    return true;
}();

} // namespace

const std::vector<MenuEntry>& HomeMenu::table() { return mutableTable(); }

// Returns false for an unknown title and changes nothing. An empty opener hides the entry again. A
// drawer already open keeps its cells, so the change shows in the next one; a tap on a cell whose
// opener was removed does nothing.
bool HomeMenu::setOpener(const QString& title, MenuOpener open)
{
    for (auto& e : mutableTable())
        if (e.title == title) {
            e.open = std::move(open);
            return true;
        }
    return false;
}

// The pointer leads into the shared table and sees later setOpener calls; null means there is no
// such title.
const MenuEntry* HomeMenu::entry(const QString& title)
{
    for (const auto& e : table())
        if (e.title == title)
            return &e;
    return nullptr;
}

// Drops every wired opener. Pointers taken from the table before this call must not be used
// afterwards.
void HomeMenu::resetForTests() { mutableTable() = builtTable(); }

// An entry needs both an opener and a passed visibility test. As built, 收银 can show 退货单 and 换货单,
// while its other two entries wait for an opener. 营销 has no opener at all, so its group is
// started, stays empty and is removed at the end.
std::vector<HomeMenu::Group> HomeMenu::visibleGroups(const PermissionDto& rights)
{
    std::vector<Group> groups;
    for (const auto& e : table()) {
        if (groups.empty() || groups.back().name != e.group)
            groups.push_back({e.group, {}});
        // Stores a pointer to the table's row, not a copy, so the result is meant for use right
        // away.
        if (e.open && e.enabled && e.enabled(rights))
            groups.back().entries.push_back(&e);
    }
    std::erase_if(groups, [](const Group& g) { return g.entries.empty(); });
    return groups;
}

// The first missing right decides the message: a cashier lacking both is told about viewing sales
// bills, not about creating returns.
std::optional<MenuRefusal> HomeMenu::saleBackRefusal(const PermissionDto& rights)
{
    if (!PermissionDto::granted(rights.recordsheetSaleBillview))
        return MenuRefusal{QStringLiteral("没有销售单查看权限!")};
    if (!PermissionDto::granted(rights.recordsheetSaleBackBillcreate))
        return MenuRefusal{QStringLiteral("没有退货单开单权限!")};
    return std::nullopt;
}

// The second value sets atBottom, which makes HomeMenu::open use showMsg instead of showInfo.
std::optional<MenuRefusal> HomeMenu::saleChangeRefusal(const PermissionDto& rights)
{
    if (!rights.canCreateExchange())
        return MenuRefusal{QStringLiteral("没有销售换货单创建权限!"), true};
    return std::nullopt;
}

// When the rights cannot be read, a default PermissionDto is returned instead of an error, so the
// bar and the drawer can still be built; entries with always() stay visible.
PermissionDto HomeMenu::currentRights()
{
    try {
        return settings::SpTool::getPermission();
    } catch (const std::exception&) {
        return {};
    }
}

// The title is taken by value because the coroutine goes on after the caller's string may be gone.
// An unknown title or an entry without opener ends quietly.
QCoro::Task<void> HomeMenu::open(QWidget* from, QString title)
{
    const MenuEntry* e = entry(title);
    if (!e || !e->open)
        co_return;
    // Copies: the table may be rewired while the screen is open.
    const MenuOpener opener = e->open;
    const bool firesUpdateVip = e->firesUpdateVip;
    if (e->refusal) {
        // Rights are read again here, so the refusal goes by what holds at the tap and not by what
        // held when the drawer was drawn.
        if (const auto refused = e->refusal(currentRights())) {
            if (refused->atBottom)
                kit::ZeltoToast::showMsg(from, refused->message);
            else
                kit::ZeltoToast::showInfo(from, refused->message);
            co_return;
        }
    }
    // The event below has to wait for this: listeners are told once the opener's task is done, not
    // when its screen appears. A refused entry has returned above and fires nothing.
    co_await opener(from);
    if (firesUpdateVip)
        sale::SaleEventBus::fire(sale::SaleEvents::updateVip);
}

// Works only on its arguments and opens nothing. A failed reply, a missing data object, an empty
// loginUrl, an address that checkedAddress rejects and a scheme other than https all lead to the
// public address with loggedIn false.
BackOffice::Target BackOffice::target(const backend::Result<backend::ResponseModel>& reply, const QString& publicAddress)
{
    const Target fallback{publicAddress, false};
    if (!reply.ok() || !reply->isSuccess())
        return fallback;
    const core::Json* data = reply->dataOrNull();
    if (!data || !data->is_object())
        return fallback;
    // A value of another type, such as a number or null, counts as missing.
    auto text = [data](const char* key) -> std::optional<QString> {
        const auto it = data->find(key);
        if (it == data->end() || !it->is_string())
            return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    const auto loginUrl = text("loginUrl");
    if (core::StringUtil::isEmpty(loginUrl))
        return fallback;
    const auto url = BrowserPage::checkedAddress(*loginUrl);
    // The address built below carries the access token in its query, so plain http is not accepted
    // for it.
    if (!url || url->scheme().toLower() != QLatin1String("https"))
        return fallback;
    return {BrowserPage::withQueryValue(*loginUrl, QStringLiteral("accesstoken"), text("accessToken").value_or(QString())),
            true};
}

// Awaits the login, then opens the browser in either case: a failed login shows a message and
// still leads to the public address.
QCoro::Task<void> BackOffice::open(QWidget* from)
{
    const core::Alive alive(from);
    const auto reply = co_await backend::ShopConfigModel::registerLoginUsing(from);
    // The page may have been destroyed or hidden while the server answered, and then no browser
    // should pop up. The alive test comes first because from must not be touched once it is
    // deleted.
    if (!alive || !from->isVisible())
        co_return;
    const Target t = target(reply, settings::SpTool::getBackOfficeUrl());
    if (!t.loggedIn)
        kit::ZeltoToast::show(from, kLoginFailed);
    // The desktop till has no web view: every road opens the system browser.
    BrowserPage::open(from, t.address);
}

namespace {

// The entry's picture: the icon of the application's set named like the
// picture file ("tuihuo.svg" draws the icon "tuihuo").
kit::IconFont* menuPicture(const QString& file, int side, QWidget* parent)
{
    QString name = file;
    if (name.endsWith(QLatin1String(".svg")))
        name.chop(4);
    auto* picture = new kit::IconFont(name, side, QString(), parent);
    picture->setObjectName(QStringLiteral("menuPicture"));
    return picture;
}

// The size is given in design units and scaled to the screen, with at least 1 pixel because Qt
// refuses a pixel size of 0.
QLabel* textLabel(const QString& text, double fontUnits, QColor color, QWidget* parent, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(std::max(1, kit::ScreenAdapter::wi(fontUnits)));
    f.setBold(bold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

} // namespace

// Everything shown is read once, here. Changed rights, openers or login time appear only in a
// drawer made later, which is why the home makes a new one at each opening.
HomeMenuDrawer::HomeMenuDrawer(std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , onClose_(std::move(onClose))
{
    using kit::ScreenAdapter;
    setObjectName(QStringLiteral("HomeMenuDrawer"));
    // A QWidget subclass does not paint a style sheet background without this attribute. The #name
    // selector keeps the style from spreading to the child widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#HomeMenuDrawer { background: #F6F7FB; }"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("menuTitleBar"));
    titleBar->setStyleSheet(QStringLiteral("#menuTitleBar { background: white; }"));
    titleBar->setFixedHeight(ScreenAdapter::wi(80));
    auto* tl = new QHBoxLayout(titleBar);
    auto* title = textLabel(QStringLiteral("功能菜单"), 34, QColor(0x33, 0x33, 0x33), titleBar, true);
    title->setAlignment(Qt::AlignCenter);
    tl->addWidget(title);
    col->addWidget(titleBar);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the width of the view. With the horizontal bar switched off, anything
    // wider would be cut, so the cell width in buildGroup has to fit.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("menuBody"));
    body->setStyleSheet(QStringLiteral("#menuBody { background: #F6F7FB; }"));
    auto* groups = new QVBoxLayout(body);
    groups->setContentsMargins(ScreenAdapter::wi(23), ScreenAdapter::hi(28), ScreenAdapter::wi(29), ScreenAdapter::hi(28));
    groups->setSpacing(ScreenAdapter::hi(27));
    for (const auto& g : HomeMenu::visibleGroups(HomeMenu::currentRights())) {
        groups_ << g.name;
        groups->addWidget(buildGroup(g));
    }
    // Takes up the spare height, so a few groups stay at the top instead of spreading out.
    groups->addStretch(1);
    // The body was made without a parent; the scroll area owns it from here on.
    scroll->setWidget(body);
    col->addWidget(scroll, 1);

    // The start of the current shift, which may be before this login.
    // No login time kept (0) is shown as none, not as the epoch.
    std::optional<QString> when;
    try {
        if (const long long ms = settings::SpTool::getLoginTime(); ms > 0)
            when = core::DateUtil::getDateStrByDateTime(core::DateTime(QDateTime::fromMSecsSinceEpoch(ms)));
    } catch (const std::exception&) {
    }
    // The caption stays even without a time, so a failed read and a stored 0 look the same.
    loginTime_ = QStringLiteral("登陆时间：") + when.value_or(QString());
    auto* foot = textLabel(loginTime_, 22, QColor(0x66, 0x66, 0x66), this);
    foot->setObjectName(QStringLiteral("menuLoginTime"));
    foot->setFixedHeight(ScreenAdapter::hi(36));
    foot->setContentsMargins(ScreenAdapter::wi(23), 0, 0, 0);
    col->addWidget(foot);
}

// The box is returned without a parent and gets one when the constructor adds it to the body's
// layout. The group's entry pointers are used only during this call; the cells keep titles.
QWidget* HomeMenuDrawer::buildGroup(const HomeMenu::Group& group)
{
    using kit::ScreenAdapter;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("menuGroup"));
    box->setAttribute(Qt::WA_StyledBackground, true);
    box->setStyleSheet(QStringLiteral("#menuGroup { background: white; border: 1px solid #E1E1E5; border-radius: %1px; }")
                           .arg(ScreenAdapter::wi(14)));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(ScreenAdapter::wi(29), ScreenAdapter::hi(18), 0, ScreenAdapter::hi(10));
    col->addWidget(textLabel(group.name, 28, QColor(0x33, 0x33, 0x33), box));
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    // A quarter of what is left after the body's side margins (23 and 29) and the box's left
    // margin (29); these numbers must change together with the margins. With a drawer of 481
    // units, 400 remain and a cell is 100 units wide; at a scale of 1 its height is int(100 / 1.1)
    // = 90.
    const int cellW = ScreenAdapter::wi((kWidthUnits - 23 - 29 - 29) / 4);
    const int cellH = int(cellW / 1.1);
    for (std::size_t i = 0; i < group.entries.size(); ++i) {
        const MenuEntry* e = group.entries[i];
        const QString title = e->title;
        // The handler keeps the title, not the row, so the tap looks the entry up afresh and works
        // with an opener set in the meantime.
        auto* cell = new kit::TapArea([this, title] { tap(title); }, box);
        cell->setObjectName(QStringLiteral("menuEntry"));
        cell->setAccessibleName(title);
        cell->setFixedSize(cellW, cellH);
        cell->setCursor(Qt::PointingHandCursor);
        auto* cc = new QVBoxLayout(cell);
        cc->setAlignment(Qt::AlignCenter);
        cc->addWidget(menuPicture(e->picture, ScreenAdapter::wi(66), cell), 0, Qt::AlignHCenter);
        cc->addSpacing(ScreenAdapter::hi(21));
        auto* caption = textLabel(title, 22, QColor(0x33, 0x33, 0x33), cell);
        caption->setAlignment(Qt::AlignCenter);
        cc->addWidget(caption, 0, Qt::AlignHCenter);
        // Filled row by row, four to a row: entry 5 lands in row 1, column 1, counting from 0.
        grid->addWidget(cell, int(i / 4), int(i % 4));
        cells_.emplace_back(title, cell);
    }
    // Gives all four columns the same share even when a group has fewer entries, so cells line up
    // from group to group.
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    col->addLayout(grid);
    return box;
}

// Null when the title is unknown or its entry was not visible when the drawer was made. The cell
// belongs to its group box, not to the caller.
QWidget* HomeMenuDrawer::entryCell(const QString& title) const
{
    for (const auto& [t, cell] : cells_)
        if (t == title)
            return cell;
    return nullptr;
}

QStringList HomeMenuDrawer::groupNames() const { return groups_; }

QString HomeMenuDrawer::loginTimeText() const { return loginTime_; }

// Closing hides the drawer and deletes it later, so this object and the title, which lives in the
// tapped cell's handler, last until the function returns. The owner is fetched before the close
// and held in a guarded pointer, because it is the page the new screen opens over and the close
// callback could destroy it.
void HomeMenuDrawer::tap(const QString& title)
{
    // The screen opens over the drawer's owner: the drawer goes first.
    QWidget* from = parentWidget() ? parentWidget() : this;
    QPointer<QWidget> keep(from);
    if (onClose_)
        onClose_();
    if (keep)
        HomeMenu::open(keep, title).then([] {});
}

} // namespace shell
