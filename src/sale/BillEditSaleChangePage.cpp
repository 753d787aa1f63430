/*
 * Runs an exchange on one bill that has two sides: the sold goods coming back in inDetail and the
 * new goods going out in outDetail, each with its own table. Scanned or picked goods pass through
 * a lookup into addNewGoods, which puts them on the out side. From there, as after an edit in
 * either table or a new manual amount, startChangePreferential reprices the bill, recalc takes
 * over the sums and rebuildBody redraws the screen. Lookups wait on dialogs, so their answers are
 * accepted only while the page exists and the bill still takes them.
 */
#include "sale/BillEditSaleChangePage.h"

#include "checkout/AmountDialog.h"
#include "core/Alive.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/hotkeys/ScannerKeys.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/PreferentialUtil.h"
#include "pricing/lines/LineKinds.h"
#include "sale/BillActions.h"
#include "sale/BillEditSaleTableSelect.h"
#include "sale/BillSubmit.h"
#include "sale/BillTool.h"
#include "sale/GoodsChoiceOpeners.h"
#include "sale/ReturnLines.h"
#include "sale/ReturnRules.h"
#include "sale/SaleScanUi.h"
#include "sale/ScanTool.h"
#include "settings/PermissionDto.h"
#include "settings/SpTool.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace sale {

using core::Decimal;
using kit::ScreenAdapter;

