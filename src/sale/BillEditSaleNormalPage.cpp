#include "sale/BillEditSaleNormalPage.h"

#include "backend/OfflineMode.h"
#include "backend/OfflineModeChanges.h"
#include "checkout/AmountDialog.h"
#include "checkout/RemarkDialog.h"
#include "core/Alive.h"
#include "core/Decimal.h"
#include "devices/receipt/BillPrintJob.h"
#include "goods/CouponGiftSelect.h"
#include "goods/PromotionGiftDialogs.h"
#include "goods/SaleCouponView.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/icons/IconFont.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/DottedLine.h"
#include "kit/widgets/ZeltoButton.h"
#include "member/VipPanel.h"
#include "member/VipUtil.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/points/ScoreDiscountUtil.h"
#include "pricing/promotion/PromotionRun.h"
#include "pricing/promotion/PromotionUtil.h"
#include "sale/BarcodeScale.h"
#include "sale/BillActions.h"
#include "sale/SaleBenefitDialogs.h"
#include "sale/SalePageParts.h"
#include "sale/BillEditSaleTable.h"
#include "sale/BillGifts.h"
#include "sale/BillSubmit.h"
#include "sale/BillTool.h"
#include "sale/HeldBill.h"
#include "sale/PromotionTips.h"
#include "sale/SaleHotkeys.h"
#include "sale/SaleScanUi.h"
#include "sale/ScanPay.h"
#include "settings/SpTool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace sale {

using kit::ScreenAdapter;
using settings::PermissionDto;

namespace {

QLabel* normalLabel(const QString& text, double fontSize, const QString& color, bool bold = false)
{
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setPixelSize(qMax(1, qRound(ScreenAdapter::sp(fontSize))));
    f.setBold(bold);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return label;
}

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
    kit::ZeltoButtonOptions o;
    auto* face = new QWidget;
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ScreenAdapter::wi(8));
    if (!icon.isEmpty())
        row->addWidget(new kit::IconFont(icon, ScreenAdapter::sp(22), fg.name()));
    QLabel* label = normalLabel(text, 26, fg.name());
    row->addWidget(label);
    if (caption)
        *caption = label;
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

// Runs a coroutine of the page without waiting for it.
void detach(QCoro::Task<void>&& task) { std::move(task).then([] {}); }
void detachBool(QCoro::Task<bool>&& task) { std::move(task).then([](bool) {}); }

} // namespace

// ---- construction

