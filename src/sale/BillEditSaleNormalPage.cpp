/*
 * Builds the ordinary selling screen and keeps it in step with the bill held by `business()`. The
 * build methods lay out a top bar, the table of lines and a bottom area, and `rebuildBody()` later
 * writes the bill's sums, coupons and lines into the widgets they stored. A scanned code or a
 * choice of goods runs as a coroutine that takes a mark of the bill first and adds its lines only
 * if that mark is still accepted. Without the sale right both bars stay empty and many widget
 * pointers stay unset, so the code that follows the bill tests each one before use.
 */
#include "sale/BillEditSaleNormalPage.h"

#include "core/Alive.h"
#include "goods/SaleCouponView.h"
#include "kit/hotkeys/ScannerKeys.h"
#include "kit/icons/IconFont.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/DottedLine.h"
#include "kit/widgets/ZeltoButton.h"
#include "member/VipPanel.h"
#include "sale/BarcodeScale.h"
#include "sale/BillActions.h"
#include "sale/BillEditSaleTable.h"
#include "sale/BillGifts.h"
#include "sale/HeldBill.h"
#include "sale/SaleScanUi.h"
#include "sale/ScanTool.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sale {

using kit::ScreenAdapter;

namespace {

// A spacer as a real widget, not a layout gap, so a caller can keep its pointer and hide it along
// with the button beside it. The rows using it have spacing 0, so it is the whole distance between
// two neighbours. It has no parent until a layout takes it.
QWidget* gap(double width)
{
    auto* w = new QWidget;
    w->setFixedWidth(ScreenAdapter::wi(width));
    return w;
}

// The raised button of the top bar.
// The caption is a label the page may change later (`caption`).
kit::ZeltoButton* topButton(const QString& text, const QString& icon, std::function<void()> onTap,
                            QColor fg = QColor("#3478FF"), QColor bg = QColor("#E8F1FF"), QLabel** caption = nullptr)
{
    // The button shows a composed face of icon and label instead of plain text, so its caption can
    // be changed by setting the label's text without making the button again. An empty `icon`
    // leaves the label alone in the row.
    kit::ZeltoButtonOptions o;
    auto* face = new QWidget;
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ScreenAdapter::wi(8));
    if (!icon.isEmpty())
        row->addWidget(new kit::IconFont(icon, ScreenAdapter::sp(22), fg.name()));
    QLabel* label = screenLabel(text, 26, fg.name());
    row->addWidget(label);
    if (caption)
        *caption = label;
    // The options get the same colour as the label because the face draws its own text: a change
    // of colour has to be made in both places.
    o.textWidget = face;
    o.disabledBackgroundColor = QColor("#EEEEEE");
    o.fontSize = 26;
    o.foregroundColor = fg;
    o.textColor = fg;
    o.backgroundColor = bg;
    o.height = ScreenAdapter::h(68);
    o.onPressed = std::move(onTap);
    return new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton, o);
}

// The bottom bar's action button.
kit::ZeltoButton* singleButton(const QString& text, std::function<void()> onTap)
{
    // No width is set, unlike the checkout button's 340, so the width is left to the button and
    // its caption.
    kit::ZeltoButtonOptions o;
    o.text = text;
    o.fontSize = 28;
    o.height = ScreenAdapter::h(80);
    o.foregroundColor = QColor("#3478FF");
    o.textColor = QColor("#3478FF");
    o.borderColor = QColor("#3478FF");
    o.outLineWidth = 2;
    o.onPressed = std::move(onTap);
    return new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, o);
}

} // namespace

// ---- construction

