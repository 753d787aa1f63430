#include "sale/BillEditSaleFreshPage.h"

#include "backend/OfflineMode.h"
#include "backend/OfflineModeChanges.h"
#include "checkout/AmountDialog.h"
#include "checkout/RemarkDialog.h"
#include "core/Alive.h"
#include "devices/receipt/BillPrintJob.h"
#include "devices/scale/ScaleTool.h"
#include "goods/BillGoodsAndKeyboardWidget.h"
#include "goods/CouponGiftSelect.h"
#include "goods/PromotionGiftDialogs.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"
#include "kit/widgets/ZeltoButton.h"
#include "member/VipPanel.h"
#include "member/VipUtil.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/lines/LineKinds.h"
#include "pricing/points/ScoreDiscountUtil.h"
#include "pricing/promotion/PromotionRun.h"
#include "pricing/promotion/PromotionUtil.h"
#include "sale/BillActions.h"
#include "sale/SaleBenefitDialogs.h"
#include "sale/SalePageParts.h"
#include "sale/BillEditSaleFreshTable.h"
#include "sale/BillGifts.h"
#include "sale/BillSubmit.h"
#include "sale/BillTool.h"
#include "sale/HeldBill.h"
#include "sale/SaleEventBus.h"
#include "sale/SaleHotkeys.h"
#include "sale/SaleScanUi.h"
#include "sale/ScanPay.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sale {

using kit::ScreenAdapter;
using settings::PermissionDto;

namespace {

QLabel* freshPageLabel(const QString& text, double fontSize, const QString& color, bool bold = false)
{
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setPixelSize(qMax(1, qRound(ScreenAdapter::sp(fontSize))));
    f.setBold(bold);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return label;
}

QString lightStyle(const QString& color)
{
    return QStringLiteral("background: %1; border-radius: %2px;").arg(color).arg(ScreenAdapter::wi(8));
}

// The plain number text of a weight: 0.0, 1.235.
QString weightText(double kilograms)
{
    QString text = QString::number(kilograms, 'f', 3);
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QLatin1String(".0")))
        text.chop(1);
    return text;
}

void detachFresh(QCoro::Task<void>&& task) { std::move(task).then([] {}); }
void detachFreshBool(QCoro::Task<bool>&& task) { std::move(task).then([](bool) {}); }

} // namespace

// ---- construction