BillEditSaleNormalPage::BillEditSaleNormalPage(QWidget* parent)
    : SaleBusinessPage(SaleScreen::normal, parent)
    , submitUi_(std::make_unique<ScreenSubmitUi>(*this))
    , forward_(std::make_unique<ForwardingOpeners>())
    , scanUi_(std::make_unique<SaleScanUi>(this))
{
    setObjectName(QStringLiteral("BillEditSaleNormalPage"));
    couponGifts_ = std::make_unique<goods::CouponGiftDialogChooser>(
        this, [](QObject* context, std::vector<model::GoodsDetailDto>& lines) { return BillTool::getPtypePrice(context, lines); });
    giftRightsView_ = std::make_unique<ScreenGiftRights>(*this);
    actions_ = std::make_unique<BillActions>(business(), couponGifts_.get(), this);
    submit_ = new BillSubmit(business(), *submitUi_, forward_.get(), this);
    scanPay_ = new ScanPay(*submit_, ScanPayServices::fromTill(), this);
    scanPay_->setScanPaySuccess();
    HeldBillHooks heldHooks = HeldBillHooks::backend(*submit_);
    heldHooks.toast = [this](const QString& text) { kit::ZeltoToast::showInfo(this, text); };
    heldHooks.opener = forward_.get();
    held_ = std::make_unique<HeldBill>(business(), std::move(heldHooks));
    setGiftChoice(nullptr);

    SaleHotkeyTargets keys;
    keys.isCurrent = [this] { return isCurrentScreen(); };
    keys.hasLines = [this] { return hasLines(); };
    keys.hasMember = [this] { return business().vip.has_value(); };
    keys.selectGoods = [this] { detach(selectGoods()); };
    keys.saveDraft = [this] { doSaveDraft(); };
    keys.getDraft = [this] { doGetDraft(); };
    keys.openCashBox = [this] {
        if (openers_.openCashBox)
            openers_.openCashBox(this);
    };
    keys.shiftChange = [this] {
        if (openers_.shiftChange)
            openers_.shiftChange(this);
    };
    keys.selectVip = [this] {
        if (openers_.selectVip)
            openers_.selectVip(*this);
        else if (auto* panel = qobject_cast<member::VipPanel*>(memberPanel_.data()))
            panel->selectVipHotkey();
    };
    keys.stockQuery = [this] {
        if (openers_.stockQuery)
            openers_.stockQuery(this);
    };
    keys.orderPreferential = [this] { showManualPreferentialDialog(); };
    keys.orderMemo = [this] { showRemarkDialog(); };
    keys.channel = [this] {
        if (openers_.channelOrders)
            openers_.channelOrders(this);
    };
    keys.scanPay = [this] { quickScanPay(); };
    hotkeys_ = new SaleHotkeys(std::move(keys), true, this);

    scanField_ = new QLineEdit(this);
    scanField_->setObjectName(QStringLiteral("saleScanField"));
    scanField_->setPlaceholderText(scanHint);
    scanField_->setFrame(false);
    {
        QFont f = scanField_->font();
        f.setPixelSize(qMax(1, qRound(ScreenAdapter::sp(28))));
        scanField_->setFont(f);
    }
    // The scanner's Enter: the code goes to the bill and the field is
    // emptied at once, ready for the next code.
    connect(scanField_, &QLineEdit::returnPressed, this, [this] {
        const QString code = scanField_->text();
        scanField_->clear();
        detach(doAddGoods(code));
    });
    scanFocusNode = scanField_;

    hasSaleRight_ = PermissionDto::granted(settings::SpTool::getPermission().recordsheetSaleBillcreate);
    ensureBuilt();
    // The member box: the panel reports the cashier's choice, the bill applies it.
    auto* vipPanel = new member::VipPanel(member::VipPanelHost::Sale);
    connect(vipPanel, &member::VipPanel::memberChosen, this,
            [this](const member::VipRecord& vip) { detach(business().changeVip(vip)); });
    connect(vipPanel, &member::VipPanel::clearRequested, this, [this] { business().cleanVip(); });
    connect(vipPanel, &member::VipPanel::refreshRequested, this, [this] { detach(business().refreshVipInfo()); });
    setMemberPanel(vipPanel);
    // A tap on a button of the bars leaves the focus in the scan field, where
    // the scanner types.
    for (QWidget* bar : {topBar_.data(), bottom_.data()})
        if (bar)
            for (auto* button : bar->findChildren<QAbstractButton*>())
                button->setFocusPolicy(Qt::NoFocus);
    // The buttons that work only online follow the offline switch.
    connect(&backend::OfflineModeChanges::instance(), &backend::OfflineModeChanges::changed, this, [this] { rebuild(); });
    rebuild();
}

BillEditSaleNormalPage::~BillEditSaleNormalPage()
{
    // The keys go first: no callback may reach a screen that is ending.
    delete hotkeys_;
    hotkeys_ = nullptr;
    // The submission holds the page's dialogs and openers, which go with the
    // page's members, before its children.
    delete scanPay_;
    scanPay_ = nullptr;
    delete submit_;
    submit_ = nullptr;
}

std::optional<QCoro::Task<void>> BillEditSaleNormalPage::onInitState()
{
    subscribeSaleEvents();
    business().loadData();
    return std::nullopt;
}

void BillEditSaleNormalPage::showEvent(QShowEvent* event)
{
    const bool first = !started();
    SaleBusinessPage::showEvent(event);
    if (first && hotkeys_)
        hotkeys_->start();
    if (first) {
        // A dialog or page over the screen closed: the scanner types into
        // the scan field again.
        if (kit::Navigator* nav = kit::Navigator::of(this))
            connect(nav, &kit::Navigator::routesChanged, this, [this] {
                QTimer::singleShot(0, this, [this] {
                    if (isCurrentScreen())
                        requestSearchFocus();
                });
            });
    }
    requestSearchFocus();
}

QLineEdit* BillEditSaleNormalPage::scanField() const { return scanField_; }

bool BillEditSaleNormalPage::hasLines() { return !business().goodsBillDto.outDetail.empty(); }

void BillEditSaleNormalPage::setCheckoutOpener(CheckoutOpener* opener) { forward_->checkout = opener; }

void BillEditSaleNormalPage::setCheckoutOpener(std::unique_ptr<CheckoutOpener> opener)
{
    forward_->checkout = opener.get();
    ownedCheckout_ = std::move(opener);
}

