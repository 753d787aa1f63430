#include "sale/BillEditSaleBackPage.h"

#include "core/Alive.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "member/VipPanel.h"
#include "member/VipSearchDialogs.h"
#include "model/calls/BillModelOther.h"
#include "sale/BillEditSaleTableSelect.h"
#include "sale/BillSubmit.h"
#include "sale/BillTool.h"
#include "sale/ReturnLines.h"
#include "sale/ReturnRules.h"
#include "sale/ReturnScreenParts.h"
#include "sale/SalePageParts.h"
#include "settings/PermissionDto.h"
#include "settings/SpTool.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sale {

using kit::ScreenAdapter;

namespace {

QLabel* backLabel(const QString& text, double fontSize, const QString& color, bool bold = false)
{
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setPixelSize(qMax(1, qRound(ScreenAdapter::sp(fontSize))));
    f.setBold(bold);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return label;
}

void detachBack(QCoro::Task<void>&& task) { std::move(task).then([] {}); }

} // namespace

BillEditSaleBackPage::BillEditSaleBackPage(model::OrderBillItem source, QWidget* parent)
    : SaleBusinessPage(SaleScreen::back, parent)
    , source_(std::move(source))
    , ui_(std::make_unique<ReturnScreenSubmitUi>(*this))
{
    setObjectName(QStringLiteral("BillEditSaleBackPage"));
    business().billType = model::BillType::SaleBackBill;
    submit_ = new BillSubmit(business(), *ui_, nullptr, this);
    const settings::PermissionDto rights = settings::SpTool::getPermission();
    hasBackRight_ = settings::PermissionDto::granted(rights.recordsheetSaleBackBillcreate);
    hasSaleRight_ = settings::PermissionDto::granted(rights.recordsheetSaleBillcreate);
    ensureBuilt();
    // The sale's member, found by its phone exactly and shown without the
    // clear button.
    searchVip = &findSourceMember;
    setMemberPanel(makeSourceMemberPanel(this, [this] { rebuild(); }));
    rebuild();
}

BillEditSaleBackPage::~BillEditSaleBackPage()
{
    delete submit_;
    submit_ = nullptr;
}

std::optional<QCoro::Task<void>> BillEditSaleBackPage::onInitState() { return loadData(); }

SubmitUi& BillEditSaleBackPage::submitUi() { return *ui_; }

