/*
 * Lays out and paints the blue bar at the top of the home frame. The constructor does nearly all
 * the work: it reads the names from the settings, builds the row from left to right and wires the
 * taps, some to the caller's actions and others straight to the handover, promotion and update
 * screens. Texts, rights and the update dot are taken once at that point, so a change in them
 * needs a new bar. The title stands outside the row and is stretched over the whole bar on each
 * resize.
 */
#include "shell/home/HomeAppBar.h"

#include "kit/icons/IconFont.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"
#include "settings/SpTool.h"
#include "shell/home/HomeMenu.h"
#include "shell/home/PromotionPage.h"
#include "shell/update/UpdateDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace shell {

namespace {

// The handover pill: white text on a lighter blue.
class HandoverButton : public kit::TapArea {
public:
    HandoverButton(std::function<void()> onTap, QWidget* parent) : kit::TapArea(std::move(onTap), parent)
    {
        // The width scales with wi and the height with hi, so the shape can vary with the screen;
        // the corner radius is therefore worked out when painting.
        setFixedSize(kit::ScreenAdapter::wi(110), kit::ScreenAdapter::hi(40));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Capped at half the height, which gives round ends: at one pixel per unit the height is
        // 40, so the radius is 20 and not 36.
        const double r = std::min(height() / 2.0, double(kit::ScreenAdapter::wi(36)));
        path.addRoundedRect(QRectF(rect()), r, r);
        p.fillPath(path, QColor(0x45, 0x87, 0xFE));
        QFont f = font();
        // The floor of 1 is there because Qt refuses a pixel size of zero.
        f.setPixelSize(std::max(1, kit::ScreenAdapter::wi(22)));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("交接班"));
    }
};

} // namespace

HomeAppBar::HomeAppBar(Actions actions, bool hasNewVersion, const settings::PermissionDto& rights, QWidget* parent)
    : QWidget(parent)
{
    using kit::ScreenAdapter;
    setObjectName(QStringLiteral("HomeAppBar"));
    // Uses the width scale for a height, as the icon boxes do, so the bar and its buttons grow
    // together.
    setFixedHeight(ScreenAdapter::wi(kHeightUnits));

    // Not added to the row, so it is centred on the bar itself, however wide the texts on the left
    // become.
    title_ = new QLabel(QStringLiteral("QarvoPondix"), this);
    QFont tf = title_->font();
    tf.setPixelSize(std::max(1, ScreenAdapter::wi(26)));
    title_->setFont(tf);
    title_->setAlignment(Qt::AlignCenter);
    title_->setStyleSheet(QStringLiteral("color: white;"));
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, ScreenAdapter::wi(18), 0);
    row->setSpacing(0);
    menu_ = iconButton(QStringLiteral("caidan"), QStringLiteral("appBarMenu"), actions.onMenuClick);
    row->addWidget(menu_);
    row->addWidget(divider());

    // Each name is read in its own try block: one that can't be read stays empty without costing
    // the other two, and the bar is still built.
    QString registerName;
    QString cashierName;
    QString storeName;
    try {
        registerName = settings::SpTool::getCashierInfo().getFullname();
    } catch (const std::exception&) {
    }
    try {
        cashierName = settings::SpTool::getLoginUser().etypeName.value_or(QString());
    } catch (const std::exception&) {
    }
    try {
        if (const auto store = settings::SpTool::getStoreInfo())
            storeName = store->getFullname();
    } catch (const std::exception&) {
    }
    // The register and cashier labels appear even without a name, showing just the prefix; the
    // store label is left out together with its divider.
    register_ = text(QStringLiteral("收银机:") + registerName);
    row->addWidget(register_);
    row->addWidget(divider());
    cashier_ = text(QStringLiteral("收银员:") + cashierName);
    row->addWidget(cashier_);
    // Which store the till works for, as the home has always shown it.
    if (!storeName.isEmpty()) {
        row->addWidget(divider());
        store_ = text(QStringLiteral("门店:") + storeName);
        row->addWidget(store_);
    }

    const MenuEntry* shift = HomeMenu::entry(QStringLiteral("交接班"));
    // The button needs all three: the right to see shift changes, a menu entry of that name, and
    // an entry with open set. Otherwise handover_ stays null, as callers of handoverButton must
    // expect.
    if (settings::PermissionDto::granted(rights.shopsaleshiftchangesview) && shift && shift->open) {
        // Becomes null by itself when the bar is deleted, so a late callback does nothing instead
        // of using a dead pointer.
        QPointer<HomeAppBar> self(this);
        handover_ = new HandoverButton(
            [self] {
                if (self)
                    HomeMenu::open(self, QStringLiteral("交接班")).then([] {});
            },
            this);
        handover_->setObjectName(QStringLiteral("appBarHandover"));
        row->addWidget(handover_);
    }
    // Takes up the free space and so pushes the icons that follow to the right edge.
    row->addStretch(1);

    sync_ = iconButton(QStringLiteral("shuaxin"), QStringLiteral("appBarSync"), actions.onSyncClick);
    row->addWidget(sync_);
    message_ = iconButton(QStringLiteral("xiaoxi"), QStringLiteral("appBarMessage"), actions.onMessageClick);
    row->addWidget(message_);
    // Shared by the promotion and update callbacks below; the guard made for the handover ends
    // with its own block.
    QPointer<HomeAppBar> self(this);
    promotion_ = iconButton(QStringLiteral("cuxiao"), QStringLiteral("appBarPromotion"), [self] {
        if (self)
            PromotionPage::open(self).then([] {});
    });
    row->addWidget(promotion_);
    online_ = iconButton(QStringLiteral("zhuanshulaoshi"), QStringLiteral("appBarOnline"), actions.onOnlineClick);
    row->addWidget(online_);
    update_ = iconButton(QStringLiteral("xitonggengxin"), QStringLiteral("appBarUpdate"), [self] {
        if (self)
            runUpdateCheck(self).then([](const backend::UpdateCheck&) {});
    });
    dot_ = new NewVersionDot(8, update_);
    // Placed by hand as a child of the button, outside any layout. This works before the bar is
    // laid out because iconButton gives the box a fixed size. At one pixel per unit the box is 66
    // wide and the icon covers 20 to 46, so the dot, ending at 56, sits near its upper right
    // corner.
    dot_->move(update_->width() - dot_->width() - ScreenAdapter::wi(10), ScreenAdapter::wi(10));
    dot_->setVisible(hasNewVersion);
    row->addWidget(update_);
    // A plain icon with no tap area, hence drawn a little larger than the glyphs in the buttons.
    auto* network = new kit::IconFont(QStringLiteral("lianjie_copy"), ScreenAdapter::w(30), QStringLiteral("#ffffff"), this);
    network->setObjectName(QStringLiteral("appBarNetwork"));
    row->addWidget(network);
    // The title covers the full bar, so it has to lie beneath the labels and buttons.
    title_->lower();
}