SubmitUi& BillEditSaleNormalPage::submitUi() { return *submitUi_; }
void BillEditSaleNormalPage::setHeldBillOpener(HeldBillOpener* opener) { forward_->held = opener; }

void BillEditSaleNormalPage::setOpeners(NormalSaleOpeners openers)
{
    openers_ = std::move(openers);
    scanUi_->chooseGoodsOpener = openers_.chooseGoods;
}

void BillEditSaleNormalPage::setGiftChoice(std::unique_ptr<pricing::PromotionGiftChoice> choice)
{
    if (!choice)
        choice = std::make_unique<goods::PromotionGiftDialogChoice>(this);
    // The gift rules hold the choice by reference: they go before it.
    gifts_.reset();
    giftChoice_ = std::move(choice);
    gifts_ = std::make_unique<BillGifts>(business(), *giftChoice_,
                                         [this](const QString& text) { kit::ZeltoToast::show(this, text); }, this);
}

bool BillEditSaleNormalPage::isCurrentScreen() const
{
    if (!isVisible())
        return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    if (const kit::Navigator* nav = kit::Navigator::of(this)) {
        const QWidget* top = nav->top();
        if (top && top != this && !top->isAncestorOf(this))
            return false;
    }
    return true;
}

void BillEditSaleNormalPage::showToast(const QString& text) { kit::ZeltoToast::show(this, text); }

// ---- the top bar

QWidget* BillEditSaleNormalPage::buildSearch()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("saleScanBox"));
    box->setFixedSize(ScreenAdapter::wi(460), ScreenAdapter::hi(70));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#saleScanBox { background: white; border: 1px solid #E0E0E0; border-radius: %1px; }")
                           .arg(ScreenAdapter::hi(8)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(ScreenAdapter::wi(14), 0, ScreenAdapter::wi(10), 0);
    row->setSpacing(ScreenAdapter::wi(10));
    // The scan mark (the camera scan of handheld tills does nothing here).
    row->addWidget(new kit::IconFont(QStringLiteral("saomiao"), ScreenAdapter::sp(30), QStringLiteral("#67686A")));
    scanField_->setParent(box);
    scanField_->setStyleSheet(QStringLiteral("background: transparent; color: #333333;"));
    row->addWidget(scanField_, 1);
    return box;
}

QWidget* BillEditSaleNormalPage::buildTopBody()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("saleTopBar"));
    topBar_ = bar;
    if (!hasSaleRight_) {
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

    QLabel* giftCaption = nullptr;
    kit::ZeltoButton* gift = topButton(QStringLiteral("选择赠品"), QString(), [this] {
        if (pricing::PromotionUtil::canSelectGift(business().goodsBillDto))
            detachBool(gifts_->selectPromotionGift());
    }, QColor("#FF2626"), QColor("#FFEDE3"), &giftCaption);
    giftCaption_ = giftCaption;
    gift->setObjectName(QStringLiteral("selectGiftButton"));
    giftButton_ = gift;
    row->addWidget(gift);
    row->addWidget(gap(12));
    auto* back = topButton(QStringLiteral("退货"), QStringLiteral("guadan"), [this] { doSaleBack(); });
    back->setObjectName(QStringLiteral("saleBackButton"));
    row->addWidget(back);
    row->addWidget(gap(12));
    QLabel* draftCaption = nullptr;
    auto* draft = topButton(HeldBill::retrieveText, QStringLiteral("guadan"), [this] { doDraft(); }, QColor("#3478FF"),
                            QColor("#E8F1FF"), &draftCaption);
    draftCaption_ = draftCaption;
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
    if (!hasSaleRight_) {
        auto* refusal = normalLabel(noSaleRightText, 28, QStringLiteral("#333333"));
        refusal->setObjectName(QStringLiteral("noSaleRightText"));
        refusal->setAlignment(Qt::AlignCenter);
        return refusal;
    }
    auto* table = new BillEditSaleTable(business(), tableScrollController());
    table->setObjectName(QStringLiteral("saleTable"));
    if (!table->rules().toast)
        table->rules().toast = [this](const QString& text) { showToast(text); };
    table->setOnPromotionGiftEdit([this](const QString& promotionId) {
        detachBool(gifts_->selectPromotionGift(promotionId));
    });
    table_ = table;
    return table;
}

// ---- the bottom area