BillEditSaleNormalPage::BillEditSaleNormalPage(QWidget* parent)
    : SellingScreenFrame(SaleScreen::normal, parent)
{
    setObjectName(QStringLiteral("BillEditSaleNormalPage"));
    // Hotkey and button handlers are plain callbacks that cannot await, so the coroutine is
    // started with `detach` and runs on by itself.
    installHotkeys([this] { detach(selectGoods()); });

    // A code can arrive through this field or through `ScannerKeys`; both lead to `doAddGoods()`,
    // so the two ways follow the same rules. The field has to exist before the bars are built, as
    // `buildTopBody()` and `buildSearch()` use it without a test.
    scanField_ = makeScanField(QStringLiteral("saleScanField"), scanHint,
                               [this](QString code) { detach(doAddGoods(std::move(code))); });
    // `doAddGoods()` calls `hold()` on this object untested, so it has to be in place before the
    // first code comes in.
    scannerKeys_ = new kit::ScannerKeys(this, [this](QString code) { detach(doAddGoods(std::move(code))); });

    // Must come after the scan field is made and before the loop below, which looks for the
    // buttons inside the finished bars.
    ensureBuilt();
    showSaleMember();
    // A tap on a button of the bars leaves the focus in the scan field, where
    // the scanner types.
    for (QWidget* bar : {topBar_.data(), bottom_.data()})
        if (bar)
            for (auto* button : bar->findChildren<QAbstractButton*>())
                button->setFocusPolicy(Qt::NoFocus);
    rebuild();
}

BillEditSaleNormalPage::~BillEditSaleNormalPage() = default;

QLineEdit* BillEditSaleNormalPage::scanField() const { return scanField_; }

void BillEditSaleNormalPage::setOpeners(NormalSaleOpeners openers)
{
    // The openers are moved into the member first and read from there afterwards, since the
    // parameter is no longer usable after the move. `chooseGoods` is handed to the scan UI, while
    // `selectGoods` is looked up in the member each time `selectGoods()` runs.
    openers_ = std::move(openers);
    scanUi().chooseGoodsOpener = openers_.chooseGoods;
    setFrameOpeners(openers_.onFrame());
}

// ---- the top bar

QWidget* BillEditSaleNormalPage::buildSearch()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("saleScanBox"));
    box->setFixedSize(ScreenAdapter::wi(460), ScreenAdapter::hi(70));
    // Asks Qt to paint the style sheet's background and border on a bare QWidget. The
    // `#saleScanBox` selector keeps that border off the icon and the field inside.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#saleScanBox { background: white; border: 1px solid #E0E0E0; border-radius: %1px; }")
                           .arg(ScreenAdapter::hi(8)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(ScreenAdapter::wi(14), 0, ScreenAdapter::wi(10), 0);
    row->setSpacing(ScreenAdapter::wi(10));
    // The scan mark (the camera scan of handheld tills does nothing here).
    row->addWidget(new kit::IconFont(QStringLiteral("saomiao"), ScreenAdapter::sp(30), QStringLiteral("#67686A")));
    // The field was made in the constructor and moves into the box here, which owns it from now
    // on. Its own background is transparent so that the white of the box shows through, and
    // stretch 1 gives it the width the icon leaves.
    scanField_->setParent(box);
    scanField_->setStyleSheet(QStringLiteral("background: transparent; color: #333333;"));
    row->addWidget(scanField_, 1);
    return box;
}

