/*
 * Builds the weighed-goods sale screen and keeps it in step with the scale and the bill. The
 * constructor reads the settings first, because they decide what is built, then builds the
 * widgets; startBody attaches the scale controller, whose updates repaint the weight and its two
 * lights. A goods picked on the right panel runs through onGoodsSelected, which waits for its
 * lines, weighs those outside a combo and hands them to the bill. In the other direction
 * rebuildBody writes the bill's state into the cards and totals. Whatever has to wait remembers
 * the mark of the bill it began with, so a late answer lands on no other bill.
 */
#include "sale/BillEditSaleFreshPage.h"

#include "core/Alive.h"
#include "devices/scale/ScaleTool.h"
#include "goods/BillGoodsAndKeyboardWidget.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"
#include "kit/widgets/ZeltoButton.h"
#include "member/VipPanel.h"
#include "pricing/lines/LineKinds.h"
#include "sale/BillActions.h"
#include "sale/BillEditSaleFreshTable.h"
#include "sale/BillGifts.h"
#include "sale/HeldBill.h"
#include "sale/SaleEventBus.h"
#include "settings/SpTool.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sale {

using kit::ScreenAdapter;

namespace {

// The radius of 8 is half the side of 16 that buildScalePanel gives a light, so the square label
// shows as a round dot; change the two together.
QString lightStyle(const QString& color)
{
    return QStringLiteral("background: %1; border-radius: %2px;").arg(color).arg(ScreenAdapter::wi(8));
}

// The plain number text of a weight: 0.0, 1.235.
QString weightText(double kilograms)
{
    // Three decimals are written and trailing zeros cut, but one digit stays after the point: 1.2
    // goes from "1.200" to "1.2", and 2 from "2.000" to "2.0". Without the ".0" test the latter
    // would end as "2.".
    QString text = QString::number(kilograms, 'f', 3);
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QLatin1String(".0")))
        text.chop(1);
    return text;
}

} // namespace

// ---- construction

BillEditSaleFreshPage::BillEditSaleFreshPage(QWidget* parent)
    : SellingScreenFrame(SaleScreen::fresh, parent)
    , weighing_(&devices::ScaleTool::calculateUnityQty)
    , scale_(new devices::ScaleController(this))
{
    setObjectName(QStringLiteral("BillEditSaleFreshPage"));
    // No goods choice key here: the goods panel is the choice.
    installHotkeys(nullptr);

    // Both flags must be set before ensureBuilt(): buildLeftBody takes the scale panel in or
    // leaves it out by the first, and buildRightBody passes the second to the goods panel. They
    // are read once, so a changed setting shows only on a newly made screen.
    const settings::SettingDto setting = settings::SpTool::getSetting();
    openFreshWight_ = setting.openFreshWight;
    searchByPtype_ = setting.searchByPtype;
    connect(scale_, &devices::ScaleController::updated, this, [this](const QString&) { showScale(); });
    // The build overrides can be reached only from this constructor on; while the base constructor
    // ran, a virtual call would not have come to this class.
    ensureBuilt();
    // The member panel carries the badge of the coupons granted with the
    // bill ("新获得卡券") here.
    member::VipPanel* vipPanel = showSaleMember();
    connect(vipPanel, &member::VipPanel::giftCouponClicked, this, [this] { showGiftRights(); });
    rebuild();
}

// Runs while scale_ still exists: the controller is a child of the page and is deleted later, by
// the QObject destructor.
BillEditSaleFreshPage::~BillEditSaleFreshPage() { devices::ScaleTool::removeScale(); }

// The controller's updated signal was connected to showScale in the constructor, so an update
// raised by these calls already reaches the labels.
void BillEditSaleFreshPage::startBody()
{
    devices::ScaleTool::addScale(this, scale_);
    devices::ScaleTool::onConnection(scale_);
    devices::ScaleTool::onWeight(scale_);
    devices::ScaleTool::onState(scale_);
    // After a goods sync the panel shows the synchronised goods.
    SaleEventBus::listen(SaleEvents::refreshSearchedGoods, this, [this] {
        // The listener belongs to the page and may be called when the panel is not there, so the
        // pointer is tested at each event.
        if (goodsPanel_)
            goodsPanel_->goodsSynced();
    });
}

