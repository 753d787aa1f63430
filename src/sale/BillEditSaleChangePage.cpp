#include "sale/BillEditSaleChangePage.h"

#include "checkout/AmountDialog.h"
#include "core/Alive.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "member/VipPanel.h"
#include "member/VipSearchDialogs.h"
#include "model/calls/BillModelOther.h"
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
#include "sale/ReturnScreenParts.h"
#include "sale/SalePageParts.h"
#include "sale/SaleScanUi.h"
#include "sale/ScanTool.h"
#include "settings/PermissionDto.h"
#include "settings/SpTool.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace sale {

using core::Decimal;
using kit::ScreenAdapter;

namespace {

QLabel* changeLabel(const QString& text, double fontSize, const QString& color, bool bold = false)
{
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setPixelSize(qMax(1, qRound(ScreenAdapter::sp(fontSize))));
    f.setBold(bold);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return label;
}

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
    return new kit::ZeltoButton(filled ? kit::ZeltoButtonType::elevatedButton : kit::ZeltoButtonType::outlinedButton, o);
}

// "已选 <qty> 件，原金额¥<total>，实付金额¥<paid>，优惠¥<off>" of one side.
QString changeSideText(const pricing::BackSumAllTotal& s)
{
    using pricing::DecimalDisplayHelper;
    return QStringLiteral("已选 ") + DecimalDisplayHelper::getQtyFixed(s.qty) + QStringLiteral(" 件，原金额¥")
        + DecimalDisplayHelper::getTotalFixed(s.currencyTotal) + QStringLiteral("，实付金额¥")
        + DecimalDisplayHelper::getTotalFixed(s.posCurrencyDisedTaxedTotal) + QStringLiteral("，优惠¥")
        + DecimalDisplayHelper::getTotalFixed(s.currencyPreferentialTotal - s.givePreferentialTotal);
}

void detachChange(QCoro::Task<void>&& task) { std::move(task).then([] {}); }

} // namespace

BillEditSaleChangePage::BillEditSaleChangePage(model::OrderBillItem source, QWidget* parent)
    : SaleBusinessPage(SaleScreen::change, parent)
    , source_(std::move(source))
    , ui_(std::make_unique<ReturnScreenSubmitUi>(*this))
    , scanUi_(std::make_unique<SaleScanUi>(this))
{
    setObjectName(QStringLiteral("BillEditSaleChangePage"));
    business().billType = model::BillType::SaleChangeBill;
    submit_ = new BillSubmit(business(), *ui_, nullptr, this);
    const settings::PermissionDto rights = settings::SpTool::getPermission();
    hasRight_ = rights.canCreateExchange();
    hasSaleRight_ = settings::PermissionDto::granted(rights.recordsheetSaleBillcreate);
    selectGoods = &GoodsChoiceOpeners::selectGoods;
    // A code of several goods lets the cashier pick one, as on the sale screen.
    scanUi_->chooseGoodsOpener = &GoodsChoiceOpeners::chooseGoods;
    scanField_ = new QLineEdit(this);
    scanField_->setObjectName(QStringLiteral("changeScanField"));
    scanField_->setPlaceholderText(QStringLiteral("扫描或输入商品条码"));
    scanField_->setFrame(false);
    {
        QFont f = scanField_->font();
        f.setPixelSize(qMax(1, qRound(ScreenAdapter::sp(28))));
        scanField_->setFont(f);
    }
    connect(scanField_, &QLineEdit::returnPressed, this, [this] {
        const QString code = scanField_->text();
        scanField_->clear();
        detachChange(doAddGoods(code));
    });
    scanFocusNode = scanField_;
    ensureBuilt();
    // The sale's member, found by its phone exactly and shown without the
    // clear button.
    searchVip = &findSourceMember;
    setMemberPanel(makeSourceMemberPanel(this, [this] { rebuild(); }));
    rebuild();
}

BillEditSaleChangePage::~BillEditSaleChangePage()
{
    delete submit_;
    submit_ = nullptr;
}

std::optional<QCoro::Task<void>> BillEditSaleChangePage::onInitState() { return loadData(); }

SubmitUi& BillEditSaleChangePage::submitUi() { return *ui_; }