namespace {

kit::ZeltoButton* changeButton(const QString& text, std::function<void()> onTap, bool filled = false)
{
    kit::ZeltoButtonOptions o;
    o.text = text;
    o.fontSize = 26;
    o.height = ScreenAdapter::h(filled ? 90 : 70);
    o.foregroundColor = filled ? QColor("#FFFFFF") : QColor("#3478FF");
    o.textColor = o.foregroundColor;
    o.backgroundColor = filled ? QColor("#3478FF") : QColor("#FFFFFF");
    o.borderColor = QColor("#3478FF");
    o.outLineWidth = 2;
    o.onPressed = std::move(onTap);
    auto* button = new kit::ZeltoButton(filled ? kit::ZeltoButtonType::elevatedButton : kit::ZeltoButtonType::outlinedButton, o);
    // A tap leaves the keyboard where the scanner types, and no button is
    // there to take it when a page over the screen closes.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// "已选 <qty> 件，原金额¥<total>，实付金额¥<paid>，优惠¥<off>" of one side.
QString changeSideText(const pricing::BackSumAllTotal& s)
{
    using pricing::DecimalDisplayHelper;
    // The last figure leaves out what was given away: with 10 off in total, of which 3 is
    // givePreferentialTotal, the text shows 7 as the saving.
    return QStringLiteral("已选 ") + DecimalDisplayHelper::getQtyFixed(s.qty) + QStringLiteral(" 件，原金额¥")
        + DecimalDisplayHelper::getTotalFixed(s.currencyTotal) + QStringLiteral("，实付金额¥")
        + DecimalDisplayHelper::getTotalFixed(s.posCurrencyDisedTaxedTotal) + QStringLiteral("，优惠¥")
        + DecimalDisplayHelper::getTotalFixed(s.currencyPreferentialTotal - s.givePreferentialTotal);
}

} // namespace

BillEditSaleChangePage::BillEditSaleChangePage(model::OrderBillItem source, QWidget* parent)
    : ReturnScreenFrame(SaleScreen::change, std::move(source), QStringLiteral("changeNoMember"), parent)
    , scanUi_(std::make_unique<SaleScanUi>(this))
{
    setObjectName(QStringLiteral("BillEditSaleChangePage"));
    // Read before ensureBuilt(), since buildLeftBody decides by it whether the two tables are
    // built at all.
    hasRight_ = settings::SpTool::getPermission().canCreateExchange();
    // The picker is held in a replaceable member; chooseGoods() does nothing while it is empty.
    selectGoods = &GoodsChoiceOpeners::selectGoods;
    // A code of several goods lets the cashier pick one, as on the sale screen.
    scanUi_->chooseGoodsOpener = &GoodsChoiceOpeners::chooseGoods;
    // The field has to exist before ensureBuilt(), because buildLeftBody moves it into its box.
    // Its codes and those of the scanner listener below take the same path through doAddGoods.
    scanField_ = makeScanField(QStringLiteral("changeScanField"), QStringLiteral("扫描或输入商品条码"),
                               [this](QString code) { detach(doAddGoods(std::move(code))); });
    scannerKeys_ = new kit::ScannerKeys(this, [this](QString code) { detach(doAddGoods(std::move(code))); });
    // A scanner's code typed into a quantity field is a scan too.
    watchScans();
    ensureBuilt();
    showSourceMember();
}

// Defined here, where SaleScanUi is a complete type, because the unique_ptr to it needs the full
// type to delete it.
BillEditSaleChangePage::~BillEditSaleChangePage() = default;

void BillEditSaleChangePage::showEvent(QShowEvent* event)
{
    // Taken before the frame handles the event, so it tells whether the screen had started before
    // this show. Later shows return early and do not connect a second time, which would ask for
    // the focus twice on each route change.
    const bool first = !started();
    ReturnScreenFrame::showEvent(event);
    if (!first)
        return;
    // A dialog or page over the screen closed: the scanner types into the
    // scan field again.
    if (kit::Navigator* nav = kit::Navigator::of(this))
        connect(nav, &kit::Navigator::routesChanged, this, [this] {
            // The test waits for the next turn of the event loop, so it looks at the page stack
            // after the change is through. With `this` as context, the call is dropped if the page
            // is deleted first.
            QTimer::singleShot(0, this, [this] {
                const kit::Navigator* nav = kit::Navigator::of(this);
                const QWidget* top = nav ? nav->top() : nullptr;
                // The focus is taken only when this page, or a page that contains it, is on top;
                // otherwise an open dialog would lose its keyboard input to the scan field.
                if (isVisible() && top && (top == this || top->isAncestorOf(this)))
                    requestSearchFocus();
            });
        });
}

core::Decimal BillEditSaleChangePage::sourceStoredValueScale(const model::GoodsBillDto& /*sold*/) const
{
    // Unlike the return screen, the exchange takes the scale from the bill detail and ignores the
    // sold bill it is handed.
    return exchangeStoredValueScale(billDetailDto());
}

std::vector<model::PaymentDto> BillEditSaleChangePage::sourcePayments(const model::GoodsBillDto& /*sold*/) const
{
    const auto store = settings::SpTool::getStoreInfo();
    // Without store information both account fields stay empty, and the payments are still built
    // from the bill detail.
    const StoredMoneyAccount account{store ? store->storedMoneyAtypeId : std::nullopt,
                                     store ? store->storedMoneyAtypeName : std::nullopt};
    return exchangeSourcePayments(billDetailDto(), account);
}

void BillEditSaleChangePage::sourceLoaded()
{
    model::GoodsBillDto& bill = business().goodsBillDto;
    // Both tables are missing when the exchange right is; the totals are recalculated all the
    // same.
    if (inTable_)
        inTable_->setBill(bill);
    if (outTable_)
        outTable_->setBill(bill);
    recalc();
}

void BillEditSaleChangePage::recalc()
{
    // The statistics run on the bill before its total is copied into sumPosTotal, the text from
    // which the button's caption, the amount and the give-back are later derived. Copying first
    // would leave them one change behind.
    auto sums = pricing::BillTool::reCalcStatisticChangeBill(business().goodsBillDto);
    SaleBusiness& sale = business();
    sale.sumPosTotal = sale.goodsBillDto.posCurrencyBillTotal;
    if (inSummary_)
        inSummary_->setText(changeSideText(sums[QStringLiteral("inDetail")]));
    if (outSummary_)
        outSummary_->setText(changeSideText(sums[QStringLiteral("outDetail")]));
    rebuild();
}

// Every change of goods, quantity or manual amount ends up here. The order matters: the
// preferentials change the bill, then recalc sums it up and redraws, and only then may the scan
// field take the focus.
void BillEditSaleChangePage::startChangePreferential(bool requestFocus)
{
    SaleBusiness& sale = business();
    pricing::PreferentialUtil::startChangeBillPreferential(
        sale.goodsBillDto, sale.manualPreferentialTotal,
        [&sale](const Decimal& used) { sale.manualPreferentialTotal = used; });
    recalc();
    if (requestFocus)
        requestSearchFocus();
}

// Looks up one code and adds its goods to the out side. The mark from startLookUp ties the answer
// to the bill as it was when the scan began; without a mark the code is ignored.
QCoro::Task<void> BillEditSaleChangePage::doAddGoods(QString code)
{
    const auto mark = startLookUp();
    if (!mark)
        co_return;
    const core::Alive alive(this);
    // Codes scanned while this one waits on a choice follow it.
    const kit::ScannerKeys::Hold held = scannerKeys_->hold();
    const QString trimmed = code.trimmed();
    // The scan gets the out lines alone; the goods coming back play no part in looking up a new
    // one.
    GoodsLines onBill = business().goodsBillDto.outDetail;
    auto scanning = ScanTool::scan(model::BillType::SaleChangeBill, this, *scanUi_, std::move(onBill), trimmed);
    auto lines = co_await std::move(scanning);
    // The page may have closed while the scan waited, so this test comes before any use of a
    // member.
    if (!alive)
        co_return;
    // An answer that came while the bill is under payment goes onto no bill.
    if (!lines || lines->empty() || !business().acceptsAnswer(*mark)) {
        // A scan that adds nothing still hands the focus back, so the next code is typed into the
        // scan field.
        requestSearchFocus();
        co_return;
    }
    addNewGoods(std::move(*lines));
}

// The way in for goods without a barcode: the picker's answer is handled like a scan result, so it
// can lead to further questions. Each of the two waits is followed by its own test that the page
// still exists.
QCoro::Task<void> BillEditSaleChangePage::chooseGoods()
{
    if (!selectGoods)
        co_return;
    const auto mark = startLookUp();
    if (!mark)
        co_return;
    const core::Alive alive(this);
    auto choosing = selectGoods(this);
    auto chosen = co_await std::move(choosing);
    if (!alive || !chosen)
        co_return;
    ScanTool::Found found = std::move(*chosen);
    auto handling = ScanTool::handleScanResult(this, *scanUi_, std::move(found), business().goodsBillDto.outDetail,
                                               model::BillType::SaleChangeBill);
    auto lines = co_await std::move(handling);
    // The mark was taken before the picker opened, so it covers the whole time the cashier spent
    // choosing.
    if (!alive || !lines || lines->empty() || !business().acceptsAnswer(*mark))
        co_return;
    // Each picked line is given the exchange's bill type before it joins the others.
    for (auto& line : *lines)
        line.vchtype = model::wireText(model::BillType::SaleChangeBill);
    addNewGoods(std::move(*lines));
}

void BillEditSaleChangePage::addNewGoods(std::vector<model::GoodsDetailDto> lines)
{
    // Nothing joins the bill while its checkout is open.
    if (business().fixed())
        return;
    // The result is the index of the line that was added or merged into, when there is one, and
    // the out table scrolls to it. Repricing comes after the adding, so the new goods take part in
    // it.
    if (const auto index = business().addOrMergeGoodsList(std::move(lines), true))
        scrollToIndex(*index);
    startChangePreferential();
}

void BillEditSaleChangePage::setManualPreferential(const QString& text)
{
    // Text that cannot be read as a number counts as 0 and so removes the manual amount. The value
    // must be stored before the rerun, which reads it from the sale core.
    business().manualPreferentialTotal = Decimal::parseOr0(text);
    startChangePreferential();
}

Decimal BillEditSaleChangePage::sumPosTotalValue() const
{
    // The sum is kept as text and turned back into a number here; unreadable text gives 0. The
    // const_cast only serves to reach business() from a const method.
    return Decimal::parseOr0(const_cast<BillEditSaleChangePage*>(this)->business().sumPosTotal);
}

// The title and the amount come from the same function that rebuildBody uses, so these getters
// agree with the button after a redraw.
QString BillEditSaleChangePage::totalTitle() const { return exchangeTotalButton(sumPosTotalValue()).title; }
QString BillEditSaleChangePage::totalAmount() const { return exchangeTotalButton(sumPosTotalValue()).amount; }

QCoro::Task<bool> BillEditSaleChangePage::checkBeforeCheckout()
{
    const core::Alive alive(this);
    model::GoodsBillDto& bill = business().goodsBillDto;
    // The check works on a copy made by way of JSON, so anything it changes there stays off the
    // bill. The copy lives in the coroutine's frame and lasts through the wait.
    model::GoodsBillDto checked = model::GoodsBillDto::fromMap(bill.toJson());
    const bool fine = co_await billSubmit().checkNextStepChange(checked);
    // `bill` refers into the page's own sale core, so the lifetime test has to come before it is
    // used again below.
    if (!alive || !fine)
        co_return false;
    // The give-back is worked out from the real bill and the numeric total, not from the checked
    // copy.
    const VipGiveBack::Result given =
        VipGiveBack::forExchange(bill, billDetailDto(), storedValueScale(), sumPosTotalValue());
    vipAssertsBill_ = given.vipAssertsBill;
    co_return true;
}

std::optional<std::vector<settings::StorePayway>> BillEditSaleChangePage::offeredPayways(
    const std::optional<model::PaymentGoodsBillDto>& answer) const
{
    // A missing answer becomes an empty list rather than no value, and paywaysUsable refuses an
    // empty list with its error toast.
    return answer ? answer->storePaywayList : std::vector<settings::StorePayway>{};
}

bool BillEditSaleChangePage::paywaysUsable(const std::vector<settings::StorePayway>& offered)
{
    // The first payway whose type is not 3 decides, and it must have an id. A list with only type
    // 3 is refused; type 3 followed by type 1 with an id passes; type 1 without an id is refused
    // even if a complete one follows.
    const auto reference = std::find_if(offered.begin(), offered.end(),
                                        [](const settings::StorePayway& w) { return w.paywayType != 3; });
    if (offered.empty() || reference == offered.end() || !reference->id || reference->id->isEmpty()) {
        kit::ZeltoToast::showError(this, BillSubmit::kBadPayways);
        return false;
    }
    return true;
}

void BillEditSaleChangePage::completeRequest(CheckoutRequest& request) const
{
    request.scoreConfiguration = const_cast<BillEditSaleChangePage*>(this)->business().scoreConfiguration;
}

// ---- the screen

QWidget* BillEditSaleChangePage::buildLeftBody()
{
    // With the refusal text in place, neither table exists and the scan field is not put into any
    // layout.
    if (!hasRight_)
        return refusalLabel(noRightText, QStringLiteral("noChangeRightText"));
    model::GoodsBillDto& bill = business().goodsBillDto;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);

