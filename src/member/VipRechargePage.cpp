#include "member/VipRechargePage.h"

#include "core/Alive.h"
#include "core/NumberText.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/SelectDialogs.h"
#include "member/MemberPaymentOpener.h"
#include "member/VipSearchDialogs.h"

#include <QButtonGroup>
#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace member::recharge {

namespace {

QString balanceText(const VipWithLevelAssertsRightsCardDTO& vip)
{
    const double total = vip.ssVipAsserts ? vip.ssVipAsserts->totalMoney() : 0.0;
    return QStringLiteral("￥") + core::NumberText::qOfDouble(total);
}

QPushButton* linkButton(const QString& text)
{
    auto* b = new QPushButton(text);
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("color:#2F6FED;"));
    return b;
}

} // namespace

VipRechargePage::VipRechargePage(VipWithLevelAssertsRightsCardDTO vip, std::optional<RechargeDisplay> display,
                                 QWidget* parent)
    : kit::BaseStatefulPage(kit::PageOptions{}, parent)
{
    state_ = new RechargePageState(std::move(vip), display ? std::move(*display) : RechargeDisplay::fromTill(), this);
    connect(state_, &RechargePageState::changed, this, &VipRechargePage::refresh);
}

QCoro::Task<void> VipRechargePage::open(QWidget* from, VipWithLevelAssertsRightsCardDTO vip)
{
    QWidget* page = new VipRechargePage(std::move(vip));
    const QWidget* context = from;
    co_await kit::NavigateUtil::navigateTo(context, page);
}

QCoro::Task<void> VipRechargePage::openFromHome(QWidget* from)
{
    const QPointer<QWidget> at(from);
    VipSearchOptions options;
    options.jumpToAdd = true;
    auto vip = co_await searchVip(from, options);
    if (!at || !vip || (vip->vip && vip->vip->expired.value_or(false)))
        co_return;
    co_await open(at.data(), std::move(*vip));
}

std::optional<QCoro::Task<void>> VipRechargePage::onInitState() { return state_->loadStrategies(); }

QWidget* VipRechargePage::buildTopBody()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->addWidget(new QLabel(QStringLiteral("👤")));
    name_ = new QLabel;
    name_->setStyleSheet(QStringLiteral("font-weight:bold;"));
    row->addWidget(name_);
    row->addWidget(new QLabel(QStringLiteral("|")));
    phone_ = new QLabel;
    row->addWidget(phone_);
    row->addWidget(new QLabel(QStringLiteral("|")));
    row->addWidget(new QLabel(QStringLiteral("当前储值金额：")));
    balance_ = new QLabel;
    balance_->setStyleSheet(QStringLiteral("color:#E53935;font-weight:bold;"));
    row->addWidget(balance_);
    row->addStretch(1);
    auto* change = new QPushButton(QStringLiteral("更换会员"));
    connect(change, &QPushButton::clicked, this, [this] { QCoro::Task<void> t = changeMember(); });
    row->addWidget(change);
    refresh();
    return bar;
}

QWidget* VipRechargePage::buildLeftBody()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(new QLabel(QStringLiteral("选择赠送方案")));
    gears_ = new QListWidget;
    connect(gears_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = gears_->row(item);
        if (row >= 0 && row < static_cast<int>(state_->visible().size()))
            state_->tapGear(state_->visible()[static_cast<std::size_t>(row)]);
    });
    column->addWidget(gears_, 1);

    auto amountColumn = [this](const QString& label, QLineEdit*& field, std::vector<QPushButton*>& keys,
                               std::initializer_list<int> values, bool gift) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(label));
        field = new QLineEdit(QStringLiteral("0"));
        field->setMaxLength(RechargePageState::kMaxAmountChars);
        QLineEdit* f = field;
        connect(field, &QLineEdit::textEdited, this, [this, f, gift](const QString& typed) {
            const QString before = gift ? state_->giftText() : state_->amountText();
            const QString kept = RechargePageState::editAmount(before, typed);
            if (gift)
                state_->setGiftText(kept);
            else
                state_->setAmountText(kept);
            if (f->text() != kept)
                f->setText(kept);
        });
        auto* keyRow = new QHBoxLayout;
        for (int v : values) {
            auto* key = new QPushButton(QStringLiteral("￥") + QString::number(v));
            connect(key, &QPushButton::clicked, this, [this, v, gift] {
                if (gift) {
                    if (state_->giftEditable())
                        state_->setGiftText(QString::number(v));
                } else {
                    state_->setAmountText(QString::number(v));
                }
            });
            keys.push_back(key);
            keyRow->addWidget(key);
        }
        box->addWidget(field);
        box->addLayout(keyRow);
        return box;
    };
    auto* fields = new QHBoxLayout;
    fields->addLayout(amountColumn(QStringLiteral("充值金额"), amount_, amountKeys_, {100, 200, 500, 1000}, false));
    fields->addLayout(amountColumn(QStringLiteral("赠送金额"), gift_, giftKeys_, {5, 10, 50, 100}, true));
    column->addLayout(fields);

    column->addWidget(new QLabel(QStringLiteral("赠送商品")));
    auto* goodsRow = new QHBoxLayout;
    goods_ = new QLabel;
    goods_->setMinimumWidth(10);
    goodsRow->addWidget(goods_, 1);
    auto* changeGoods = linkButton(QStringLiteral("更换赠品"));
    connect(changeGoods, &QPushButton::clicked, this, [this] { QCoro::Task<void> t = changeGiftGoods(); });
    goodsRow->addWidget(changeGoods);
    column->addLayout(goodsRow);
    refresh();
    return body;
}