BillEditSaleFreshPage::BillEditSaleFreshPage(QWidget* parent)
    : SaleBusinessPage(SaleScreen::fresh, parent)
    , weighing_(&devices::ScaleTool::calculateUnityQty)
    , scale_(new devices::ScaleController(this))
    , submitUi_(std::make_unique<ScreenSubmitUi>(*this))
    , forward_(std::make_unique<ForwardingOpeners>())
    , scanUi_(std::make_unique<SaleScanUi>(this))
{
    setObjectName(QStringLiteral("BillEditSaleFreshPage"));
    // A gift coupon's goods are chosen on the gift coupon page over this
    // screen, as on the normal sale screen.
    couponGifts_ = std::make_unique<goods::CouponGiftDialogChooser>(
        this, [](QObject* context, std::vector<model::GoodsDetailDto>& lines) { return BillTool::getPtypePrice(context, lines); });
    actions_ = std::make_unique<BillActions>(business(), couponGifts_.get(), this);
    giftRightsView_ = std::make_unique<ScreenGiftRights>(*this);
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
    keys.saveDraft = [this] { detachFreshBool(held_->doSaveDraft()); };
    keys.getDraft = [this] { detachFresh(held_->doGetDraft()); };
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
    keys.orderMemo = [this] {
        const QString tips = business().goodsBillDto.tips;
        checkout::AddTipsPage::show(this, tips, [this](const QString& text) { business().goodsBillDto.tips = text; });
    };
    keys.channel = [this] {
        if (openers_.channelOrders)
            openers_.channelOrders(this);
    };
    keys.scanPay = [this] { quickScanPay(); };
    // No goods choice key here: the goods panel is the choice.
    hotkeys_ = new SaleHotkeys(std::move(keys), false, this);

    const settings::SettingDto setting = settings::SpTool::getSetting();
    openFreshWight_ = setting.openFreshWight;
    searchByPtype_ = setting.searchByPtype;
    hasSaleRight_ = PermissionDto::granted(settings::SpTool::getPermission().recordsheetSaleBillcreate);
    connect(scale_, &devices::ScaleController::updated, this, [this](const QString&) { showScale(); });
    ensureBuilt();
    // The member box, as on the normal screen: the panel reports the
    // cashier's choice, the bill applies it.
    auto* vipPanel = new member::VipPanel(member::VipPanelHost::Sale);
    connect(vipPanel, &member::VipPanel::memberChosen, this,
            [this](const member::VipRecord& vip) { detachFresh(business().changeVip(vip)); });
    connect(vipPanel, &member::VipPanel::clearRequested, this, [this] { business().cleanVip(); });
    connect(vipPanel, &member::VipPanel::refreshRequested, this, [this] { detachFresh(business().refreshVipInfo()); });
    connect(vipPanel, &member::VipPanel::giftCouponClicked, this, [this] {
        if (gifts_ && giftRightsView_)
            detachFresh(gifts_->checkGiftCoupon(*giftRightsView_));
    });
    setMemberPanel(vipPanel);
    // The buttons that work only online follow the offline switch.
    connect(&backend::OfflineModeChanges::instance(), &backend::OfflineModeChanges::changed, this, [this] { rebuild(); });
    rebuild();
}

SubmitUi& BillEditSaleFreshPage::submitUi() { return *submitUi_; }

BillEditSaleFreshPage::~BillEditSaleFreshPage()
{
    delete hotkeys_;
    hotkeys_ = nullptr;
    devices::ScaleTool::removeScale();
}

std::optional<QCoro::Task<void>> BillEditSaleFreshPage::onInitState()
{
    subscribeSaleEvents();
    devices::ScaleTool::addScale(this, scale_);
    devices::ScaleTool::onConnection(scale_);
    devices::ScaleTool::onWeight(scale_);
    devices::ScaleTool::onState(scale_);
    // After a goods sync the panel shows the synchronised goods.
    SaleEventBus::listen(SaleEvents::refreshSearchedGoods, this, [this] {
        if (goodsPanel_)
            goodsPanel_->goodsSynced();
    });
    business().loadData();
    return std::nullopt;
}

void BillEditSaleFreshPage::showEvent(QShowEvent* event)
{
    const bool first = !started();
    SaleBusinessPage::showEvent(event);
    if (first && hotkeys_)
        hotkeys_->start();
    requestSearchFocus();
}

void BillEditSaleFreshPage::setWeighing(Weighing weighing) { weighing_ = std::move(weighing); }
void BillEditSaleFreshPage::setOpeners(FreshSaleOpeners openers) { openers_ = std::move(openers); }
void BillEditSaleFreshPage::setCheckoutOpener(CheckoutOpener* opener) { forward_->checkout = opener; }

void BillEditSaleFreshPage::setCheckoutOpener(std::unique_ptr<CheckoutOpener> opener)
{
    forward_->checkout = opener.get();
    ownedCheckout_ = std::move(opener);
}
void BillEditSaleFreshPage::setHeldBillOpener(HeldBillOpener* opener) { forward_->held = opener; }

void BillEditSaleFreshPage::setGiftChoice(std::unique_ptr<pricing::PromotionGiftChoice> choice)
{
    if (!choice)
        choice = std::make_unique<goods::PromotionGiftDialogChoice>(this);
    gifts_.reset();
    giftChoice_ = std::move(choice);
    gifts_ = std::make_unique<BillGifts>(business(), *giftChoice_,
                                         [this](const QString& text) { kit::ZeltoToast::show(this, text); }, this);
}