QCoro::Task<void> BillEditSaleBackPage::loadData()
{
    const core::Alive alive(this);
    business().loadData();
    const QString vchcode = source_.vchcode;
    auto answer = co_await model::BillModelOther::getGoodsDetailsAndPreferential(this, vchcode);
    if (!alive || !answer.ok())
        co_return; // the request layer showed why; the bill stays empty
    billDetailDto_ = std::move(answer.value());
    model::GoodsBillDto& bill = business().goodsBillDto;
    const model::GoodsBillDto sold = billDetailDto_.billDetail.value_or(model::GoodsBillDto());
    if (billDetailDto_.vipBillInfo) {
        bill.vipBillInfo = billDetailDto_.vipBillInfo;
        storedValueScale_ = returnStoredValueScale(sold);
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
    bill.sourcePayment = returnSourcePayments(sold, bill.originalCurrencyGivePreferentialTotal);
    business().reCalcStatisticAndResetSecondaryScreen();
    if (table_)
        table_->setBill(bill);
    rebuild();
}

void BillEditSaleBackPage::doSubmit() { detachBack(submit()); }

QCoro::Task<void> BillEditSaleBackPage::submit()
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
    bool alert = false;
    if (const auto refusal = checkReturnNextStep(bill, &alert)) {
        if (alert) {
            kit::PosAlertOptions o;
            o.showCancel = false;
            const std::optional<QString> text = *refusal;
            co_await kit::ZeltoPosAlertDialog::showAlertDialog(this, text, o);
        } else {
            showToast(*refusal);
        }
        co_return;
    }
    const VipGiveBack::Result given = VipGiveBack::forReturn(bill, billDetailDto_, storedValueScale_);
    wholeReturn_ = given.wholeReturn;
    vipAssertsBill_ = given.vipAssertsBill;

    const QString vchcode = bill.vchcode.value_or(QString());
    const QString vchtype = QStringLiteral("SaleBackBill");
    const QString businessType = QStringLiteral("SaleNormal");
    const auto ways = co_await submit_->getPaywayList(vchcode, vchtype, businessType);
    if (!alive || !ways)
        co_return;
    QString error;
    if (!BillTool::setGoodsBill(bill, model::BillType::SaleBackBill, &error)) {
        showToast(error);
        co_return;
    }
    model::GoodsBillDto copy = returnSubmitCopy(bill);
    if (!checkout_)
        co_return;
    CheckoutRequest request;
    request.billType = model::BillType::SaleBackBill;
    request.bill = &copy;
    request.payways = ways->storePaywayList;
    request.vip = business().vip;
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

QWidget* BillEditSaleBackPage::buildLeftBody()
{
    if (!hasBackRight_) {
        auto* refusal = backLabel(noRightText, 28, QStringLiteral("#333333"));
        refusal->setObjectName(QStringLiteral("noBackRightText"));
        refusal->setAlignment(Qt::AlignCenter);
        return refusal;
    }
    auto* table = new BillEditSaleTableSelect(business(), tableScrollController());
    table->setObjectName(QStringLiteral("saleBackTable"));
    table->rules().backQtyChange = [](model::GoodsDetailDto& line, const std::vector<model::GoodsDetailDto*>& details) {
        BackBillUtil::onQtyChange(line, details);
    };
    table->rules().toast = [this](const QString& text) { showToast(text); };
    table_ = table;
    return table;
}

QWidget* BillEditSaleBackPage::buildBottomBody()
{
    if (!hasSaleRight_)
        return nullptr;
    auto* bottom = new QWidget;
    auto* column = new QVBoxLayout(bottom);
    column->setContentsMargins(ScreenAdapter::wi(20), 0, ScreenAdapter::wi(20), ScreenAdapter::h(10));
    summary_ = backLabel(QString(), 24, QStringLiteral("#333333"));
    summary_->setObjectName(QStringLiteral("saleBackSummary"));
    summary_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(summary_);

    auto* row = new QHBoxLayout;
    column->addLayout(row);
    auto* memberBox = new QWidget;
    memberSlot_ = new QHBoxLayout(memberBox);
    memberSlot_->setContentsMargins(0, 0, 0, 0);
    row->addWidget(memberBox, 2);
    setMemberPanel(nullptr);

    payPanel_ = new QWidget;
    auto* payColumn = new QVBoxLayout(payPanel_);
    payColumn->addWidget(backLabel(QStringLiteral("原单支付方式"), 24, QStringLiteral("#666666")));
    payGrid_ = new QGridLayout;
    payColumn->addLayout(payGrid_);
    row->addWidget(payPanel_, 3);

    kit::ZeltoButtonOptions o;
    o.text = QStringLiteral("退款");
    o.fontSize = 30;
    o.height = ScreenAdapter::h(90);
    o.backgroundColor = QColor("#3478FF");
    o.textColor = QColor("#FFFFFF");
    o.foregroundColor = QColor("#FFFFFF");
    o.onPressed = [this] { doSubmit(); };
    auto* total = new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton, o);
    total->setObjectName(QStringLiteral("saleBackTotal"));
    totalButton_ = total;
    totalAmount_ = backLabel(QStringLiteral("¥0"), 30, QStringLiteral("#FF2626"), true);
    row->addWidget(totalAmount_);
    row->addWidget(total);
    return bottom;
}

void BillEditSaleBackPage::setMemberPanel(QWidget* panel)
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
        panel = backLabel(memberNoneText, 26, QStringLiteral("#666666"));
        panel->setObjectName(QStringLiteral("saleBackNoMember"));
    }
    memberPanel_ = panel;
    memberSlot_->addWidget(panel);
}

void BillEditSaleBackPage::rebuild()
{
    if (auto* panel = qobject_cast<member::VipPanel*>(memberPanel_.data()))
        panel->setMember(business().vip);
    SaleBusiness& sale = business();
    if (summary_)
        summary_->setText(returnSummary(sale.sumQty, sale.sumPosTotal));
    if (totalAmount_)
        totalAmount_->setText(QStringLiteral("¥") + sale.sumPosTotal);
    if (table_)
        table_->refresh();
    if (!payGrid_)
        return;
    while (QLayoutItem* item = payGrid_->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    int i = 0;
    for (const auto& p : sale.goodsBillDto.sourcePayment) {
        auto* entry = backLabel(sourcePaymentText(p), 22, QStringLiteral("#333333"));
        entry->setObjectName(QStringLiteral("sourcePayment"));
        payGrid_->addWidget(entry, i / 2, i % 2);
        ++i;
    }
}

QStringList BillEditSaleBackPage::sourcePaymentTexts() const
{
    QStringList out;
    for (const auto& p : const_cast<BillEditSaleBackPage*>(this)->business().goodsBillDto.sourcePayment)
        out << sourcePaymentText(p);
    return out;
}

void BillEditSaleBackPage::showToast(const QString& text) { kit::ZeltoToast::showInfo(this, text); }

} // namespace sale
