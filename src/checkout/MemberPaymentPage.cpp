#include "checkout/MemberPaymentPage.h"

#include "checkout/PaymentPanel.h"
#include "core/Alive.h"
#include "devices/display/SecondaryScreen.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/EtypeSelector.h"
#include "kit/pages/SelectDialogs.h"
#include "checkout/StoredValueCheck.h"
#include "member/MemberPageOpeners.h"
#include "member/RechargeSettlement.h"
#include "member/SVipLevelSelectPage.h"
#include "member/VipAddPage.h"
#include "settings/SpTool.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace checkout {

namespace {

std::vector<settings::StorePayway> memberPaymentWays()
{
    const auto store = settings::SpTool::getStoreInfo();
    if (!store || !store->paywayList)
        return {};
    return *store->paywayList;
}

} // namespace

MemberPaymentPage::MemberPaymentPage(member::MemberPaymentRequest request, MemberPaymentServices services,
                                     QWidget* parent)
    : kit::BaseStatefulPage(kit::PageOptions{}, parent)
{
    // Without services of the caller's own, the till's speak and toast over
    // this page.
    if (!services.scan)
        services = MemberPaymentServices::fromTill(this);
    payment_ = new MemberPayment(std::move(request), memberPaymentWays(), std::move(services), this);
    connect(payment_, &MemberPayment::changed, this, &MemberPaymentPage::refresh);
}

QCoro::Task<bool> MemberPaymentPage::open(QWidget* from, member::MemberPaymentRequest request)
{
    QWidget* shown = new MemberPaymentPage(std::move(request), MemberPaymentServices{});
    const QWidget* context = from;
    const QVariant result = co_await kit::NavigateUtil::navigateTo(context, shown);
    co_return result.isValid() && result.toBool();
}

QWidget* MemberPaymentPage::buildAppBar()
{
    auto* bar = new QWidget;
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, Qt::white);
    bar->setPalette(pal);
    auto* row = new QHBoxLayout(bar);
    auto* back = new QPushButton(QStringLiteral("←"));
    back->setFlat(true);
    back->setObjectName(QStringLiteral("memberPaymentBack"));
    connect(back, &QPushButton::clicked, this, [this] { handleBack(); });
    back_ = back;
    row->addWidget(back);
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("收银机")));
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("业务员:")));
    auto* pick = new QPushButton;
    pick->setFlat(true);
    salesman_ = new QLabel;
    auto* pickRow = new QHBoxLayout(pick);
    pickRow->setContentsMargins(4, 0, 4, 0);
    pickRow->addWidget(salesman_);
    pickRow->addWidget(new QLabel(QStringLiteral("▾")));
    pick->setMinimumWidth(120);
    connect(pick, &QPushButton::clicked, this, &MemberPaymentPage::chooseSalesman);
    row->addWidget(pick);
    refresh();
    return bar;
}

QCoro::Task<bool> MemberPaymentPage::backWillPop()
{
    // A payment or its save in flight: its answer must find the page.
    if (payment_->busy()) {
        kit::ZeltoToast::show(this, MemberPayment::busyMessage);
        co_return false;
    }
    if (!payment_->paidUnsaved() && !payment_->outcomeUnknown())
        co_return true;
    const core::Alive alive(this);
    kit::AlertDialogOptions o;
    o.title = QStringLiteral("提示");
    o.content = payment_->paidUnsaved() ? MemberPayment::leaveUnsavedQuestion : MemberPayment::leaveUnknownQuestion;
    o.actionLabels = QStringList{QStringLiteral("取消"), QStringLiteral("离开")};
    o.dismissOnTouchOutside = false;
    const QVariant chosen = co_await kit::DialogUtil::showAlertDialog(this, o);
    if (!alive || !chosen.isValid() || chosen.toInt() != 1 || payment_->busy())
        co_return false;
    payment_->logLeftOpen();
    co_return true;
}

void MemberPaymentPage::chooseSalesman()
{
    kit::ZeltoDialog dialog(this);
    QPointer<MemberPaymentPage> self(this);
    dialog.child = new kit::EtypeSelector([self](const QWidget* context, const settings::StoreEtype& etype) {
        if (self) {
            self->payment_->setSalesman(etype);
            self->refresh();
        }
        kit::ZeltoDialog::closeDialogOf(const_cast<QWidget*>(context));
    });
    dialog.showDetached();
}