    auto* inHead = new QHBoxLayout;
    inHead->addWidget(screenLabel(QStringLiteral("请选择换入商品"), 26, QStringLiteral("#333333"), true));
    inSummary_ = screenLabel(QString(), 22, QStringLiteral("#666666"));
    inHead->addWidget(inSummary_, 1);
    auto* fold = changeButton(QStringLiteral("收起"), [this] { toggleInDetail(); });
    fold->setObjectName(QStringLiteral("changeFold"));
    foldButton_ = fold;
    inHead->addWidget(fold);
    column->addLayout(inHead);
    // The in side works on the same bill object as the out side but gets no scroll controller, so
    // scrolling to a new line cannot move this table.
    auto* in = new BillEditSaleTableSelect(model::BillType::SaleBackBill, bill, nullptr);
    in->setObjectName(QStringLiteral("changeInTable"));
    in->rules().backQtyChange = [](model::GoodsDetailDto& line, const std::vector<model::GoodsDetailDto*>& details) {
        BackBillUtil::onQtyChange(line, details);
    };
    // A changed return quantity shifts the balance of the whole exchange, so it reprices both
    // sides. The table decides through `focus` whether the scan field gets the keyboard back.
    in->setOnChanged([this](model::GoodsBillDto&, bool focus) { startChangePreferential(focus); });
    inTable_ = in;
    column->addWidget(in, 1);