bool BillEditSaleFreshPage::hasLines() { return !business().goodsBillDto.outDetail.empty(); }

bool BillEditSaleFreshPage::isCurrentScreen() const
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

void BillEditSaleFreshPage::showToast(const QString& text) { kit::ZeltoToast::show(this, text); }

// ---- the left area

QWidget* BillEditSaleFreshPage::buildScalePanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("scalePanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#scalePanel { background: white; }"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(ScreenAdapter::wi(20), 0, ScreenAdapter::wi(20), 0);
    weight_ = freshPageLabel(QString(), 56, QStringLiteral("#333333"), true);
    weight_->setObjectName(QStringLiteral("scaleWeight"));
    row->addWidget(weight_);
    row->addStretch(1);
    auto light = [&](QPointer<QLabel>& dot, QPointer<QLabel>& text, const char* name) {
        dot = new QLabel;
        dot->setFixedSize(ScreenAdapter::wi(16), ScreenAdapter::wi(16));
        text = freshPageLabel(QString(), 22, QStringLiteral("#333333"));
        text->setObjectName(QString::fromLatin1(name));
        row->addWidget(dot);
        row->addWidget(text);
        row->addSpacing(ScreenAdapter::wi(20));
    };
    light(scaleLight_, scaleState_, "scaleState");
    light(weightLight_, weightState_, "weightState");
    scalePanel_ = panel;
    showScale();
    return panel;
}

void BillEditSaleFreshPage::showScale()
{
    if (!weight_)
        return;
    weight_->setText(weightText(scale_->weight()) + QStringLiteral("kg"));
    const QString connection = scale_->connectionText();
    scaleState_->setText(connection);
    scaleLight_->setStyleSheet(lightStyle(connection == QLatin1String("正常") ? QStringLiteral("#22C55E")
                                                                               : QStringLiteral("#FF2626")));
    weightState_->setText(scale_->stabilityText());
    weightLight_->setStyleSheet(lightStyle(scale_->isStable() ? QStringLiteral("#22C55E") : QStringLiteral("#FACC15")));
}

QWidget* BillEditSaleFreshPage::buildMemberBox()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("memberBox"));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    memberSlot_ = layout;
    kit::ZeltoButtonOptions o;
    o.text = memberPlaceholderText;
    o.fontSize = 26;
    o.textColor = QColor("#666666");
    o.foregroundColor = QColor("#666666");
    o.backgroundColor = QColor("#F5F5F5");
    o.onPressed = [this] {
        if (openers_.selectVip)
            openers_.selectVip(*this);
    };
    memberPlaceholder_ = new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton, o);
    memberPlaceholder_->setObjectName(QStringLiteral("memberPlaceholder"));
    layout->addWidget(memberPlaceholder_);
    if (memberPanel_)
        setMemberPanel(memberPanel_);
    return box;
}

void BillEditSaleFreshPage::setMemberPanel(QWidget* panel)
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