QWidget* BillEditSaleNormalPage::buildTopBody()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("saleTopBar"));
    // Stored before the right is checked, so the constructor's loop also meets the empty bar and
    // simply finds no buttons in it.
    topBar_ = bar;
    if (!hasSaleRight()) {
        // No scan field on screen: it stays a hidden child of the page.
        scanField_->hide();
        return bar;
    }
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#saleTopBar { background: white; }"));
    bar->setFixedHeight(ScreenAdapter::hi(100));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(ScreenAdapter::wi(20), ScreenAdapter::hi(16), ScreenAdapter::wi(20), ScreenAdapter::hi(16));
    row->setSpacing(0);
    row->addWidget(buildSearch());
    row->addWidget(gap(10));

    kit::ZeltoButtonOptions choose;
    choose.text = QStringLiteral("选择商品");
    choose.fontSize = 22;
    choose.width = ScreenAdapter::w(130);
    choose.height = ScreenAdapter::h(70);
    choose.textColor = QColor("#333333");
    choose.foregroundColor = QColor("#333333");
    choose.borderColor = QColor("#E0E0E0");
    choose.outLineWidth = 1;
    choose.onPressed = [this] { detach(selectGoods()); };
    auto* chooseButton = new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, choose);
    chooseButton->setObjectName(QStringLiteral("selectGoodsButton"));
    row->addWidget(chooseButton);
    row->addStretch(1);

    // `topButton()` writes the label through a plain `QLabel**`, so the pointer passes through a
    // local before it is kept in `buttons`.
    QLabel* giftCaption = nullptr;
    kit::ZeltoButton* gift = topButton(QStringLiteral("选择赠品"), QString(), [this] { selectGiftFromButton(); },
                                       QColor("#FF2626"), QColor("#FFEDE3"), &giftCaption);
    buttons.giftCaption = giftCaption;
    gift->setObjectName(QStringLiteral("selectGiftButton"));
    buttons.gift = gift;
    row->addWidget(gift);
    row->addWidget(gap(12));
    auto* back = topButton(QStringLiteral("退货"), QStringLiteral("guadan"), [this] { doSaleBack(); });
    back->setObjectName(QStringLiteral("saleBackButton"));
    row->addWidget(back);
    row->addWidget(gap(12));
    QLabel* draftCaption = nullptr;
    // The caption starts as the retrieve text; its label is kept in `buttons` so the wording can
    // change while the button stays the same.
    auto* draft = topButton(HeldBill::retrieveText, QStringLiteral("guadan"), [this] { doDraft(); }, QColor("#3478FF"),
                            QColor("#E8F1FF"), &draftCaption);
    buttons.draftCaption = draftCaption;
    draft->setObjectName(QStringLiteral("draftButton"));
    draftButton_ = draft;
    row->addWidget(draft);
    row->addWidget(gap(12));
    auto* clear = topButton(QStringLiteral("清空"), QStringLiteral("shanchu"), [this] { doClear(); });
    clear->setObjectName(QStringLiteral("clearButton"));
    row->addWidget(clear);
    row->addWidget(gap(12));
    auto* last = topButton(QStringLiteral("打印上单"), QStringLiteral("dayinshangdan"), [this] { doBeforeBill(); });
    last->setObjectName(QStringLiteral("printLastButton"));
    row->addWidget(last);
    return bar;
}

// ---- the table

QWidget* BillEditSaleNormalPage::buildLeftBody()
{
    // The refusal label takes the table's place and `table_` stays unset, so `rebuildBody()` has
    // no table to refresh.
    if (!hasSaleRight())
        return refusalLabel(noSaleRightText, QStringLiteral("noSaleRightText"));
    auto* table = new BillEditSaleTable(business(), tableScrollController());
    table->setObjectName(QStringLiteral("saleTable"));
    // A toast the table's rules already have is kept; the page's own is only the fallback.
    if (!table->rules().toast)
        table->rules().toast = [this](const QString& text) { showToast(text); };
    table->setOnPromotionGiftEdit([this](const QString& promotionId) { selectPromotionGift(promotionId); });
    table_ = table;
    return table;
}

// ---- the bottom area