QWidget* VipRechargePage::buildBottomBody()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    memo_ = new QLabel;
    memo_->setMaximumWidth(400);
    row->addWidget(memo_);
    memoLink_ = linkButton(QString());
    connect(memoLink_, &QPushButton::clicked, this, [this] { QCoro::Task<void> t = editMemo(); });
    row->addWidget(memoLink_);
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("应付：")));
    due_ = new QLabel;
    due_->setStyleSheet(QStringLiteral("color:#E53935;"));
    row->addWidget(due_);
    auto* confirmButton = new QPushButton(QStringLiteral("确认充值"));
    connect(confirmButton, &QPushButton::clicked, this, [this] { QCoro::Task<void> t = confirm(); });
    row->addWidget(confirmButton);
    refresh();
    return bar;
}

QPushButton* VipRechargePage::quickKey(bool gift, int index) const
{
    const auto& keys = gift ? giftKeys_ : amountKeys_;
    return index >= 0 && index < static_cast<int>(keys.size()) ? keys[static_cast<std::size_t>(index)] : nullptr;
}

void VipRechargePage::refresh()
{
    const auto& vip = state_->vip();
    if (name_) {
        name_->setText(vip.vip ? vip.vip->name.value_or(QString()) : QString());
        phone_->setText(vip.vip ? vip.vip->phone.value_or(QString()) : QString());
        balance_->setText(balanceText(vip));
    }
    if (gears_) {
        gears_->clear();
        for (const Gear& g : state_->visible()) {
            const bool chosen = state_->currentGear() && *state_->currentGear() == g;
            gears_->addItem((chosen ? QStringLiteral("◉ ") : QStringLiteral("○ ")) + g.title() + QLatin1Char('\n')
                            + g.description());
        }
        if (!state_->visible().empty())
            gears_->scrollToItem(gears_->item(static_cast<int>(
                std::min<long long>(state_->jumpIndex(), static_cast<long long>(state_->visible().size()) - 1))),
                                 QAbstractItemView::PositionAtTop);
    }
    if (amount_ && amount_->text() != state_->amountText())
        amount_->setText(state_->amountText());
    if (gift_) {
        if (gift_->text() != state_->giftText())
            gift_->setText(state_->giftText());
        gift_->setEnabled(state_->giftEditable());
        for (QPushButton* k : giftKeys_)
            k->setEnabled(state_->giftEditable());
    }
    if (goods_)
        goods_->setText(state_->giftGoodsText());
    if (memo_) {
        memo_->setText(state_->memo);
        memoLink_->setText(state_->memo.isEmpty() ? QStringLiteral("点击填写备注") : QStringLiteral("查看"));
        due_->setText(QStringLiteral("￥") + QString::number(state_->amount()));
    }
}

QCoro::Task<void> VipRechargePage::editMemo()
{
    const core::Alive alive(this);
    const QString before = state_->memo;
    const QString text = co_await kit::MemoInputDialog::ask(this, before);
    if (!alive)
        co_return;
    state_->memo = text;
    refresh();
}

QCoro::Task<void> VipRechargePage::changeMember()
{
    const core::Alive alive(this);
    VipSearchOptions options;
    options.showExpiredDialog = true;
    auto vip = co_await searchVip(this, options);
    if (!alive || !vip)
        co_return;
    co_await state_->changeMember(std::move(*vip));
}

QCoro::Task<void> VipRechargePage::changeGiftGoods()
{
    const core::Alive alive(this);
    const auto options = state_->giftOptions();
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("选择赠品"));
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(new QLabel(QStringLiteral("选择赠品")));
    auto* group = new QButtonGroup(dialog);
    for (std::size_t i = 0; i < options.size(); ++i) {
        auto* radio = new QRadioButton(formatGoodsName(options[i].details));
        radio->setChecked(options[i].isCurrent && !group->checkedButton());
        group->addButton(radio, static_cast<int>(i));
        column->addWidget(radio);
    }
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    auto* ok = new QPushButton(QStringLiteral("确定"));
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    QPointer<QButtonGroup> picks(group);
    int chosen = -1;
    connect(dialog, &QDialog::accepted, this, [picks, &chosen] {
        if (picks)
            chosen = picks->checkedId();
    });
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (!alive || result != QDialog::Accepted || chosen < 0 || chosen >= static_cast<int>(options.size()))
        co_return;
    state_->chooseGiftOption(options[static_cast<std::size_t>(chosen)]);
}

QCoro::Task<void> VipRechargePage::confirm()
{
    if (settling_)
        co_return; // a second confirm while the payment is up sends nothing
    if (const auto refusal = state_->confirmRefusal()) {
        kit::ZeltoToast::show(this, *refusal);
        co_return;
    }
    const auto opener = memberPaymentOpener();
    if (!opener)
        co_return; // no payment page in this build: nothing can be taken
    const core::Alive alive(this);
    settling_ = true;
    auto* settlement = new RechargeSettlement(state_->settlementArgs(), RechargeServices::fromTill(this), this);
    co_await settlement->prepareGiftBill(std::nullopt);
    if (!alive)
        co_return;
    const bool recharged = co_await opener(this, settlement->paymentRequest());
    if (!alive)
        co_return;
    settlement->deleteLater();
    settling_ = false;
    co_await state_->afterSettlement(recharged);
}

} // namespace member::recharge