QWidget* BillEditSaleNormalPage::buildMemberPlaceholder()
{
    kit::ZeltoButtonOptions o;
    o.text = memberPlaceholderText;
    o.fontSize = 26;
    o.height = ScreenAdapter::h(80);
    o.textColor = QColor("#666666");
    o.foregroundColor = QColor("#666666");
    o.backgroundColor = QColor("#F5F5F5");
    o.onPressed = [this] {
        if (openers_.selectVip)
            openers_.selectVip(*this);
    };
    auto* button = new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton, o);
    button->setObjectName(QStringLiteral("memberPlaceholder"));
    return button;
}

void BillEditSaleNormalPage::setMemberPanel(QWidget* panel)
{
    if (memberPanel_ && memberPanel_ != panel)
        memberPanel_->deleteLater();
    memberPanel_ = panel;
    if (!memberSlot_)
        return;
    if (panel) {
        if (memberPlaceholder_)
            memberPlaceholder_->hide();
        memberSlot_->addWidget(panel);
        panel->show();
    } else if (memberPlaceholder_) {
        memberPlaceholder_->show();
    }
}

QWidget* BillEditSaleNormalPage::memberPanel() const { return memberPanel_; }

QWidget* BillEditSaleNormalPage::buildVipBottom()
{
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
    memberSlot_ = slotLayout;
    memberPlaceholder_ = buildMemberPlaceholder();
    slotLayout->addWidget(memberPlaceholder_);
    if (memberPanel_)
        setMemberPanel(memberPanel_);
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
    rights->hide();
    giftRightsButton_ = rights;
    benefitsRow->addWidget(rights);
    couponSlot_ = benefitsRow;
    row->addWidget(benefits, 1);

    auto add = [row](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        row->addWidget(w);
        return w;
    };
    add(singleButton(QStringLiteral("打印预结单"), [this] { printPreview(); }), "printPreviewButton");
    row->addWidget(gap(10));
    scanPayButton_ = static_cast<QAbstractButton*>(
        add(singleButton(QStringLiteral("扫码支付"), [this] { quickScanPay(); }), "scanPayButton"));
    scanPayGap_ = gap(10);
    row->addWidget(scanPayGap_);

    auto* coupon = singleButton(QStringLiteral("优惠券"), [this] {
        if (openers_.showCouponCards)
            openers_.showCouponCards(*this);
        else
            detach(showCouponCardDialog());
    });
    couponButton_ = static_cast<QAbstractButton*>(add(coupon, "couponButton"));
    auto* badge = new QLabel(coupon);
    badge->setObjectName(QStringLiteral("couponBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: #FF2626; color: white; border-radius: %1px; padding: 0 %2px;")
                             .arg(ScreenAdapter::hi(12))
                             .arg(ScreenAdapter::wi(6)));
    badge->move(0, 0);
    couponBadge_ = badge;
    couponGap_ = gap(10);
    row->addWidget(couponGap_);

    billDiscountButton_ = static_cast<QAbstractButton*>(
        add(singleButton(BillActions::billDiscountTitle, [this] { showBillDiscountDialog(); }), "billDiscountButton"));
    row->addWidget(gap(10));
    manualPreferentialButton_ = static_cast<QAbstractButton*>(add(
        singleButton(BillActions::manualPreferentialTitle, [this] { showManualPreferentialDialog(); }),
        "manualPreferentialButton"));
    scoreGap_ = gap(10);
    row->addWidget(scoreGap_);
    scoreButton_ = static_cast<QAbstractButton*>(add(singleButton(QStringLiteral("积分抵现"), [this] {
        if (openers_.showScore)
            openers_.showScore(*this);
        else
            showScoreDialog();
    }), "scoreButton"));
    row->addWidget(gap(10));

    // The total and the checkout: "收银 ¥" and the amount payable.
    auto* face = new QWidget;
    auto* faceRow = new QHBoxLayout(face);
    faceRow->setContentsMargins(0, 0, 0, 0);
    faceRow->setSpacing(ScreenAdapter::wi(10));
    faceRow->addStretch(1);
    faceRow->addWidget(normalLabel(QStringLiteral("收银"), 30, QStringLiteral("white"), true));
    totalAmount_ = normalLabel(QStringLiteral("¥0"), 32, QStringLiteral("white"), true);
    totalAmount_->setObjectName(QStringLiteral("totalAmount"));
    faceRow->addWidget(totalAmount_);
    faceRow->addStretch(1);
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
    bottom_ = area;
    if (!hasSaleRight_)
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
    summary_ = normalLabel(QString(), 24, QStringLiteral("#666666"));
    summary_->setObjectName(QStringLiteral("summaryText"));
    sums->addWidget(summary_);
    summaryPreferential_ = normalLabel(QString(), 24, QStringLiteral("#FF0000"));
    summaryPreferential_->setObjectName(QStringLiteral("summaryPreferential"));
    sums->addWidget(summaryPreferential_);
    kit::ZeltoButtonOptions link;
    link.text = QStringLiteral("优惠明细 >");
    link.fontSize = 24;
    link.height = ScreenAdapter::h(40);
    link.textColor = QColor("black");
    link.foregroundColor = QColor("black");
    link.onPressed = [this] {
        if (openers_.showPreferentialDetail)
            openers_.showPreferentialDetail(*this);
        else
            detach(showPreferentialDetail(this));
    };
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
    if (!summary_ || !summaryPreferential_)
        return QString();
    return summary_->text() + summaryPreferential_->text();
}