QWidget* BillEditSaleNormalPage::buildVipBottom()
{
    // From left to right: member box, divider, coupons, action buttons, checkout. Only the coupon
    // area is added with a stretch, so it takes up the spare width.
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("saleVipBottom"));
    bar->setFixedHeight(ScreenAdapter::hi(120));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(ScreenAdapter::wi(20), 0, ScreenAdapter::wi(20), 0);
    row->setSpacing(0);

    // The member box, 440 wide; the member panel fills it.
    auto* slot = new QWidget;
    slot->setObjectName(QStringLiteral("memberSlot"));
    slot->setFixedWidth(ScreenAdapter::wi(440));
    auto* slotLayout = new QHBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    buildMemberSlot(slotLayout, 80);
    row->addWidget(slot);
    // The divider after the member box.
    auto* divider = new QWidget;
    divider->setFixedWidth(ScreenAdapter::wi(21));
    auto* dividerLayout = new QHBoxLayout(divider);
    dividerLayout->setContentsMargins(ScreenAdapter::wi(10), ScreenAdapter::hi(40), ScreenAdapter::wi(10), ScreenAdapter::hi(40));
    auto* line = new QWidget;
    line->setFixedWidth(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: #DDDDDD;"));
    dividerLayout->addWidget(line);
    row->addWidget(divider);
    // "新获得卡券" and the coupons the bill uses take the room left.
    auto* benefits = new QWidget;
    benefits->setObjectName(QStringLiteral("couponSlot"));
    auto* benefitsRow = new QHBoxLayout(benefits);
    benefitsRow->setContentsMargins(0, 0, ScreenAdapter::wi(10), 0);
    auto* rights = new QPushButton(QStringLiteral("新获得卡券"));
    rights->setObjectName(QStringLiteral("giftRightsButton"));
    rights->setStyleSheet(QStringLiteral("QPushButton{color:white;background:#FF4141;border:none;border-radius:%1px;padding:4px 10px;}")
                              .arg(ScreenAdapter::hi(14)));
    connect(rights, &QPushButton::clicked, this, [this] { showGiftRights(); });
    // Hidden until `rebuildBody()` finds that `gifts().showGiftCoupon()` holds.
    rights->hide();
    giftRightsButton_ = rights;
    benefitsRow->addWidget(rights);
    // This is the row layout, not the widget: `rebuildBody()` appends the coupon strip to it, to
    // the right of this button.
    couponSlot_ = benefitsRow;
    row->addWidget(benefits, 1);

    // Names the widget, appends it to the row and hands it back as a `QWidget*`. The callers'
    // `static_cast` to `QAbstractButton*` is unchecked, so it is valid only for widgets that
    // really are buttons.
    auto add = [row](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        row->addWidget(w);
        return w;
    };
    add(singleButton(QStringLiteral("打印预结单"), [this] { printPreview(); }), "printPreviewButton");
    row->addWidget(gap(10));
    buttons.scanPay = static_cast<QAbstractButton*>(
        add(singleButton(QStringLiteral("扫码支付"), [this] { quickScanPay(); }), "scanPayButton"));
    // The gap is kept next to its button, because a hidden button with a visible gap would leave a
    // double space in the row.
    buttons.scanPayGap = gap(10);
    row->addWidget(buttons.scanPayGap);

    auto* coupon = singleButton(QStringLiteral("优惠券"), [this] { openCouponCards(); });
    buttons.coupon = static_cast<QAbstractButton*>(add(coupon, "couponButton"));
    // The badge is a child of the button outside any layout, so it has to be placed by hand. The
    // corner at 0, 0 is provisional: `rebuildBody()` moves it right by the difference in widths,
    // so a button 160 wide with a badge 30 wide puts it at x = 130, and a badge wider than the
    // button stays at 0.
    auto* badge = new QLabel(coupon);
    badge->setObjectName(QStringLiteral("couponBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: #FF2626; color: white; border-radius: %1px; padding: 0 %2px;")
                             .arg(ScreenAdapter::hi(12))
                             .arg(ScreenAdapter::wi(6)));
    badge->move(0, 0);
    buttons.couponBadge = badge;
    buttons.couponGap = gap(10);
    row->addWidget(buttons.couponGap);

    buttons.billDiscount = static_cast<QAbstractButton*>(
        add(singleButton(BillActions::billDiscountTitle, [this] { showBillDiscountDialog(); }), "billDiscountButton"));
    row->addWidget(gap(10));
    buttons.manualPreferential = static_cast<QAbstractButton*>(add(
        singleButton(BillActions::manualPreferentialTitle, [this] { showManualPreferentialDialog(); }),
        "manualPreferentialButton"));
    buttons.scoreGap = gap(10);
    row->addWidget(buttons.scoreGap);
    buttons.score = static_cast<QAbstractButton*>(
        add(singleButton(QStringLiteral("积分抵现"), [this] { openScore(); }), "scoreButton"));
    row->addWidget(gap(10));

    // The total and the checkout: "收银 ¥" and the amount payable.
    auto* face = new QWidget;
    auto* faceRow = new QHBoxLayout(face);
    faceRow->setContentsMargins(0, 0, 0, 0);
    faceRow->setSpacing(ScreenAdapter::wi(10));
    faceRow->addStretch(1);
    faceRow->addWidget(screenLabel(QStringLiteral("收银"), 30, QStringLiteral("white"), true));
    // A placeholder until `rebuildBody()` writes the amount payable.
    totalAmount_ = screenLabel(QStringLiteral("¥0"), 32, QStringLiteral("white"), true);
    totalAmount_->setObjectName(QStringLiteral("totalAmount"));
    faceRow->addWidget(totalAmount_);
    faceRow->addStretch(1);
    // Presses on the labels pass through the face to the button beneath, which carries
    // `onPressed`.
    face->setAttribute(Qt::WA_TransparentForMouseEvents);
    kit::ZeltoButtonOptions total;
    total.textWidget = face;
    total.width = ScreenAdapter::w(340);
    total.height = ScreenAdapter::h(80);
    total.backgroundColor = QColor("#3478FF");
    total.borderRadius = 10;
    total.onPressed = [this] { doSubmit(); };
    totalButton_ = static_cast<QAbstractButton*>(
        add(new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton, total), "totalButton"));
    return bar;
}