// An empty function is allowed: onGoodsSelected then leaves the picked quantities as they came.
void BillEditSaleFreshPage::setWeighing(Weighing weighing) { weighing_ = std::move(weighing); }

// ---- the left area

QWidget* BillEditSaleFreshPage::buildScalePanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("scalePanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#scalePanel { background: white; }"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(ScreenAdapter::wi(20), 0, ScreenAdapter::wi(20), 0);
    weight_ = screenLabel(QString(), 56, QStringLiteral("#333333"), true);
    weight_->setObjectName(QStringLiteral("scaleWeight"));
    row->addWidget(weight_);
    row->addStretch(1);
    // Stores the new dot and text through the references it is given, so one lambda fills the
    // members of both the connection light and the weight light.
    auto light = [&](QPointer<QLabel>& dot, QPointer<QLabel>& text, const char* name) {
        dot = new QLabel;
        dot->setFixedSize(ScreenAdapter::wi(16), ScreenAdapter::wi(16));
        text = screenLabel(QString(), 22, QStringLiteral("#333333"));
        text->setObjectName(QString::fromLatin1(name));
        row->addWidget(dot);
        row->addWidget(text);
        row->addSpacing(ScreenAdapter::wi(20));
    };
    light(scaleLight_, scaleState_, "scaleState");
    light(weightLight_, weightState_, "weightState");
    scalePanel_ = panel;
    // Fills the labels from the controller at once instead of leaving them blank until the next
    // update. It has to come after both lights, since showScale tests only weight_ and then writes
    // all five labels.
    showScale();
    return panel;
}

void BillEditSaleFreshPage::showScale()
{
    // There is no label when the weighing setting is off or the account has no sale right. The
    // other four labels live in the same panel, so this one test stands for them too.
    if (!weight_)
        return;
    weight_->setText(weightText(scale_->weight()) + QStringLiteral("kg"));
    const QString connection = scale_->connectionText();
    scaleState_->setText(connection);
    // Green hangs on the exact connection text "正常"; any other text from the controller gives red,
    // so the two must be changed together.
    scaleLight_->setStyleSheet(lightStyle(connection == QLatin1String("正常") ? QStringLiteral("#22C55E")
                                                                               : QStringLiteral("#FF2626")));
    weightState_->setText(scale_->stabilityText());
    // Steadiness has its own light: yellow means only that the weight is not stable and says
    // nothing about the connection.
    weightLight_->setStyleSheet(lightStyle(scale_->isStable() ? QStringLiteral("#22C55E") : QStringLiteral("#FACC15")));
}

QWidget* BillEditSaleFreshPage::buildMemberBox()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("memberBox"));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    buildMemberSlot(layout);
    return box;
}

// Both amount labels start empty and are kept as members; rebuildBody writes the bill's amounts
// into them, so nothing is calculated here.
QWidget* BillEditSaleFreshPage::buildLeftBottom()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(ScreenAdapter::wi(12), 0, ScreenAdapter::wi(12), ScreenAdapter::hi(10));
    auto* row = new QHBoxLayout;
    row->addWidget(screenLabel(QStringLiteral("优惠:"), 24, QStringLiteral("#333333")));
    preferential_ = screenLabel(QString(), 24, QStringLiteral("#FF2626"));
    preferential_->setObjectName(QStringLiteral("preferentialTotal"));
    row->addWidget(preferential_);
    row->addStretch(1);
    kit::ZeltoButtonOptions link;
    link.text = QStringLiteral("优惠明细 >");
    link.fontSize = 22;
    link.textColor = QColor("black");
    link.foregroundColor = QColor("black");
    link.onPressed = [this] { openPreferentialDetail(); };
    row->addWidget(new kit::ZeltoButton(kit::ZeltoButtonType::textButton, link));
    column->addLayout(row);

    // The pay box: "收银" and the amount payable; a tap checks out.
    auto* pay = new kit::TapArea([this] { doSubmit(); });
    pay->setObjectName(QStringLiteral("payBox"));
    pay->setAttribute(Qt::WA_StyledBackground);
    // The #payBox selector keeps the background and the radius on the box itself; a rule without
    // it would reach the labels inside as well.
    pay->setStyleSheet(QStringLiteral("#payBox { background: #3478FF; border-radius: %1px; }").arg(ScreenAdapter::wi(10)));
    auto* face = new QHBoxLayout(pay);
    face->addStretch(1);
    auto* caption = screenLabel(QStringLiteral("收银"), 30, QStringLiteral("white"), true);
    // Taps on the caption and on the amount go through to the box beneath, so its whole face acts
    // as one key.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    face->addWidget(caption);
    total_ = screenLabel(QString(), 40, QStringLiteral("white"), true);
    total_->setObjectName(QStringLiteral("totalAmount"));
    total_->setAttribute(Qt::WA_TransparentForMouseEvents);
    face->addWidget(total_);
    face->addStretch(1);
    column->addWidget(pay, 1);
    return box;
}