QCoro::Task<void> BillEditSaleChangePage::loadData()
{
    const core::Alive alive(this);
    business().loadData();
    const QString vchcode = source_.vchcode;
    auto answer = co_await model::BillModelOther::getGoodsDetailsAndPreferential(this, vchcode);
    if (!alive || !answer.ok())
        co_return;
    billDetailDto_ = std::move(answer.value());
    model::GoodsBillDto& bill = business().goodsBillDto;
    const model::GoodsBillDto sold = billDetailDto_.billDetail.value_or(model::GoodsBillDto());
    if (billDetailDto_.vipBillInfo) {
        bill.vipBillInfo = billDetailDto_.vipBillInfo;
        storedValueScale_ = exchangeStoredValueScale(billDetailDto_);
        const QString phone = billDetailDto_.vipBillInfo->phone.value_or(QString());
        if (searchVip && !phone.isEmpty()) {
            auto found = co_await searchVip(this, phone);
            if (!alive)
                co_return;
            business().vip = std::move(found);
        }
    }
    if (billDetailDto_.payOutNo.is_string())
        bill.payOutNo = QString::fromStdString(billDetailDto_.payOutNo.get<std::string>());
    BackBillUtil::setSaleBackGoodsBill(bill, billDetailDto_, source_);
    bill.payment = sold.payment;
    const auto store = settings::SpTool::getStoreInfo();
    const StoredMoneyAccount account{store ? store->storedMoneyAtypeId : std::nullopt,
                                     store ? store->storedMoneyAtypeName : std::nullopt};
    bill.sourcePayment = exchangeSourcePayments(billDetailDto_, account);
    if (inTable_)
        inTable_->setBill(bill);
    if (outTable_)
        outTable_->setBill(bill);
    recalc();
}

void BillEditSaleChangePage::recalc()
{
    auto sums = pricing::BillTool::reCalcStatisticChangeBill(business().goodsBillDto);
    SaleBusiness& sale = business();
    sale.sumPosTotal = sale.goodsBillDto.posCurrencyBillTotal;
    if (inSummary_)
        inSummary_->setText(changeSideText(sums[QStringLiteral("inDetail")]));
    if (outSummary_)
        outSummary_->setText(changeSideText(sums[QStringLiteral("outDetail")]));
    rebuild();
}

void BillEditSaleChangePage::startChangePreferential()
{
    SaleBusiness& sale = business();
    pricing::PreferentialUtil::startChangeBillPreferential(
        sale.goodsBillDto, sale.manualPreferentialTotal,
        [&sale](const Decimal& used) { sale.manualPreferentialTotal = used; });
    recalc();
    requestSearchFocus();
}

QCoro::Task<void> BillEditSaleChangePage::doAddGoods(QString code)
{
    const core::Alive alive(this);
    const QString trimmed = code.trimmed();
    GoodsLines onBill = business().goodsBillDto.outDetail;
    auto scanning = ScanTool::scan(model::BillType::SaleChangeBill, this, *scanUi_, std::move(onBill), trimmed);
    auto lines = co_await std::move(scanning);
    if (!alive)
        co_return;
    if (!lines || lines->empty()) {
        requestSearchFocus();
        co_return;
    }
    addNewGoods(std::move(*lines));
}

QCoro::Task<void> BillEditSaleChangePage::chooseGoods()
{
    if (!selectGoods)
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
    if (!alive || !lines || lines->empty())
        co_return;
    for (auto& line : *lines)
        line.vchtype = model::wireText(model::BillType::SaleChangeBill);
    addNewGoods(std::move(*lines));
}

void BillEditSaleChangePage::addNewGoods(std::vector<model::GoodsDetailDto> lines)
{
    if (const auto index = business().addOrMergeGoodsList(std::move(lines), true))
        scrollToIndex(*index);
    startChangePreferential();
}

void BillEditSaleChangePage::setManualPreferential(const QString& text)
{
    business().manualPreferentialTotal = Decimal::parseOr0(text);
    startChangePreferential();
}

Decimal BillEditSaleChangePage::sumPosTotalValue() const
{
    return Decimal::parseOr0(const_cast<BillEditSaleChangePage*>(this)->business().sumPosTotal);
}

QString BillEditSaleChangePage::totalTitle() const { return exchangeTotalButton(sumPosTotalValue()).title; }
QString BillEditSaleChangePage::totalAmount() const { return exchangeTotalButton(sumPosTotalValue()).amount; }

void BillEditSaleChangePage::doSubmit() { detachChange(submit()); }