QWidget* BillEditSaleNormalPage::buildBottomBody()
{
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("saleBottom"));
    // Stored even without the right. In that case the early return below leaves the sum labels,
    // the total and the coupon slot unset.
    bottom_ = area;
    if (!hasSaleRight())
        return area;
    area->setAttribute(Qt::WA_StyledBackground);
    area->setStyleSheet(QStringLiteral("#saleBottom { background: white; }"));
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new kit::DottedLine(1, QColor("#979797"), {3, 3}));

    auto* summaryRow = new QWidget;
    summaryRow->setFixedHeight(ScreenAdapter::hi(40));
    auto* sums = new QHBoxLayout(summaryRow);
    sums->setContentsMargins(0, 0, 0, 0);
    sums->setSpacing(0);
    sums->addStretch(1);
    // The sums are two labels because the reduction is red and the rest grey; `summaryText()`
    // joins them again.
    summary_ = screenLabel(QString(), 24, QStringLiteral("#666666"));
    summary_->setObjectName(QStringLiteral("summaryText"));
    sums->addWidget(summary_);
    summaryPreferential_ = screenLabel(QString(), 24, QStringLiteral("#FF0000"));
    summaryPreferential_->setObjectName(QStringLiteral("summaryPreferential"));
    sums->addWidget(summaryPreferential_);
    kit::ZeltoButtonOptions link;
    link.text = QStringLiteral("优惠明细 >");
    link.fontSize = 24;
    link.height = ScreenAdapter::h(40);
    link.textColor = QColor("black");
    link.foregroundColor = QColor("black");
    link.onPressed = [this] { openPreferentialDetail(); };
    auto* detail = new kit::ZeltoButton(kit::ZeltoButtonType::textButton, link);
    detail->setObjectName(QStringLiteral("preferentialDetailLink"));
    sums->addWidget(gap(20));
    sums->addWidget(detail);
    sums->addWidget(gap(20));
    column->addWidget(summaryRow);
    column->addWidget(new kit::DottedLine(1, QColor("#979797"), {3, 3}));
    column->addWidget(buildVipBottom());
    return area;
}

// ---- following the bill

QString BillEditSaleNormalPage::summaryText() const
{
    // Empty without the sale right, as the labels are then never made.
    if (!summary_ || !summaryPreferential_)
        return QString();
    return summary_->text() + summaryPreferential_->text();
}

void BillEditSaleNormalPage::rebuildBody()
{
    SaleBusiness& sale = business();
    if (summary_) {
        // The sums are already text and are joined as they are: quantity "3", total "30.00" and
        // reduction "5.00" read "共计3件，原金额¥30.00，已优惠 ¥5.00".
        summary_->setText(QStringLiteral("共计") + sale.sumQty + QStringLiteral("件，原金额¥") + sale.sumTotal +
                          QStringLiteral("，已优惠 "));
        summaryPreferential_->setText(QStringLiteral("¥") + sale.sumPreferentialTotal);
    }
    if (table_)
        table_->refresh();
    if (totalAmount_)
        totalAmount_->setText(QStringLiteral("¥") + sale.sumPosTotal);
    // The coupon count sits on the coupon button's top right corner.
    if (buttons.coupon && buttons.couponBadge)
        buttons.couponBadge->move(qMax(0, buttons.coupon->width() - buttons.couponBadge->width()), 0);
    if (giftRightsButton_)
        giftRightsButton_->setVisible(gifts().showGiftCoupon());
    if (couponSlot_) {
        // The strip is made again only when the bill's coupons changed.
        QStringList shown;
        // Each coupon gives the key "id|limit", with nothing before the bar when it has no id.
        // Without a member the list stays empty even if cards are selected, which takes the strip
        // away. The lists are compared in order, so a mere reordering also makes a new strip.
        if (sale.vip.has_value())
            for (const auto& card : sale.selectedCards)
                shown << card.id.value_or(QString()) + QLatin1Char('|') + card.cardLimit();
        // The keys a strip was made from are stored on the strip itself, so they vanish with it
        // and cannot fall out of step.
        const QStringList before = couponView_ ? couponView_->property("cards").toStringList() : QStringList();
        if (!couponView_ || shown != before) {
            // Deleted later, not at once, because this rebuild may have been set off by a tap
            // inside the very strip being replaced.
            if (couponView_)
                couponView_->deleteLater();
            // Cleared at once, so that with no coupons left the pointer does not keep naming the
            // old strip.
            couponView_ = nullptr;
            if (!shown.isEmpty()) {
                // The strip reports a card by its position, which is passed on to `removeCard()`.
                // That position fits the bill only because a change in the selected cards makes a
                // new strip.
                auto* view = new goods::SaleCouponView(sale.selectedCards, [this](size_t index) {
                    detach(billActions().removeCard(index));
                });
                view->setProperty("cards", shown);
                couponSlot_->addWidget(view, 1);
                couponView_ = view;
            }
        }
    }
}