QString BillEditSaleNormalPage::draftText() const { return draftCaption_ ? draftCaption_->text() : QString(); }

void BillEditSaleNormalPage::rebuild()
{
    SaleBusiness& sale = business();
    if (auto* panel = qobject_cast<member::VipPanel*>(memberPanel_.data()))
        panel->setMember(sale.vip);
    if (summary_) {
        summary_->setText(QStringLiteral("共计") + sale.sumQty + QStringLiteral("件，原金额¥") + sale.sumTotal +
                          QStringLiteral("，已优惠 "));
        summaryPreferential_->setText(QStringLiteral("¥") + sale.sumPreferentialTotal);
    }
    if (table_)
        table_->refresh();
    if (totalAmount_)
        totalAmount_->setText(QStringLiteral("¥") + sale.sumPosTotal);
    if (draftCaption_)
        draftCaption_->setText(held_->draftString());
    if (giftButton_) {
        // Grey, and no tap, while the bill's promotions allow no more gifts.
        const bool canSelect = pricing::PromotionUtil::canSelectGift(sale.goodsBillDto);
        giftButton_->setEnabled(canSelect);
        giftCaption_->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                        .arg(canSelect ? QStringLiteral("#FF2626") : QStringLiteral("#bbbbbb")));
    }
    const PermissionDto rights = settings::SpTool::getPermission();
    const bool offline = backend::OfflineMode::isOffline();
    if (scanPayButton_) {
        scanPayButton_->setVisible(!offline);
        scanPayGap_->setVisible(!offline);
        scanPayButton_->setEnabled(scanPay_ && !scanPay_->running());
    }
    const bool member = sale.vip.has_value();
    const bool valid = member && member::isValidVip(sale.vip);
    if (couponButton_) {
        couponButton_->setVisible(member);
        couponGap_->setVisible(member);
        couponButton_->setEnabled(valid);
        const QString count = member ? actions_->couponCardCount() : QString();
        couponBadge_->setText(count);
        couponBadge_->setVisible(!count.isEmpty());
        couponBadge_->adjustSize();
        couponBadge_->move(qMax(0, couponButton_->width() - couponBadge_->width()), 0);
    }
    if (giftRightsButton_)
        giftRightsButton_->setVisible(gifts_ && gifts_->showGiftCoupon());
    if (couponSlot_) {
        // The strip is made again only when the bill's coupons changed.
        QStringList shown;
        if (member)
            for (const auto& card : sale.selectedCards)
                shown << card.id.value_or(QString()) + QLatin1Char('|') + card.cardLimit();
        const QStringList before = couponView_ ? couponView_->property("cards").toStringList() : QStringList();
        if (!couponView_ || shown != before) {
            if (couponView_)
                couponView_->deleteLater();
            couponView_ = nullptr;
            if (!shown.isEmpty()) {
                auto* view = new goods::SaleCouponView(sale.selectedCards, [this](size_t index) {
                    detach(actions_->removeCard(index));
                });
                view->setProperty("cards", shown);
                couponSlot_->addWidget(view, 1);
                couponView_ = view;
            }
        }
    }
    if (scoreButton_) {
        const bool allowed = sale.scoreConfiguration &&
                             pricing::ScoreDiscountUtil::allowScoreDiscount(sale.goodsBillDto, &*sale.scoreConfiguration);
        scoreButton_->setVisible(member);
        scoreGap_->setVisible(member);
        scoreButton_->setEnabled(valid && allowed);
    }
    if (billDiscountButton_)
        billDiscountButton_->setVisible(BillActions::billDiscountPermission());
    if (manualPreferentialButton_)
        manualPreferentialButton_->setVisible(PermissionDto::granted(rights.shopsalesalesettingeditOrderPreferential));
}