// The keys only call actions of the frame. Those stored in `buttons` are also within the frame's
// reach after building, as are the draft caption and the coupon badge; the clear, return and print
// keys are not stored there.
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
        // button() finds a key by this property, so it must hold the same text as the key shows.
        button->setProperty("caption", text);
        column->addWidget(button);
        return button;
    };
    add(QStringLiteral("清空"), "clearButton", [this] { doClear(); });
    {
        // Its caption follows the bill: "挂单" with lines, "取单" without.
        kit::ZeltoButtonOptions o;
        // The key shows this label in place of a text of its own, so setting the label's text is
        // enough to change the caption. It starts with the one for a bill without lines.
        buttons.draftCaption = screenLabel(HeldBill::retrieveText, 24, QStringLiteral("#3478FF"));
        buttons.draftCaption->setAlignment(Qt::AlignCenter);
        o.textWidget = buttons.draftCaption;
        o.height = ScreenAdapter::h(60);
        o.foregroundColor = QColor("#3478FF");
        o.borderColor = QColor("#3478FF");
        o.outLineWidth = 2;
        o.onPressed = [this] { doDraft(); };
        auto* draft = new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, o);
        // This key gets no "caption" property because its caption changes; button() knows it by
        // this object name instead.
        draft->setObjectName(QStringLiteral("draftButton"));
        column->addWidget(draft);
    }
    add(QStringLiteral("退货"), "saleBackButton", [this] { doSaleBack(); });
    add(QStringLiteral("打印上单"), "printLastButton", [this] { doBeforeBill(); });
    buttons.gift = add(QStringLiteral("选择赠品"), "selectGiftButton", [this] { selectGiftFromButton(); });
    column->addStretch(1);
    add(QStringLiteral("打印预结单"), "printPreviewButton", [this] { printPreview(); });
    buttons.scanPay = add(QStringLiteral("扫码支付"), "scanPayButton", [this] { quickScanPay(); });
    auto* coupon = add(QStringLiteral("优惠券"), "couponButton", [this] { openCouponCards(); });
    buttons.coupon = coupon;
    // A child of the coupon key but in no layout, so it lies over the key and starts at its top
    // left corner.
    auto* badge = new QLabel(coupon);
    badge->setObjectName(QStringLiteral("couponBadge"));
    badge->setStyleSheet(QStringLiteral("background: #FF2626; color: white; padding: 0 4px;"));
    buttons.couponBadge = badge;
    buttons.billDiscount =
        add(BillActions::billDiscountTitle, "billDiscountButton", [this] { showBillDiscountDialog(); });
    buttons.manualPreferential = add(BillActions::manualPreferentialTitle, "manualPreferentialButton",
                                     [this] { showManualPreferentialDialog(); });
    buttons.score = add(QStringLiteral("积分抵现"), "scoreButton", [this] { openScore(); });
    buttons_ = panel;
    return panel;
}

QAbstractButton* BillEditSaleFreshPage::button(const QString& text) const
{
    if (!buttons_)
        return nullptr;
    for (auto* b : buttons_->findChildren<QAbstractButton*>()) {
        // The draft key answers to both of its captions, whichever is showing: asking for "挂单"
        // finds it on an empty bill too.
        if (b->property("caption").toString() == text || (b->objectName() == QLatin1String("draftButton") &&
                                                          (text == HeldBill::retrieveText || text == QStringLiteral("挂单"))))
            return b;
    }
    return nullptr;
}