QWidget* BillEditSaleFreshPage::buildLeftBottom()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(ScreenAdapter::wi(12), 0, ScreenAdapter::wi(12), ScreenAdapter::hi(10));
    auto* row = new QHBoxLayout;
    row->addWidget(freshPageLabel(QStringLiteral("优惠:"), 24, QStringLiteral("#333333")));
    preferential_ = freshPageLabel(QString(), 24, QStringLiteral("#FF2626"));
    preferential_->setObjectName(QStringLiteral("preferentialTotal"));
    row->addWidget(preferential_);
    row->addStretch(1);
    kit::ZeltoButtonOptions link;
    link.text = QStringLiteral("优惠明细 >");
    link.fontSize = 22;
    link.textColor = QColor("black");
    link.foregroundColor = QColor("black");
    link.onPressed = [this] {
        if (openers_.showPreferentialDetail)
            openers_.showPreferentialDetail(*this);
        else
            detachFresh(showPreferentialDetail(this));
    };
    row->addWidget(new kit::ZeltoButton(kit::ZeltoButtonType::textButton, link));
    column->addLayout(row);

    // The pay box: "收银" and the amount payable; a tap checks out.
    auto* pay = new kit::TapArea([this] { doSubmit(); });
    pay->setObjectName(QStringLiteral("payBox"));
    pay->setAttribute(Qt::WA_StyledBackground);
    pay->setStyleSheet(QStringLiteral("#payBox { background: #3478FF; border-radius: %1px; }").arg(ScreenAdapter::wi(10)));
    auto* face = new QHBoxLayout(pay);
    face->addStretch(1);
    auto* caption = freshPageLabel(QStringLiteral("收银"), 30, QStringLiteral("white"), true);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    face->addWidget(caption);
    total_ = freshPageLabel(QString(), 40, QStringLiteral("white"), true);
    total_->setObjectName(QStringLiteral("totalAmount"));
    total_->setAttribute(Qt::WA_TransparentForMouseEvents);
    face->addWidget(total_);
    face->addStretch(1);
    column->addWidget(pay, 1);
    return box;
}

QWidget* BillEditSaleFreshPage::buildButtons()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("freshButtons"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(ScreenAdapter::wi(10), ScreenAdapter::hi(10), ScreenAdapter::wi(10), ScreenAdapter::hi(10));
    column->setSpacing(ScreenAdapter::hi(10));
    auto add = [column](const QString& text, const char* name, std::function<void()> onTap) {
        kit::ZeltoButtonOptions o;
        o.text = text;
        o.fontSize = 24;
        o.height = ScreenAdapter::h(60);
        o.foregroundColor = QColor("#3478FF");
        o.textColor = QColor("#3478FF");
        o.borderColor = QColor("#3478FF");
        o.outLineWidth = 2;
        o.disabledBackgroundColor = QColor("#EEEEEE");
        o.onPressed = std::move(onTap);
        auto* button = new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, o);
        button->setObjectName(QString::fromLatin1(name));
        button->setProperty("caption", text);
        column->addWidget(button);
        return button;
    };
    add(QStringLiteral("清空"), "clearButton", [this] { doClear(); });
    {
        // Its caption follows the bill: "挂单" with lines, "取单" without.
        kit::ZeltoButtonOptions o;
        draftCaption_ = freshPageLabel(HeldBill::retrieveText, 24, QStringLiteral("#3478FF"));
        draftCaption_->setAlignment(Qt::AlignCenter);
        o.textWidget = draftCaption_;
        o.height = ScreenAdapter::h(60);
        o.foregroundColor = QColor("#3478FF");
        o.borderColor = QColor("#3478FF");
        o.outLineWidth = 2;
        o.onPressed = [this] { doDraft(); };
        auto* draft = new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, o);
        draft->setObjectName(QStringLiteral("draftButton"));
        column->addWidget(draft);
    }
    add(QStringLiteral("退货"), "saleBackButton", [this] { doSaleBack(); });
    add(QStringLiteral("打印上单"), "printLastButton", [this] { doBeforeBill(); });
    add(QStringLiteral("选择赠品"), "selectGiftButton", [this] {
        if (pricing::PromotionUtil::canSelectGift(business().goodsBillDto))
            detachFreshBool(gifts_->selectPromotionGift());
    });
    column->addStretch(1);
    add(QStringLiteral("打印预结单"), "printPreviewButton", [this] { printPreview(); });
    add(QStringLiteral("扫码支付"), "scanPayButton", [this] { quickScanPay(); });
    auto* coupon = add(QStringLiteral("优惠券"), "couponButton", [this] {
        if (openers_.showCouponCards)
            openers_.showCouponCards(*this);
        else
            detachFresh(chooseCouponCards(this, *actions_, [this] { rebuild(); }));
    });
    couponBadge_ = new QLabel(coupon);
    couponBadge_->setObjectName(QStringLiteral("couponBadge"));
    couponBadge_->setStyleSheet(QStringLiteral("background: #FF2626; color: white; padding: 0 4px;"));
    add(BillActions::billDiscountTitle, "billDiscountButton", [this] { showBillDiscountDialog(); });
    add(BillActions::manualPreferentialTitle, "manualPreferentialButton", [this] { showManualPreferentialDialog(); });
    add(QStringLiteral("积分抵现"), "scoreButton", [this] {
        if (openers_.showScore)
            openers_.showScore(*this);
        else
            chooseScore(this, *actions_, [this] { rebuild(); });
    });
    buttons_ = panel;
    return panel;
}