// ---- the member's benefits

QCoro::Task<void> BillEditSaleNormalPage::showCouponCardDialog()
{
    return chooseCouponCards(this, *actions_, [this] { rebuild(); });
}

void BillEditSaleNormalPage::showScoreDialog() { chooseScore(this, *actions_, [this] { rebuild(); }); }

void BillEditSaleNormalPage::showGiftRights()
{
    if (gifts_ && giftRightsView_)
        detach(gifts_->checkGiftCoupon(*giftRightsView_));
}

QCoro::Task<bool> BillEditSaleNormalPage::confirm(QString message)
{
    auto accepted = std::make_shared<bool>(false);
    kit::PosAlertOptions o;
    o.onSubmitCallBack = [accepted] { *accepted = true; };
    o.onCancelCallBack = [this] { requestSearchFocus(); };
    co_await kit::ZeltoPosAlertDialog::showAlertDialog(this, message, o);
    co_return *accepted;
}

// ---- actions

QCoro::Task<void> BillEditSaleNormalPage::doAddGoods(QString code)
{
    const core::Alive alive(this);
    QString text = code;
    const auto label = BarcodeScale::pTypeBarCodeScale(text);
    const auto config = label ? BarcodeScale::barcodeScaleConfig() : std::nullopt;
    const QString skuBarCode = label ? label->pTypePosition : QString();
    const QString trimmed = text.trimmed();
    GoodsLines onBill = business().goodsBillDto.outDetail;
    auto scanning = ScanTool::scan(model::BillType::SaleBill, this, *scanUi_, std::move(onBill), trimmed, true,
                                   skuBarCode);
    auto lines = co_await std::move(scanning);
    if (!alive)
        co_return;
    if (!lines || lines->empty()) {
        rebuild();
        requestSearchFocus();
        co_return;
    }
    auto adding = business().setGoodsDetail(std::move(*lines), config, label);
    co_await std::move(adding);
}

QCoro::Task<void> BillEditSaleNormalPage::selectGoods()
{
    if (!openers_.selectGoods)
        co_return;
    const core::Alive alive(this);
    auto choosing = openers_.selectGoods(this);
    auto chosen = co_await std::move(choosing);
    if (!alive || !chosen)
        co_return;
    ScanTool::Found found = std::move(*chosen);
    auto handling = ScanTool::handleScanResult(this, *scanUi_, std::move(found), business().goodsBillDto.outDetail,
                                               model::BillType::SaleBill);
    auto lines = co_await std::move(handling);
    if (!alive || !lines || lines->empty())
        co_return;
    for (auto& line : *lines)
        line.vchtype = model::wireText(model::BillType::SaleBill);
    business().addGoodsDetails(std::move(*lines));
}

void BillEditSaleNormalPage::doDraft()
{
    if (hasLines())
        doSaveDraft();
    else
        doGetDraft();
}

void BillEditSaleNormalPage::doSaveDraft() { detachBool(held_->doSaveDraft()); }
void BillEditSaleNormalPage::doGetDraft() { detach(held_->doGetDraft()); }

void BillEditSaleNormalPage::doClear()
{
    detach(submit_->clearBill());
    requestSearchFocus();
}

void BillEditSaleNormalPage::doBeforeBill() { detach(submit_->doBeforeBill()); }
void BillEditSaleNormalPage::doSubmit() { detach(submit_->doSubmit()); }

void BillEditSaleNormalPage::doSaleBack()
{
    if (const auto refusal = saleBackRefusal()) {
        showToast(*refusal);
        return;
    }
    if (openers_.saleBack)
        openers_.saleBack(*this);
}

void BillEditSaleNormalPage::quickScanPay()
{
    // Offline the flow itself says why it is not offered.
    if (!scanPay_ || scanPay_->running())
        return;
    detach(scanPay_->quickScanPayBill());
}

void BillEditSaleNormalPage::showManualPreferentialDialog() { openManualPreferential(this, *actions_); }

void BillEditSaleNormalPage::showBillDiscountDialog() { openBillDiscount(this, *actions_); }

void BillEditSaleNormalPage::showRemarkDialog()
{
    const QString tips = business().goodsBillDto.tips;
    checkout::AddTipsPage::show(this, tips, [this](const QString& text) { business().goodsBillDto.tips = text; });
}

void BillEditSaleNormalPage::printPreview() { detach(printBillPreview(this)); }

} // namespace sale
