/*
 * Draws the member box of a bill page and turns taps on it into signals. setMember and
 * setShowGiftCoupon end in rebuild, which works out view_ with VipPanelView::of and swaps the
 * whole body for a new one instead of updating labels. A tap or the hotkey goes to onVipClick,
 * which gathers facts, lets vipClickStep choose the step and waits for the search or the detail
 * page, with busy_ turning away further taps meanwhile. A member found by the search is only
 * announced; the box shows it once setMember is called.
 */
#include "member/VipPanel.h"

#include "backend/OfflineMode.h"
#include "core/Alive.h"
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/icons/IconFont.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"
#include "member/MemberPageOpeners.h"
#include "member/VipSearchDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace member {

namespace {

// The round member mark: the member icon in white on the panel's colour.
class VipMarkCircle : public QWidget {
public:
    // The colour is also kept as a dynamic property, because code outside gets the mark as a plain
    // QWidget through mark() and cannot name this class.
    VipMarkCircle(QColor colour, QWidget* parent)
        : QWidget(parent)
        , colour_(colour)
    {
        setObjectName(QStringLiteral("vipMark"));
        setProperty("colour", colour_);
        // Width and height both come from hi, so the widget is square and the ellipse drawn in its
        // rect is a true circle whatever wi gives.
        const int d = kit::ScreenAdapter::hi(64);
        setFixedSize(d, d);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* icon = new kit::IconFont(kit::IconNames::huiyuan, kit::ScreenAdapter::sp(34), QStringLiteral("#FFFFFF"), this);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(icon, 0, Qt::AlignCenter);
    }

protected:
    // Only the ellipse is filled; the corners keep showing what lies behind the widget.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour_);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor colour_;
};

// Makes a label that lets the mouse through, so a tap on the text reaches the widget beneath it:
// the gift badge for its text, the panel for the others. The label has no parent until its layout
// is attached to a widget.
QLabel* panelLabel(const QString& text, const char* name, double size, QColor colour, bool bold = false)
{
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    QFont f = label->font();
    // QFont refuses a pixel size of zero or less, so a very small screen scale still gives 1.
    f.setPixelSize(std::max(1, qRound(kit::ScreenAdapter::sp(size))));
    if (bold)
        f.setWeight(QFont::Bold);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// One line, cut with an ellipsis at `width` pixels when it does not fit.
void elideInto(QLabel* label, const QString& text, int width)
{
    // The cut is measured with the label's own font, so the font has to be set before this is
    // called.
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, width));
    label->setToolTip(text);
}

} // namespace

