/*
 * Turns a gift coupon into gift lines: a rules class finds the goods the coupon offers, a dialog
 * lets the cashier count them, and a chooser opens that dialog for the sale code. The rows of the
 * gift page keep the order of the coupon's goods, so a counted row index leads straight back to
 * its goods. On confirming, the counted rows become lines, the price load fills them in, and the
 * closing step books the whole amount as a preferential. The result travels in a shared optional,
 * which tells a confirmed empty choice from a cancelled one.
 */
#include "goods/CouponGiftSelect.h"

#include "core/Alive.h"
#include "goods/GiftPageWidget.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "model/goodsbill/PreferentialHelper.h"
#include "pricing/GoodsLineRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace goods {

using core::Decimal;
using kit::ScreenAdapter;
using model::GoodsDetailDto;

// ---- rules

CouponGiftSelect::CouponGiftSelect(model::card::SsCardDto coupon, Decimal allowed)
    : coupon_(std::move(coupon)), allowed_(std::move(allowed))
{
    // Read from coupon_, as the parameter has already been moved from. A coupon without card
    // details keeps goods_ empty, so no gift can be chosen that would have no detail id to be
    // booked to.
    const auto& rights = coupon_.memberEquityValues;
    if (!rights.empty() && !rights.front().detailList.empty() && !coupon_.cardDetails.empty())
        goods_ = rights.front().detailList.front().ptypeList;
}

GiftPage CouponGiftSelect::page() const
{
    // One row per goods and none skipped: chosenLines() uses the row index as an index into
    // goods_.
    std::vector<GiftRow> rows;
    for (const auto& g : goods_)
        rows.push_back(giftRowOf(g));
    return GiftPage(std::move(rows), allowed_, true);
}

QString CouponGiftSelect::couponDetailId() const
{
    return coupon_.cardDetails.empty() ? QString() : coupon_.cardDetails.front().id;
}

QString CouponGiftSelect::headerText() const
{
    return QStringLiteral("已选礼品券:【") + coupon_.fullname.value_or(QString()) + QStringLiteral("】");
}

std::vector<GoodsDetailDto> CouponGiftSelect::chosenLines(const GiftPage& counted) const
{
    std::vector<GoodsDetailDto> lines;
    // chosen() gives pairs of row index and count. With counts 0, 2 and 1 on three goods, lines
    // come from goods_[1] and goods_[2] only. An index beyond goods_, possible with a page that
    // page() did not make, is passed over.
    for (const auto& [index, count] : counted.chosen()) {
        if (index >= goods_.size())
            continue;
        GoodsDetailDto line = goods_[index].changeToGoodsDetailDto();
        line.setPromotionGiftQty(count);
        lines.push_back(std::move(line));
    }
    return lines;
}

// Must run after the prices are loaded, and in this order: the recalculation works on the cleared
// discount, and the entry takes the currencyTotal that onQtyChange leaves. Booking the entry first
// would record the amount from before the recalculation.
void CouponGiftSelect::finishLines(std::vector<GoodsDetailDto>& lines, const QString& couponDetailId)
{
    for (GoodsDetailDto& line : lines) {
        line.discount = Decimal(0);
        pricing::GoodsQtyUtil::onQtyChange(line, line.unitQty);
        model::PreferentialHelper::setGoodsPreferential(line, model::Preferential::giftCoupon, line.currencyTotal,
                                                        couponDetailId);
    }
}

// ---- the page

CouponGiftSelectPage::CouponGiftSelectPage(model::card::SsCardDto coupon, Decimal allowed, GiftPriceLoad prices,
                                           QWidget* parent)
    : kit::BaseGoodsDialog(parent), rules_(std::move(coupon), allowed), allowed_(allowed), prices_(std::move(prices))
{
    setObjectName(QStringLiteral("CouponGiftSelectPage"));
}

QCoro::Task<std::optional<std::vector<GoodsDetailDto>>> CouponGiftSelectPage::open(const QWidget* context,
                                                                                  model::card::SsCardDto coupon,
                                                                                  Decimal allowed,
                                                                                  GiftPriceLoad prices)
{
    auto* page = new CouponGiftSelectPage(std::move(coupon), std::move(allowed), std::move(prices));
    // Holds a share of the result before waiting, so it can still be read if the page is gone when
    // show() returns. It stays nullopt unless confirm() filled it.
    const auto result = page->result_;
    co_await page->show(context);
    co_return *result;
}