QCoro::Task<void> BillEditSaleChangePage::submit()
{
    if (submitting_)
        co_return;
    const core::Alive alive(this);
    submitting_ = true;
    struct Reset {
        core::Alive alive;
        bool* flag;
        ~Reset()
        {
            if (alive)
                *flag = false;
        }
    } reset{alive, &submitting_};

    model::GoodsBillDto& bill = business().goodsBillDto;
    model::GoodsBillDto checked = model::GoodsBillDto::fromMap(bill.toJson());
    const bool fine = co_await submit_->checkNextStepChange(checked);
    if (!alive || !fine)
        co_return;
    const VipGiveBack::Result given =
        VipGiveBack::forExchange(bill, billDetailDto_, storedValueScale_, sumPosTotalValue());
    vipAssertsBill_ = given.vipAssertsBill;

    const QString vchcode = bill.vchcode.value_or(QString());
    const QString vchtype = QStringLiteral("SaleChangeBill");
    const QString businessType = QStringLiteral("SaleNormal");
    const auto ways = co_await submit_->getPaywayList(vchcode, vchtype, businessType);
    if (!alive)
        co_return;
    const std::vector<settings::StorePayway> offered = ways ? ways->storePaywayList : std::vector<settings::StorePayway>{};
    const auto reference = std::find_if(offered.begin(), offered.end(),
                                        [](const settings::StorePayway& w) { return w.paywayType != 3; });
    QString error;
    if (!BillTool::setGoodsBill(bill, model::BillType::SaleChangeBill, &error)) {
        showToast(error);
        co_return;
    }
    model::GoodsBillDto copy = returnSubmitCopy(bill);
    if (offered.empty() || reference == offered.end() || !reference->id || reference->id->isEmpty()) {
        kit::ZeltoToast::showError(this, BillSubmit::kBadPayways);
        co_return;
    }
    if (!checkout_)
        co_return;
    CheckoutRequest request;
    request.billType = model::BillType::SaleChangeBill;
    request.bill = &copy;
    request.payways = offered;
    request.vip = business().vip;
    request.scoreConfiguration = business().scoreConfiguration;
    request.vipAssertsBill = vipAssertsBill_;
    request.backGoodsBillList = billDetailDto_.backGoodsBillList;
    const bool saved = co_await checkout_->openCheckout(std::move(request));
    if (!alive)
        co_return;
    bill.tips = copy.tips;
    if (!saved)
        co_return;
    if (kit::Navigator* nav = kit::Navigator::of(this))
        nav->pop();
}

// ---- the screen

QWidget* BillEditSaleChangePage::buildLeftBody()
{
    if (!hasRight_) {
        auto* refusal = changeLabel(noRightText, 28, QStringLiteral("#333333"));
        refusal->setObjectName(QStringLiteral("noChangeRightText"));
        refusal->setAlignment(Qt::AlignCenter);
        return refusal;
    }
    model::GoodsBillDto& bill = business().goodsBillDto;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);

    auto* inHead = new QHBoxLayout;
    inHead->addWidget(changeLabel(QStringLiteral("请选择换入商品"), 26, QStringLiteral("#333333"), true));
    inSummary_ = changeLabel(QString(), 22, QStringLiteral("#666666"));
    inHead->addWidget(inSummary_, 1);
    auto* fold = changeButton(QStringLiteral("收起"), [this] { toggleInDetail(); });
    fold->setObjectName(QStringLiteral("changeFold"));
    foldButton_ = fold;
    inHead->addWidget(fold);
    column->addLayout(inHead);
    auto* in = new BillEditSaleTableSelect(model::BillType::SaleBackBill, bill, nullptr);
    in->setObjectName(QStringLiteral("changeInTable"));
    in->rules().backQtyChange = [](model::GoodsDetailDto& line, const std::vector<model::GoodsDetailDto*>& details) {
        BackBillUtil::onQtyChange(line, details);
    };
    in->setOnChanged([this](model::GoodsBillDto&, bool) { startChangePreferential(); });
    inTable_ = in;
    column->addWidget(in, 1);

    auto* outHead = new QHBoxLayout;
    outHead->addWidget(changeLabel(QStringLiteral("请选择换出商品"), 26, QStringLiteral("#333333"), true));
    outSummary_ = changeLabel(QString(), 22, QStringLiteral("#666666"));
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
    scanBox->setStyleSheet(QStringLiteral("#changeScanBox { background: white; border: 1px solid #E0E0E0; border-radius: %1px; }")
                               .arg(ScreenAdapter::hi(8)));
    auto* scanRow = new QHBoxLayout(scanBox);
    scanRow->setContentsMargins(ScreenAdapter::wi(14), 0, ScreenAdapter::wi(10), 0);
    scanField_->setParent(scanBox);
    scanField_->setStyleSheet(QStringLiteral("background: transparent; color: #333333;"));
    scanRow->addWidget(scanField_, 1);
    searchRow->addWidget(scanBox);
    auto* choose = changeButton(selectGoodsTitle, [this] { detachChange(chooseGoods()); });
    choose->setObjectName(QStringLiteral("changeSelectGoods"));
    selectGoodsButton_ = choose;
    searchRow->addWidget(choose);
    searchRow->addStretch(1);
    column->addLayout(searchRow);
    auto* out = new BillEditSaleTable(model::BillType::SaleChangeBill, bill, tableScrollController());
    out->setObjectName(QStringLiteral("changeOutTable"));
    out->setOnChanged([this](model::GoodsBillDto&, bool) { startChangePreferential(); });
    outTable_ = out;
    column->addWidget(out, 1);
    return body;
}