    auto* outHead = new QHBoxLayout;
    outHead->addWidget(screenLabel(QStringLiteral("请选择换出商品"), 26, QStringLiteral("#333333"), true));
    outSummary_ = screenLabel(QString(), 22, QStringLiteral("#666666"));
    outHead->addWidget(outSummary_, 1);
    column->addLayout(outHead);
    // The barcode field and "选择商品" for goods without a barcode.
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(ScreenAdapter::wi(20), ScreenAdapter::hi(10), ScreenAdapter::wi(20), ScreenAdapter::hi(10));
    searchRow->setSpacing(ScreenAdapter::wi(10));
    auto* scanBox = new QWidget;
    scanBox->setObjectName(QStringLiteral("changeScanBox"));
    scanBox->setFixedSize(ScreenAdapter::wi(460), ScreenAdapter::hi(70));
    scanBox->setAttribute(Qt::WA_StyledBackground);
    // The selector names the box, so its border and background do not spread to the field inside,
    // which gets its own transparent style.
    scanBox->setStyleSheet(QStringLiteral("#changeScanBox { background: white; border: 1px solid #E0E0E0; border-radius: %1px; }")
                               .arg(ScreenAdapter::hi(8)));
    auto* scanRow = new QHBoxLayout(scanBox);
    scanRow->setContentsMargins(ScreenAdapter::wi(14), 0, ScreenAdapter::wi(10), 0);
    scanField_->setParent(scanBox);
    scanField_->setStyleSheet(QStringLiteral("background: transparent; color: #333333;"));
    scanRow->addWidget(scanField_, 1);
    searchRow->addWidget(scanBox);
    auto* choose = changeButton(selectGoodsTitle, [this] { detach(chooseGoods()); });
    choose->setObjectName(QStringLiteral("changeSelectGoods"));
    selectGoodsButton_ = choose;
    searchRow->addWidget(choose);
    searchRow->addStretch(1);
    column->addLayout(searchRow);
    // This table gets the screen's scroll controller, which makes it the one that moves when
    // addNewGoods scrolls to a line.
    auto* out = new BillEditSaleTable(model::BillType::SaleChangeBill, bill, tableScrollController());
    out->setObjectName(QStringLiteral("changeOutTable"));
    out->setOnChanged([this](model::GoodsBillDto&, bool focus) { startChangePreferential(focus); });
    outTable_ = out;
    column->addWidget(out, 1);
    return body;
}