double CouponGiftSelectPage::dialogWidth() const { return ScreenAdapter::w(1000); }
double CouponGiftSelectPage::dialogHeight() const { return ScreenAdapter::h(860); }

void CouponGiftSelectPage::showEvent(QShowEvent* event)
{
    kit::BaseGoodsDialog::showEvent(event);
    // A widget can be shown more than once, so the flag keeps the message to the first time. The
    // zero timer puts it off until this show event has been handled, and drops it if the page is
    // destroyed before then.
    if (!rules_.hasGifts() && !toasted_) {
        toasted_ = true;
        QTimer::singleShot(0, this, [this] { kit::ZeltoToast::showMsg(this, CouponGiftSelect::noGiftText); });
    }
}

QWidget* CouponGiftSelectPage::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, ScreenAdapter::hi(10), 0, ScreenAdapter::hi(16));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(ScreenAdapter::wi(20), 0, ScreenAdapter::wi(20), 0);
    auto* name = new QLabel(rules_.headerText());
    name->setObjectName(QStringLiteral("couponGiftHeader"));
    // A QLabel otherwise detects rich text by itself; this way a coupon name holding markup
    // appears as written.
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(QStringLiteral("color: #FF8A00;"));
    header->addWidget(name);
    header->addWidget(new QLabel(CouponGiftSelect::chooseHint));
    header->addStretch(1);
    column->addLayout(header);
    // Without allowance or goods page_ stays null, and confirm() then closes with an empty list.
    if (allowed_ > Decimal(0) && rules_.hasGifts()) {
        page_ = new GiftPageWidget(rules_.page());
        column->addWidget(page_, 1);
    } else {
        column->addStretch(1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("couponGiftCancel"));
    cancel->setFixedSize(ScreenAdapter::wi(180), ScreenAdapter::hi(66));
    cancel->setStyleSheet(QStringLiteral("QPushButton{background:white;color:black;border:1px solid #CCCCCC;border-radius:6px;}"));
    connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(); });
    auto* ok = new QPushButton(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("couponGiftConfirm"));
    ok->setFixedSize(ScreenAdapter::wi(180), ScreenAdapter::hi(66));
    ok->setStyleSheet(QStringLiteral("QPushButton{background:#2869FD;color:white;border:none;border-radius:6px;}"));
    // The returned task is dropped. A QCoro task starts at once and runs on without an owner, so
    // confirm() has to check for itself whether the page still exists.
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    buttons->addWidget(cancel);
    buttons->addSpacing(ScreenAdapter::wi(160));
    buttons->addWidget(ok);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return content;
}

QCoro::Task<void> CouponGiftSelectPage::confirm()
{
    if (confirming_)
        co_return;
    std::vector<GoodsDetailDto> lines;
    try {
        // Lines are made before confirming_ is set, so after an error the page stays open and the
        // cashier can change the counts and confirm again.
        if (page_)
            lines = rules_.chosenLines(page_->page());
    } catch (const std::exception& e) {
        kit::ZeltoToast::showError(this, QString::fromUtf8(e.what()));
        co_return;
    }
    if (!lines.empty()) {
        // While the prices load the event loop goes on and the button can be clicked again; the
        // flag makes such a click return at once. The page may also be closed meanwhile, hence the
        // alive check before any member is touched.
        confirming_ = true;
        const core::Alive alive(this);
        if (prices_) {
            auto loading = prices_(this, lines);
            co_await std::move(loading);
        }
        if (!alive)
            co_return;
        confirming_ = false;
        CouponGiftSelect::finishLines(lines, rules_.couponDetailId());
    }
    *result_ = std::move(lines);
    // The result has to be stored before closing, since closing lets the waiting open() go on and
    // read it.
    closeDialog(true);
}

// ---- the sale core's chooser

QCoro::Task<std::optional<std::vector<GoodsDetailDto>>> CouponGiftDialogChooser::chooseCouponGifts(
    model::card::SsCardDto coupon, Decimal count)
{
    // The pointer turns null when the widget is destroyed; the answer is then the same as for a
    // cancelled dialog. prices_ is passed as a copy, so the chooser can be asked again.
    if (!context_)
        co_return std::nullopt;
    auto opening = CouponGiftSelectPage::open(context_.data(), std::move(coupon), std::move(count), prices_);
    co_return co_await std::move(opening);
}

} // namespace goods