QString HomeAppBar::registerText() const { return register_->text(); }
QString HomeAppBar::cashierText() const { return cashier_->text(); }
// store_ exists only if a store name was found; without one the text is empty.
QString HomeAppBar::storeText() const { return store_ ? store_->text() : QString(); }

void HomeAppBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x46, 0x79, 0xFC));
}

void HomeAppBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the title, so without this it would keep its first size and lose its
    // centre.
    title_->setGeometry(rect());
}

QWidget* HomeAppBar::iconButton(const QString& icon, const QString& name, std::function<void()> onTap)
{
    // A 46-unit box with 10 units around it and 10 inside: the whole of it
    // takes the tap, and the icon fills what the inner margins leave.
    const int side = kit::ScreenAdapter::wi(46) + 2 * kit::ScreenAdapter::wi(10);
    auto* box = new kit::TapArea(std::move(onTap), this);
    box->setObjectName(name);
    box->setFixedSize(side, side);
    box->setCursor(Qt::PointingHandCursor);
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    auto* glyph = new kit::IconFont(icon, kit::ScreenAdapter::w(kIconUnits), QStringLiteral("#ffffff"), box);
    glyph->setObjectName(QStringLiteral("appBarIcon"));
    l->addWidget(glyph, 0, Qt::AlignCenter);
    return box;
}

QLabel* HomeAppBar::text(const QString& text)
{
    auto* l = new QLabel(text, this);
    QFont f = l->font();
    f.setPixelSize(std::max(1, kit::ScreenAdapter::wi(24)));
    f.setWeight(QFont::Normal);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: white;"));
    l->setContentsMargins(kit::ScreenAdapter::wi(20), 0, kit::ScreenAdapter::wi(20), 0);
    // The limit includes the side margins: of 280 units 240 are left for the text, and a longer
    // name is cut off without an ellipsis.
    l->setMaximumWidth(kit::ScreenAdapter::wi(280));
    return l;
}

QWidget* HomeAppBar::divider()
{
    auto* d = new QWidget(this);
    // The line stays one pixel wide on any screen; only its height scales.
    d->setFixedSize(1, kit::ScreenAdapter::hi(34));
    d->setAttribute(Qt::WA_StyledBackground, true);
    d->setStyleSheet(QStringLiteral("background: white;"));
    return d;
}

} // namespace shell