// column_ lives as long as the panel and takes the body that rebuild makes, so the first rebuild
// has to come after it exists.
VipPanel::VipPanel(VipPanelHost host, QWidget* parent)
    : QWidget(parent)
    , host_(host)
{
    setObjectName(QStringLiteral("vipPanel"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(kit::ScreenAdapter::hi(8));
    // The recharge host ignores taps, so it shows no hand cursor.
    if (host_ != VipPanelHost::Recharge)
        setCursor(Qt::PointingHandCursor);
    rebuild();
}

void VipPanel::setMember(std::optional<VipRecord> vip)
{
    member_ = std::move(vip);
    rebuild();
}

// An unchanged flag costs no rebuild, while setMember always rebuilds, since the record's contents
// may differ.
void VipPanel::setShowGiftCoupon(bool show)
{
    if (show == showGiftCoupon_)
        return;
    showGiftCoupon_ = show;
    rebuild();
}

void VipPanel::rebuild()
{
    // Comes first because the mark, the placeholder, the badge and buildVipInfo all read view_.
    view_ = VipPanelView::of(member_, host_, showGiftCoupon_);
    // A tap on the old content (the clear button) may be what led here:
    // its widgets go after the event, and out of the panel at once.
    if (body_) {
        body_->hide();
        body_->setParent(nullptr);
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    // The attribute would shut out the children too, so it has to stay off for the badge and the
    // clear button to get their taps. Presses that the plain widgets ignore climb on to the panel.
    body_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kit::ScreenAdapter::hi(8));

    auto* row = new QHBoxLayout;
    row->setSpacing(kit::ScreenAdapter::wi(16));
    mark_ = new VipMarkCircle(view_.mark, body_);
    row->addWidget(mark_, 0, Qt::AlignVCenter);
    // Tests the record itself and not view_.hasMember, which is also true for a recharge host
    // without a record; that case gets the orange mark but still the placeholder text.
    if (member_)
        row->addWidget(buildVipInfo(), 1);
    else
        row->addWidget(panelLabel(view_.placeholder, "vipPlaceholder", 26, QColor(0x33, 0x33, 0x33)), 1);
    column->addLayout(row);

    badge_ = nullptr;
    if (view_.giftBadge) {
        badge_ = new kit::TapArea([this] { emit giftCouponClicked(); }, body_);
        badge_->setObjectName(QStringLiteral("giftBadge"));
        auto* l = new QHBoxLayout(badge_);
        l->setContentsMargins(kit::ScreenAdapter::wi(12), kit::ScreenAdapter::hi(4), kit::ScreenAdapter::wi(12),
                              kit::ScreenAdapter::hi(4));
        l->addWidget(panelLabel(QStringLiteral("新获得卡券"), "giftBadgeText", 22, QColor(0xFF, 0x41, 0x41)));
        column->addWidget(badge_, 0, Qt::AlignLeft);
    }
    column_->addWidget(body_);
}

// Builds the two lines of member data from view_ and returns them without a parent; rebuild's row
// takes them over. It also sets clear_, which stays null when the host has no clear button.
QWidget* VipPanel::buildVipInfo()
{
    auto* info = new QWidget;
    info->setObjectName(QStringLiteral("vipInfo"));
    auto* lines = new QVBoxLayout(info);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(kit::ScreenAdapter::hi(6));

    auto* first = new QHBoxLayout;
    first->setSpacing(kit::ScreenAdapter::wi(10));
    QLabel* name = panelLabel(QString(), "vipName", 26, QColor(0x33, 0x33, 0x33), true);
    elideInto(name, view_.name, kit::ScreenAdapter::wi(200));
    first->addWidget(name);
    QLabel* level = panelLabel(QString(), "vipLevel", 20, QColor::fromRgba(VipPanelView::memberMark));
    // Without auto-fill the label would not paint the Window colour set just below.
    level->setAutoFillBackground(true);
    QPalette p = level->palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xE0));
    level->setPalette(p);
    level->setContentsMargins(kit::ScreenAdapter::wi(6), 0, kit::ScreenAdapter::wi(6), 0);
    const int levelWidth = kit::ScreenAdapter::wi(110);
    level->setMaximumWidth(levelWidth);
    // The text gets what the side margins leave: at a scale of 1, 110 less 6 on each side is 98
    // pixels.
    elideInto(level, view_.levelName, levelWidth - kit::ScreenAdapter::wi(12));
    first->addWidget(level);
    first->addStretch(1);
    clear_ = nullptr;
    if (view_.clearButton) {
        clear_ = new kit::TapArea([this] { emit clearRequested(); });
        clear_->setObjectName(QStringLiteral("clearVip"));
        auto* l = new QHBoxLayout(clear_);
        l->setContentsMargins(0, 0, 0, 0);
        auto* icon = new kit::IconFont(kit::IconNames::shanchu_1, kit::ScreenAdapter::sp(30), QStringLiteral("#999999"), clear_);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(icon);
        first->addWidget(clear_);
    }
    lines->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(kit::ScreenAdapter::wi(4));
    const QColor grey(0x66, 0x66, 0x66);
    second->addWidget(panelLabel(QStringLiteral("余额:"), "balanceTitle", 22, grey));
    second->addWidget(panelLabel(view_.balance, "balance", 22, grey));
    second->addSpacing(kit::ScreenAdapter::wi(20));
    second->addWidget(panelLabel(QStringLiteral("积分:"), "pointsTitle", 22, grey));
    second->addWidget(panelLabel(view_.points, "points", 22, grey));
    second->addStretch(1);
    lines->addLayout(second);
    return info;
}

// Accepting the press makes Qt send the matching release here; an ignored press would pass to the
// parent, and the release with it.
void VipPanel::mousePressEvent(QMouseEvent* event) { event->accept(); }

// Counts as a tap only when the left button is let go inside the box, so dragging off the panel
// cancels it.
void VipPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        host_ != VipPanelHost::Recharge)
        onVipClick();
}

// Runs through the same path as the tap, so the busy and offline checks hold for the key as well.
void VipPanel::selectVipHotkey()
{
    if (!member_)
        onVipClick();
}

QCoro::Task<void> VipPanel::onVipClick()
{
    if (busy_ || host_ == VipPanelHost::Recharge)
        co_return;
    VipClickFacts facts;
    facts.offline = backend::OfflineMode::isOffline();
    facts.host = host_;
    // A member without an id gives an empty string, not an empty optional. vipClickStep therefore
    // answers Nothing for it, where an empty optional on a sale page would start a search.
    if (member_)
        facts.memberId = member_->vip ? member_->vip->id.value_or(QString()) : QString();
    facts.mayView = VipSearch::granted(&settings::PermissionDto::membervipview);
    facts.detailPageOpens = bool(memberPageOpeners().vipDetail);

    const core::Alive alive(this);
    // Set before the first wait, so a second tap during the search or the detail page ends at the
    // check on top. It is cleared after the switch; when the panel has died, the early returns
    // leave without touching it.
    busy_ = true;
    switch (vipClickStep(facts)) {
    case VipClickStep::OfflineRefusal:
        kit::ZeltoToast::show(this, QString::fromUtf8(backend::kOfflineMessage));
        break;
    case VipClickStep::Search: {
        VipSearchOptions options;
        options.jumpToAdd = true;
        // The copy lives in the coroutine, so a setLookups during the search does not change it.
        const VipLookups lookups = lookups_;
        auto found = co_await searchVip(this, options, lookups);
        if (!alive)
            co_return;
        if (found)
            emit memberChosen(*found);
        break;
    }
    case VipClickStep::OpenDetail: {
        auto opener = memberPageOpeners().vipDetail;
        // Safe to dereference, as OpenDetail is chosen only when memberId holds a non-empty id.
        const QString id = *facts.memberId;
        co_await opener(this, id);
        if (!alive)
            co_return;
        // Goes out however the detail page was left, because the opener reports no result that is
        // looked at here.
        emit refreshRequested();
        break;
    }
    case VipClickStep::Nothing:
        break;
    }
    busy_ = false;
}

} // namespace member