QAbstractButton* BillEditSaleFreshPage::button(const QString& text) const
{
    if (!buttons_)
        return nullptr;
    for (auto* b : buttons_->findChildren<QAbstractButton*>()) {
        if (b->property("caption").toString() == text || (b->objectName() == QLatin1String("draftButton") &&
                                                          (text == HeldBill::retrieveText || text == QStringLiteral("挂单"))))
            return b;
    }
    return nullptr;
}

QWidget* BillEditSaleFreshPage::buildLeftBody()
{
    if (!hasSaleRight_) {
        auto* refusal = freshPageLabel(noSaleRightText, 28, QStringLiteral("#333333"));
        refusal->setObjectName(QStringLiteral("noSaleRightText"));
        refusal->setAlignment(Qt::AlignCenter);
        return refusal;
    }
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("freshLeft"));
    area->setAttribute(Qt::WA_StyledBackground);
    area->setStyleSheet(QStringLiteral("#freshLeft { background: #F5F5F5; }"));
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    auto* first = new QVBoxLayout;
    first->setSpacing(ScreenAdapter::hi(6));
    if (openFreshWight_)
        first->addWidget(buildScalePanel(), 1);
    auto* table = new BillEditSaleFreshTable(business(), tableScrollController());
    table->setOnPromotionGiftEdit([this](const QString& promotionId) {
        detachFreshBool(gifts_->selectPromotionGift(promotionId));
    });
    table_ = table;
    first->addWidget(table, 6);
    auto* bottom = new QVBoxLayout;
    bottom->addWidget(buildMemberBox(), 3);
    bottom->addWidget(buildLeftBottom(), 4);
    first->addLayout(bottom, 3);
    row->addLayout(first, 24);
    row->addWidget(buildButtons(), 7);
    return area;
}

// ---- the right area: the goods panel

QWidget* BillEditSaleFreshPage::buildRightBody()
{
    auto* panel = new goods::BillGoodsAndKeyboardWidget(
        [this](const model::PtypeListModel& record) { detachFresh(onGoodsSelected(record)); }, searchByPtype_);
    goodsPanel_ = panel;
    scanFocusNode = panel->searchField();
    return panel;
}

QCoro::Task<void> BillEditSaleFreshPage::onGoodsSelected(model::PtypeListModel record)
{
    const core::Alive alive(this);
    ScanTool::Found found = std::move(record);
    GoodsLines onBill = business().goodsBillDto.outDetail;
    auto handling = ScanTool::handleScanResult(this, *scanUi_, std::move(found), std::move(onBill),
                                               model::BillType::SaleBill);
    auto lines = co_await std::move(handling);
    if (!alive || !lines || lines->empty())
        co_return;
    for (auto& line : *lines) {
        line.vchtype = model::wireText(model::BillType::SaleBill);
        // A combo and its lines keep the combo's quantities: a line under a
        // combo header is part of it whatever its combo detail id says.
        const bool comboPart = pricing::GoodsTool::isComboRow(line) || pricing::GoodsTool::isComboDetail(line);
        if (!comboPart && weighing_)
            weighing_(line);
    }
    business().addGoodsDetails(std::move(*lines));
}

// ---- following the bill

QString BillEditSaleFreshPage::draftText() const
{
    return draftCaption_ ? draftCaption_->text() : QString();
}