QWidget* MemberPaymentPage::buildLeftBody()
{
    const member::MemberPaymentRequest& r = payment_->request();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    auto* avatar = new QLabel(QStringLiteral("👤"));
    column->addWidget(avatar, 0, Qt::AlignHCenter);
    auto addPair = [this, column](const QString& title, const QString& value) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(title));
        auto* v = new QLabel(value);
        info_.push_back(v);
        row->addWidget(v, 1);
        column->addLayout(row);
    };
    addPair(QStringLiteral("会员姓名："), r.name);
    addPair(QStringLiteral("会员电话："), r.phone);
    addPair(QStringLiteral("会员等级："), r.levelName);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    if (!r.rows.empty()) {
        for (const auto& [label, value] : r.rows)
            addPair(label, value);
    } else {
        addPair(QStringLiteral("会员定价："), r.priceText);
        addPair(QStringLiteral("会员到期时间:"), r.validityEnd);
        if (r.credit > core::Decimal(0))
            addPair(QStringLiteral("未到期会费折算：￥"), r.credit.toQString());
    }
    auto* dotted = new QFrame;
    dotted->setFrameShape(QFrame::HLine);
    dotted->setFrameShadow(QFrame::Sunken);
    column->addWidget(dotted);
    auto* dueRow = new QHBoxLayout;
    dueRow->addWidget(new QLabel(QStringLiteral("应收金额")));
    dueRow->addStretch(1);
    auto* due = new QLabel(QStringLiteral("￥") + r.due.toQString());
    info_.push_back(due);
    dueRow->addWidget(due);
    column->addLayout(dueRow);
    column->addStretch(1);
    return body;
}

QStringList MemberPaymentPage::infoTexts() const
{
    QStringList out;
    for (const QLabel* l : info_)
        out << l->text();
    return out;
}

PaymentPanelInputs MemberPaymentPage::panelInputs()
{
    QPointer<MemberPaymentPage> self(this);
    PaymentPanelInputs in;
    in.isCombiPay = payment_->isCombiPay();
    in.onSubmit = [self] {
        if (self)
            QCoro::Task<bool> running = self->submit();
    };
    in.onTips = [self]() {
        if (!self)
            return;
        [](QPointer<MemberPaymentPage> page) -> QCoro::Task<void> {
            const QString before = page->payment_->memo;
            const QString text = co_await kit::MemoInputDialog::ask(page.data(), before);
            if (page)
                page->payment_->memo = text;
        }(self);
    };
    in.payTotal = payment_->request().due;
    in.onChange = [self](const PaymentEditChange& change) {
        if (!self)
            return;
        self->payment_->onChange(change);
        if (self->panel_)
            self->panel_->update(self->panelInputs());
    };
    in.paymentList = payment_->lines();
    in.pettyCash = payment_->change();
    in.isPrint = payment_->isPrint();
    return in;
}

QWidget* MemberPaymentPage::buildRightBody()
{
    panel_ = new PaymentPanel(panelInputs());
    return panel_;
}

void MemberPaymentPage::refresh()
{
    if (salesman_) {
        const auto& s = payment_->salesman();
        const QString name = s ? s->etypeName.value_or(QString()) : QString();
        salesman_->setText(name.isEmpty() ? QStringLiteral("无") : name);
    }
}

QCoro::Task<bool> MemberPaymentPage::submit()
{
    const core::Alive alive(this);
    if (const auto& before = payment_->request().beforeSubmit) {
        if (payment_->busy())
            co_return false;
        const bool goOn = co_await before(this);
        if (!alive || !goOn)
            co_return false;
    }
    const bool recorded = co_await payment_->submit();
    if (!alive)
        co_return recorded;
    if (panel_)
        panel_->update(panelInputs());
    if (recorded)
        kit::NavigateUtil::pop(this, true);
    co_return recorded;
}

void installMemberOpeners()
{
    member::memberPaymentOpener() = [](QWidget* from, member::MemberPaymentRequest request) {
        return MemberPaymentPage::open(from, std::move(request));
    };
    // A recharge has a missing payment password set before the money is taken.
    member::recharge::rechargeHooks().setPassword = [](QWidget* from, QString vipId) {
        return StorePayDialog::showStorePageSet(from, std::move(vipId));
    };
    member::MemberPageOpeners& o = member::memberPageOpeners();
    o.addVip = [](QWidget* from, QString phone) -> QCoro::Task<std::optional<QString>> {
        const std::optional<QString> noId;
        co_return co_await member::VipAddPage::open(from, noId, phone);
    };
    o.renewVip = [](QWidget* from, QString vipId) -> QCoro::Task<void> {
        devices::display::SecondaryScreenPlugin::hide();
        co_await member::SVipLevelSelectPage::open(from, vipId);
        devices::display::SecondaryScreenPlugin::showSecondaryScreenImage();
    };
}

} // namespace checkout
