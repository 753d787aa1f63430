#pragma once

#include "member/VipPanelRules.h"
#include "member/VipSearch.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace member {

// The member box of a bill page: the member mark, the member's name, level,
// balance and points (or "点击选择会员" / "无会员"), the clear button on the
// sale pages and the "新获得卡券" badge. It holds a copy of the page's member
// for showing; the member itself changes only in the page: the panel reports
// what the cashier chose and the page applies it (changeVip, cleanVip,
// refreshVipInfo) and hands the new member back with setMember.
class VipPanel : public QWidget {
    Q_OBJECT
public:
    explicit VipPanel(VipPanelHost host, QWidget* parent = nullptr);

    VipPanelHost host() const { return host_; }
    const std::optional<VipRecord>& member() const { return member_; }
    const VipPanelView& view() const { return view_; }

    // The page's member changed (or the page rebuilt): show it.
    void setMember(std::optional<VipRecord> vip);
    void setShowGiftCoupon(bool show);
    // Where the search finds members (tests); the back end by default.
    void setLookups(VipLookups lookups) { lookups_ = std::move(lookups); }

    // A tap on the box: offline the offline notice; without a member the
    // search (sale pages only); with one its detail page, then a reload.
    QCoro::Task<void> onVipClick();
    // The member hotkey: the tap, only while no member is shown.
    void selectVipHotkey();

    // The parts, for the page's layout and for tests.
    QWidget* mark() const { return mark_; }
    QWidget* clearButton() const { return clear_; }
    QWidget* giftBadge() const { return badge_; }

signals:
    // The cashier chose this member for the bill.
    void memberChosen(const member::VipRecord& record);
    // The clear button: the bill is to lose its member.
    void clearRequested();
    // The member's detail page closed: read the member again.
    void refreshRequested();
    void giftCouponClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void rebuild();
    QWidget* buildVipInfo();

    VipPanelHost host_;
    std::optional<VipRecord> member_;
    bool showGiftCoupon_ = false;
    VipPanelView view_;
    VipLookups lookups_ = VipLookups::backend();
    bool busy_ = false;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> body_;
    QPointer<QWidget> mark_;
    QPointer<QWidget> clear_;
    QPointer<QWidget> badge_;
};

} // namespace member