QWidget* BillEditSaleChangePage::buildBottomBody()
{
    if (!hasSaleRight_)
        return nullptr;
    auto* bottom = new QWidget;
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(ScreenAdapter::wi(20), ScreenAdapter::h(10), ScreenAdapter::wi(20), ScreenAdapter::h(10));
    auto* memberBox = new QWidget;
    memberSlot_ = new QHBoxLayout(memberBox);
    memberSlot_->setContentsMargins(0, 0, 0, 0);
    row->addWidget(memberBox, 1);
    setMemberPanel(nullptr);
    row->addWidget(changeButton(BillActions::manualPreferentialTitle, [this] {
                                    checkout::InputBoardPage::Options o;
                                    o.initialText = business().manualPreferentialTotal.toQString();
                                    o.decimalPlaces = pricing::DecimalDisplayHelper::config().sysDigitalTotal;
                                    o.title = BillActions::manualPreferentialTitle;
                                    o.onSubmit = [this](const QString& text) { setManualPreferential(text); };
                                    checkout::InputBoardPage::showAlertDialog(this, std::move(o));
                                }));
    totalTitle_ = changeLabel(QString(), 30, QStringLiteral("#333333"), true);
    totalAmount_ = changeLabel(QString(), 30, QStringLiteral("#FF2626"), true);
    row->addWidget(totalAmount_);
    // The caption follows the direction of the money.
    kit::ZeltoButtonOptions o;
    auto* face = new QWidget;
    auto* faceRow = new QHBoxLayout(face);
    faceRow->setContentsMargins(0, 0, 0, 0);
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

void BillEditSaleChangePage::setMemberPanel(QWidget* panel)
{
    if (!memberSlot_) {
        delete panel;
        return;
    }
    if (memberPanel_) {
        // Out of the row at once; deleted on the next turn of the event loop.
        memberSlot_->removeWidget(memberPanel_);
        memberPanel_->hide();
        memberPanel_->deleteLater();
    }
    if (!panel) {
        panel = changeLabel(QStringLiteral("无会员"), 26, QStringLiteral("#666666"));
        panel->setObjectName(QStringLiteral("changeNoMember"));
    }
    memberPanel_ = panel;
    memberSlot_->addWidget(panel);
}

void BillEditSaleChangePage::toggleInDetail()
{
    inDetailExpanded_ = !inDetailExpanded_;
    rebuild();
}

void BillEditSaleChangePage::rebuild()
{
    if (auto* panel = qobject_cast<member::VipPanel*>(memberPanel_.data()))
        panel->setMember(business().vip);
    if (inTable_) {
        inTable_->setVisible(inDetailExpanded_);
        inTable_->refresh();
    }
    if (foldButton_)
        foldButton_->setText(inDetailExpanded_ ? QStringLiteral("收起") : QStringLiteral("展开"));
    if (outTable_)
        outTable_->refresh();
    const ExchangeTotalButton b = exchangeTotalButton(sumPosTotalValue());
    if (totalTitle_)
        totalTitle_->setText(b.title);
    if (totalAmount_)
        totalAmount_->setText(b.amount);
}

void BillEditSaleChangePage::showToast(const QString& text) { kit::ZeltoToast::showInfo(this, text); }

} // namespace sale