QWidget* BillEditSaleChangePage::buildBottomBody()
{
    // No bottom area is built without the sale right, so the title and amount labels stay null and
    // rebuildBody skips them.
    if (!hasSaleRight())
        return nullptr;
    auto* bottom = new QWidget;
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(ScreenAdapter::wi(20), ScreenAdapter::h(10), ScreenAdapter::wi(20), ScreenAdapter::h(10));
    row->addWidget(buildMemberBox(), 1);
    row->addWidget(changeButton(BillActions::manualPreferentialTitle, [this] {
                                    checkout::InputBoardPage::Options o;
                                    // The board starts from the stored amount, which is what the
                                    // last pricing run really used, and limits the input to the
                                    // decimal places configured for totals.
                                    o.initialText = business().manualPreferentialTotal.toQString();
                                    o.decimalPlaces = pricing::DecimalDisplayHelper::config().sysDigitalTotal;
                                    o.title = BillActions::manualPreferentialTitle;
                                    o.onSubmit = [this](const QString& text) { setManualPreferential(text); };
                                    checkout::InputBoardPage::showAlertDialog(this, std::move(o));
                                }));
    totalTitle_ = screenLabel(QString(), 30, QStringLiteral("#333333"), true);
    totalAmount_ = screenLabel(QString(), 30, QStringLiteral("#FF2626"), true);
    row->addWidget(totalAmount_);
    // The caption follows the direction of the money.
    kit::ZeltoButtonOptions o;
    auto* face = new QWidget;
    auto* faceRow = new QHBoxLayout(face);
    faceRow->setContentsMargins(0, 0, 0, 0);
    // The label sits inside the button as its face, so rebuildBody can change the caption without
    // touching the button. White replaces the dark colour it was created with, which would be hard
    // to read on blue.
    totalTitle_->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
    faceRow->addWidget(totalTitle_, 0, Qt::AlignCenter);
    o.textWidget = face;
    o.fontSize = 30;
    o.height = ScreenAdapter::h(90);
    o.backgroundColor = QColor("#3478FF");
    o.foregroundColor = QColor("#FFFFFF");
    o.textColor = QColor("#FFFFFF");
    o.onPressed = [this] { doSubmit(); };
    auto* total = new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton, o);
    total->setObjectName(QStringLiteral("changeTotal"));
    total->setMinimumWidth(ScreenAdapter::wi(200));
    totalButton_ = total;
    row->addWidget(total);
    return bottom;
}

void BillEditSaleChangePage::toggleInDetail()
{
    // Folding flips a flag and redraws. The bill is not touched, so the hidden lines still count
    // in the sums.
    inDetailExpanded_ = !inDetailExpanded_;
    rebuild();
}

void BillEditSaleChangePage::rebuildBody()
{
    if (inTable_) {
        // The visibility is set on every redraw from the flag, and a folded table is refreshed
        // too, so it shows the current lines when it is opened again.
        inTable_->setVisible(inDetailExpanded_);
        inTable_->refresh();
    }
    if (foldButton_)
        foldButton_->setText(inDetailExpanded_ ? QStringLiteral("收起") : QStringLiteral("展开"));
    if (outTable_)
        outTable_->refresh();
    // Title and amount are taken from one result, so the caption and the figure always describe
    // the same total.
    const ExchangeTotalButton b = exchangeTotalButton(sumPosTotalValue());
    if (totalTitle_)
        totalTitle_->setText(b.title);
    if (totalAmount_)
        totalAmount_->setText(b.amount);
}

} // namespace sale