QWidget* BillEditSaleFreshPage::buildLeftBody()
{
    // Without the right only the refusal text is built, so the table, the totals and the key panel
    // stay null; the methods that use them test for that.
    if (!hasSaleRight())
        return refusalLabel(noSaleRightText, QStringLiteral("noSaleRightText"));
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("freshLeft"));
    area->setAttribute(Qt::WA_StyledBackground);
    area->setStyleSheet(QStringLiteral("#freshLeft { background: #F5F5F5; }"));
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    auto* first = new QVBoxLayout;
    first->setSpacing(ScreenAdapter::hi(6));
    // The heights are shared 1:6:3 between scale, cards and bottom area. Without the scale panel
    // the cards get 6 parts of 9 instead of 6 of 10.
    if (openFreshWight_)
        first->addWidget(buildScalePanel(), 1);
    auto* table = new BillEditSaleFreshTable(business(), tableScrollController());
    table->setOnPromotionGiftEdit([this](const QString& promotionId) { selectPromotionGift(promotionId); });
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
    // The panel's callback cannot wait, so the task is detached and runs on by itself.
    // onGoodsSelected takes the record by value, which gives the coroutine its own copy after the
    // panel's reference has ended.
    auto* panel = new goods::BillGoodsAndKeyboardWidget(
        [this](const model::PtypeListModel& record) { detach(onGoodsSelected(record)); }, searchByPtype_);
    // A search answered after its bill was paid, cleared or held, or while
    // it is under payment, puts its hit on no bill.
    panel->setSearchedFor([this] {
        // The mark is taken in the outer function; the inner one compares it later and holds the
        // page weakly, as the page may be gone by then.
        const quint64 mark = business().billMark();
        return [page = QPointer<BillEditSaleFreshPage>(this), mark] {
            return page && page->business().acceptsAnswer(mark);
        };
    });
    goodsPanel_ = panel;
    // This screen has no scan field of its own, so the panel's search field serves the frame as
    // one.
    scanFocusNode = panel->searchField();
    return panel;
}

QCoro::Task<void> BillEditSaleFreshPage::onGoodsSelected(model::PtypeListModel record)
{
    // Codes scanned while this goods waits on its batch or serial numbers
    // follow it.
    const kit::ScannerKeys::Hold held = goodsPanel_ ? goodsPanel_->holdScans() : kit::ScannerKeys::Hold();
    // Without a mark no look-up may start. The hold taken above is a local that is not read again;
    // it lasts until the coroutine ends, by whichever return.
    const auto mark = startLookUp();
    if (!mark)
        co_return;
    // Made before the wait, as the page may be destroyed during it. Below, it has to be tested
    // first, because business() would touch the destroyed page.
    const core::Alive alive(this);
    auto lines = co_await chosenLines(std::move(record));
    // Lines for a bill since paid or replaced, or while it is under payment,
    // go onto no bill.
    if (!alive || !lines || !business().acceptsAnswer(*mark))
        co_return;
    // Weighing comes after the wait, so the quantity is set when the line is about to go on the
    // bill and not when the goods was tapped.
    for (auto& line : *lines) {
        // A combo and its lines keep the combo's quantities: a line under a
        // combo header is part of it whatever its combo detail id says.
        const bool comboPart = pricing::GoodsTool::isComboRow(line) || pricing::GoodsTool::isComboDetail(line);
        if (!comboPart && weighing_)
            weighing_(line);
    }
    // Nothing is awaited between the acceptance test and this call, so the bill tested is the bill
    // that gets the lines.
    business().addGoodsDetails(std::move(*lines));
}

// ---- following the bill

void BillEditSaleFreshPage::rebuildBody()
{
    SaleBusiness& sale = business();
    // The badge of the coupons granted with the bill ("新获得卡券").
    if (auto* panel = qobject_cast<member::VipPanel*>(memberPanel()))
        panel->setShowGiftCoupon(gifts().showGiftCoupon());
    // The table may put its redraw off while a quantity is being typed; the totals below are
    // written at once all the same.
    if (table_)
        table_->refresh();
    if (preferential_)
        preferential_->setText(QStringLiteral("¥") + sale.sumPreferentialTotal);
    if (total_)
        total_->setText(QStringLiteral("¥") + sale.sumPosTotal);
}

} // namespace sale