// ---- actions

QCoro::Task<void> BillEditSaleNormalPage::doAddGoods(QString code)
{
    // The mark is taken before the first wait, so it stands for the bill the code was scanned for.
    // Without a mark the code is dropped.
    const auto mark = startLookUp();
    if (!mark)
        co_return;
    // The page may be destroyed while the coroutine waits, so after each wait this is tested
    // before any member is touched.
    const core::Alive alive(this);
    // Codes scanned while this one waits on a choice (the goods or unit
    // picker over the screen) follow it.
    const kit::ScannerKeys::Hold held = scannerKeys_->hold();
    QString text = code;
    // Only a code read as a scale label brings a configuration and a goods code of its own. For
    // any other code `config` is empty and `skuBarCode` is an empty string, and the scan goes by
    // the trimmed text alone.
    const auto label = BarcodeScale::pTypeBarCodeScale(text);
    const auto config = label ? BarcodeScale::barcodeScaleConfig() : std::nullopt;
    const QString skuBarCode = label ? label->pTypePosition : QString();
    const QString trimmed = text.trimmed();
    // The scan gets a list of its own to take over, so the bill's `outDetail` is not moved from.
    GoodsLines onBill = business().goodsBillDto.outDetail;
    auto scanning = ScanTool::scan(model::BillType::SaleBill, this, scanUi(), std::move(onBill), trimmed, true,
                                   skuBarCode);
    auto lines = co_await std::move(scanning);
    if (!alive)
        co_return;
    // An answer for a bill since paid, held, cleared or replaced, or one
    // that came while the bill is under payment, goes onto no bill.
    if (!lines || lines->empty() || !business().acceptsAnswer(*mark)) {
        // Nothing is added, but the screen is drawn again from the bill as it now stands and the
        // search focus is asked for, ready for the next code.
        rebuild();
        requestSearchFocus();
        co_return;
    }
    auto adding = business().setGoodsDetail(std::move(*lines), config, label);
    // Nothing of the page is used after this wait, so `alive` needs no further test.
    co_await std::move(adding);
}

QCoro::Task<void> BillEditSaleNormalPage::selectGoods()
{
    // Until `setOpeners()` has supplied this opener, the button and the hotkey do nothing.
    if (!openers_.selectGoods)
        co_return;
    // Taken before the chooser opens and checked only at the end, so one mark covers both waits:
    // the choosing and the making of the lines.
    const auto mark = startLookUp();
    if (!mark)
        co_return;
    const core::Alive alive(this);
    auto choosing = openers_.selectGoods(this);
    auto chosen = co_await std::move(choosing);
    if (!alive || !chosen)
        co_return;
    auto lines = co_await chosenLines(std::move(*chosen));
    // `alive` is tested again because `chosenLines()` may wait too. It has to stay first in the
    // condition, as `business()` may be reached only while the page exists.
    if (!alive || !lines || !business().acceptsAnswer(*mark))
        co_return;
    business().addGoodsDetails(std::move(*lines));
}

} // namespace sale