void BillEditSaleFreshPage::rebuild()
{
    SaleBusiness& sale = business();
    if (auto* panel = qobject_cast<member::VipPanel*>(memberPanel_.data())) {
        panel->setMember(sale.vip);
        // The badge of the coupons granted with the bill ("新获得卡券").
        panel->setShowGiftCoupon(gifts_ && gifts_->showGiftCoupon());
    }
    if (table_)
        table_->refresh();
    if (preferential_)
        preferential_->setText(QStringLiteral("¥") + sale.sumPreferentialTotal);
    if (total_)
        total_->setText(QStringLiteral("¥") + sale.sumPosTotal);
    if (!buttons_)
        return;
    auto find = [this](const char* name) {
        return buttons_->findChild<kit::ZeltoButton*>(QString::fromLatin1(name));
    };
    if (draftCaption_)
        draftCaption_->setText(held_->draftString());
    if (auto* gift = find("selectGiftButton"))
        gift->setEnabled(pricing::PromotionUtil::canSelectGift(sale.goodsBillDto));
    const PermissionDto rights = settings::SpTool::getPermission();
    const bool member = sale.vip.has_value();
    const bool valid = member && member::isValidVip(sale.vip);
    find("scanPayButton")->setVisible(!backend::OfflineMode::isOffline());
    find("scanPayButton")->setEnabled(!scanPay_->running());
    find("couponButton")->setVisible(member);
    find("couponButton")->setEnabled(valid);
    const QString count = member ? actions_->couponCardCount() : QString();
    couponBadge_->setText(count);
    couponBadge_->setVisible(!count.isEmpty());
    couponBadge_->adjustSize();
    const bool allowed = sale.scoreConfiguration &&
                         pricing::ScoreDiscountUtil::allowScoreDiscount(sale.goodsBillDto, &*sale.scoreConfiguration);
    find("scoreButton")->setVisible(member);
    find("scoreButton")->setEnabled(valid && allowed);
    find("billDiscountButton")->setVisible(BillActions::billDiscountPermission());
    find("manualPreferentialButton")->setVisible(PermissionDto::granted(rights.shopsalesalesettingeditOrderPreferential));
}

QCoro::Task<bool> BillEditSaleFreshPage::confirm(QString message)
{
    auto accepted = std::make_shared<bool>(false);
    kit::PosAlertOptions o;
    o.onSubmitCallBack = [accepted] { *accepted = true; };
    o.onCancelCallBack = [this] { requestSearchFocus(); };
    co_await kit::ZeltoPosAlertDialog::showAlertDialog(this, message, o);
    co_return *accepted;
}

// ---- actions

void BillEditSaleFreshPage::doDraft()
{
    if (hasLines())
        detachFreshBool(held_->doSaveDraft());
    else
        detachFresh(held_->doGetDraft());
}

void BillEditSaleFreshPage::doClear()
{
    detachFresh(submit_->clearBill());
    requestSearchFocus();
}

void BillEditSaleFreshPage::doBeforeBill() { detachFresh(submit_->doBeforeBill()); }
void BillEditSaleFreshPage::doSubmit() { detachFresh(submit_->doSubmit()); }

void BillEditSaleFreshPage::doSaleBack()
{
    if (const auto refusal = saleBackRefusal()) {
        showToast(*refusal);
        return;
    }
    if (openers_.saleBack)
        openers_.saleBack(*this);
}

void BillEditSaleFreshPage::quickScanPay()
{
    // Offline the flow itself says why it is not offered.
    if (!scanPay_ || scanPay_->running())
        return;
    detachFresh(scanPay_->quickScanPayBill());
}

void BillEditSaleFreshPage::showManualPreferentialDialog() { openManualPreferential(this, *actions_); }

void BillEditSaleFreshPage::showBillDiscountDialog() { openBillDiscount(this, *actions_); }

void BillEditSaleFreshPage::printPreview() { detachFresh(printBillPreview(this)); }

} // namespace sale
