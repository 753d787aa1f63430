/*
 * Builds the recharge page and keeps it in step with RechargePageState, which holds the member,
 * the strategies, the amounts, the gift goods and the memo. Input handlers write to the state, and
 * refresh copies the state back into the widgets whenever it signals a change. Each of the three
 * build methods fills its own part by calling refresh at the end. confirm checks the state,
 * prepares a settlement, waits for the payment opener and passes the outcome back to the state.
 * Handlers that wait check that the page still lives before they touch it again.
 */
#include "member/VipRechargePage.h"

#include "core/Alive.h"
#include "core/NumberText.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/icons/IconFont.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/BaseCommonDialog.h"
#include "kit/pages/SelectDialogs.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "member/MemberPaymentOpener.h"
#include "member/VipSearchDialogs.h"

#include <QButtonGroup>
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

using kit::ScreenAdapter;

const QString kRechargeBlue = QStringLiteral("#3478FF");
const QString kRechargeRed = QStringLiteral("#FF4141");

// A member without an asset record shows a balance of zero.
QString balanceText(const VipWithLevelAssertsRightsCardDTO& vip)
{
    const double total = vip.ssVipAsserts ? vip.ssVipAsserts->totalMoney() : 0.0;
    return QStringLiteral("￥") + core::NumberText::qOfDouble(total);
}

// The size is held at 1 or more, because QFont refuses a pixel size of zero.
QFont rechargeFont(double size, bool bold = false)
{
    QFont f;
    f.setPixelSize(qMax(1, qRound(ScreenAdapter::sp(size))));
    f.setBold(bold);
    return f;
}

// The background is transparent so that the white card or grey box behind the text shows through.
QLabel* rechargeLabel(const QString& text, double size, const QString& color = QStringLiteral("#333333"),
                      bool bold = false)
{
    auto* label = new QLabel(text);
    label->setFont(rechargeFont(size, bold));
    label->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(color));
    return label;
}

// The kit's buttons: filled blue for the page's action, outlined blue for
// the others, a link without a frame.
enum class RechargeButton { filled, outlined, link };

// The height counts only for the filled and outlined kinds; link callers pass 0 and nothing reads
// it.
QPushButton* rechargeButton(const QString& text, RechargeButton kind, double height = 64, double size = 24)
{
    auto* b = new QPushButton(text);
    b->setFont(rechargeFont(size, kind == RechargeButton::filled));
    b->setCursor(Qt::PointingHandCursor);
    // Without this a click could take the keyboard focus away from the amount field being typed
    // in.
    b->setFocusPolicy(Qt::NoFocus);
    const int radius = ScreenAdapter::hi(8);
    switch (kind) {
    case RechargeButton::filled:
        b->setFixedHeight(ScreenAdapter::hi(height));
        b->setStyleSheet(QStringLiteral("QPushButton{color:white;background:%1;border:none;border-radius:%2px;padding:0 %3px;}"
                                        "QPushButton:disabled{background:#A9C4FF;}")
                             .arg(kRechargeBlue)
                             .arg(radius)
                             .arg(ScreenAdapter::wi(40)));
        break;
    case RechargeButton::outlined:
        b->setFixedHeight(ScreenAdapter::hi(height));
        // `arg` fills every place with the lowest number, so the one blue value serves both the
        // text and the border.
        b->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:white;border:1px solid %1;border-radius:%2px;"
                                        "padding:0 %3px;}"
                                        "QPushButton:disabled{color:#BBBBBB;background:#F5F5F5;border-color:#E1E1E5;}")
                             .arg(kRechargeBlue)
                             .arg(radius)
                             .arg(ScreenAdapter::wi(20)));
        break;
    case RechargeButton::link:
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;}").arg(kRechargeBlue));
        break;
    }
    return b;
}

// A white card of the page's grey ground.
QWidget* rechargeCard()
{
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("rechargeCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the white ground and the rounded corners on the card; a bare rule
    // would reach its child widgets too.
    card->setStyleSheet(QStringLiteral("#rechargeCard{background:white;border-radius:%1px;}").arg(ScreenAdapter::hi(10)));
    return card;
}

QWidget* rechargeDivider()
{
    auto* line = new QWidget;
    line->setFixedSize(1, ScreenAdapter::hi(30));
    line->setStyleSheet(QStringLiteral("background:#E1E1E5;"));
    return line;
}

// "选择赠品": one row per option with its radio mark and goods text;
// "取消" closes with nothing, "确定" with the selected option's index.
class GiftGoodsDialog : public kit::BaseCommonDialog {
public:
    GiftGoodsDialog(QStringList rows, int selected) : rows_(std::move(rows)), selected_(selected) {}

protected:
    double dialogWidth() const override { return ScreenAdapter::w(760); }
    double dialogHeight() const override { return ScreenAdapter::h(620); }
    QString title() const override { return QStringLiteral("选择赠品"); }
    QWidget* buildContent() override
    {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(ScreenAdapter::wi(30), ScreenAdapter::hi(20), ScreenAdapter::wi(30), ScreenAdapter::hi(20));
        auto* group = new QButtonGroup(body);
        for (int i = 0; i < rows_.size(); ++i) {
            auto* radio = new QRadioButton(rows_[i]);
            radio->setFont(rechargeFont(24));
            radio->setMinimumHeight(ScreenAdapter::hi(60));
            // With `selected_` at -1 no row starts checked.
            radio->setChecked(i == selected_);
            // The row number is the button's id, so checkedId gives back the index into the rows.
            group->addButton(radio, i);
            column->addWidget(radio);
        }
        column->addStretch(1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* cancel = rechargeButton(QStringLiteral("取消"), RechargeButton::outlined);
        auto* ok = rechargeButton(QStringLiteral("确定"), RechargeButton::filled);
        connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(); });
        // With no row checked checkedId is -1, which is still a valid value; changeGiftGoods turns
        // it away by its range check.
        connect(ok, &QPushButton::clicked, this, [this, group] { closeDialog(group->checkedId()); });
        buttons->addWidget(cancel);
        buttons->addWidget(ok);
        column->addLayout(buttons);
        return body;
    }

private:
    QStringList rows_;
    int selected_;
};

} // namespace

// A display handed in is used as it is, otherwise the till supplies one. After this the page
// redraws on the state's changed signal, so code that goes through the state's setters need not
// call refresh.
VipRechargePage::VipRechargePage(VipWithLevelAssertsRightsCardDTO vip, std::optional<RechargeDisplay> display,
                                 QWidget* parent)
    : kit::BaseStatefulPage(kit::PageOptions{}, parent)
{
    state_ = new RechargePageState(std::move(vip), display ? std::move(*display) : RechargeDisplay::fromTill(), this);
    connect(state_, &RechargePageState::changed, this, &VipRechargePage::refresh);
}

// Passes no display, so a page opened this way takes the till's.
QCoro::Task<void> VipRechargePage::open(QWidget* from, VipWithLevelAssertsRightsCardDTO vip)
{
    QWidget* page = new VipRechargePage(std::move(vip));
    const QWidget* context = from;
    co_await kit::NavigateUtil::navigateTo(context, page);
}

// Starts with a member search and opens the page only for a member that was found and is not
// marked expired; a missing mark counts as not expired. The starting widget is watched with a
// QPointer, since it may be destroyed while the search is up.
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

// The labels are made empty and filled by the refresh at the end. refresh tests only name_ before
// it writes name_, phone_ and balance_, so these three have to be created together, before that
// call.
QWidget* VipRechargePage::buildTopBody()
{
    auto* bar = rechargeCard();
    bar->setFixedHeight(ScreenAdapter::hi(110));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(ScreenAdapter::wi(30), 0, ScreenAdapter::wi(30), 0);
    row->setSpacing(ScreenAdapter::wi(20));
    auto* avatar = new kit::IconFont(kit::IconNames::morentouxiang, ScreenAdapter::sp(64));
    avatar->setObjectName(QStringLiteral("rechargeAvatar"));
    row->addWidget(avatar);
    name_ = rechargeLabel(QString(), 30, QStringLiteral("#333333"), true);
    row->addWidget(name_);
    row->addWidget(rechargeDivider());
    phone_ = rechargeLabel(QString(), 28, QStringLiteral("#666666"));
    row->addWidget(phone_);
    row->addWidget(rechargeDivider());
    row->addWidget(rechargeLabel(QStringLiteral("当前储值金额："), 28));
    balance_ = rechargeLabel(QString(), 30, kRechargeRed, true);
    row->addWidget(balance_);
    row->addStretch(1);
    auto* change = rechargeButton(QStringLiteral("更换会员"), RechargeButton::outlined, 64, 26);
    // A QCoro task starts at once and runs on after its handle is gone, so the local variable may
    // go out of scope while the search is still open.
    connect(change, &QPushButton::clicked, this, [this] { QCoro::Task<void> t = changeMember(); });
    row->addWidget(change);
    refresh();
    return bar;
}

// Lays out the strategy list, the two amount columns and the gift goods line. The list rows follow
// the order of state_->visible(), which the click handler relies on.
QWidget* VipRechargePage::buildLeftBody()
{
    auto* body = rechargeCard();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(ScreenAdapter::wi(30), ScreenAdapter::hi(24), ScreenAdapter::wi(30), ScreenAdapter::hi(24));
    column->setSpacing(ScreenAdapter::hi(16));
    column->addWidget(rechargeLabel(QStringLiteral("选择赠送方案"), 28, QStringLiteral("#333333"), true));
    gears_ = new QListWidget;
    gears_->setFont(rechargeFont(24));
    gears_->setFocusPolicy(Qt::NoFocus);
    gears_->setStyleSheet(QStringLiteral("QListWidget{border:1px solid #E1E1E5;border-radius:%1px;background:white;"
                                         "outline:none;}"
                                         "QListWidget::item{padding:%2px %3px;border-bottom:1px solid #F0F0F0;color:#333333;}"
                                         "QListWidget::item:selected{background:#F4F7FF;color:#333333;}")
                              .arg(ScreenAdapter::hi(8))
                              .arg(ScreenAdapter::hi(14))
                              .arg(ScreenAdapter::wi(20)));
    // itemClicked comes only from the user, so refilling the list in refresh does not choose a
    // strategy. The row is read before tapGear, because a refresh set off by it clears the list
    // and deletes the item.
    connect(gears_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = gears_->row(item);
        if (row >= 0 && row < static_cast<int>(state_->visible().size()))
            state_->tapGear(state_->visible()[static_cast<std::size_t>(row)]);
    });
    column->addWidget(gears_, 1);

    const QString fieldStyle =
        QStringLiteral("QLineEdit{color:#333333;background:white;border:1px solid #E1E1E5;border-radius:%1px;padding:0 %2px;}"
                       "QLineEdit:focus{border-color:%3;}"
                       "QLineEdit:disabled{color:#999999;background:#F5F5F5;border-color:#E1E1E5;}")
            .arg(ScreenAdapter::hi(8))
            .arg(ScreenAdapter::wi(16))
            .arg(kRechargeBlue);
    // Builds one amount column, and `gift` decides which state text it edits. The field and the
    // keys go out through the reference parameters. fieldStyle may be captured by reference
    // because the lambda runs only inside this method.
    auto amountColumn = [this, &fieldStyle](const QString& label, QLineEdit*& field, std::vector<QPushButton*>& keys,
                                            std::initializer_list<int> values, bool gift) {
        auto* box = new QVBoxLayout;
        box->setSpacing(ScreenAdapter::hi(12));
        box->addWidget(rechargeLabel(label, 26));
        field = new QLineEdit(QStringLiteral("0"));
        field->setMaxLength(RechargePageState::kMaxAmountChars);
        field->setFont(rechargeFont(30));
        field->setFixedHeight(ScreenAdapter::hi(80));
        field->setStyleSheet(fieldStyle);
        QLineEdit* f = field;
        // textEdited fires for typing but not for setText, so the correction below and the writes
        // in refresh do not call this handler again.
        connect(field, &QLineEdit::textEdited, this, [this, f, gift](const QString& typed) {
            // The earlier text has to come from the state, as the field already holds what was
            // just typed.
            const QString before = gift ? state_->giftText() : state_->amountText();
            const QString kept = RechargePageState::editAmount(before, typed);
            if (gift)
                state_->setGiftText(kept);
            else
                state_->setAmountText(kept);
            // setText moves the cursor to the end, so it is called only when the kept text differs
            // from the typed one.
            if (f->text() != kept)
                f->setText(kept);
        });
        auto* keyRow = new QHBoxLayout;
        keyRow->setSpacing(ScreenAdapter::wi(12));
        for (int v : values) {
            auto* key = rechargeButton(QStringLiteral("￥") + QString::number(v), RechargeButton::outlined, 64, 24);
            // A key replaces the amount and does not add to it: 200 and then 500 leaves 500.
            connect(key, &QPushButton::clicked, this, [this, v, gift] {
                if (gift) {
                    // Gift keys are also disabled by refresh; this check keeps a fixed gift
                    // unchanged even if a click still arrives.
                    if (state_->giftEditable())
                        state_->setGiftText(QString::number(v));
                } else {
                    state_->setAmountText(QString::number(v));
                }
            });
            keys.push_back(key);
            keyRow->addWidget(key, 1);
        }
        box->addWidget(field);
        box->addLayout(keyRow);
        return box;
    };
    auto* fields = new QHBoxLayout;
    fields->setSpacing(ScreenAdapter::wi(40));
    // Both columns have stretch 1 and share the width equally. The key order here is what quickKey
    // counts by.
    fields->addLayout(amountColumn(QStringLiteral("充值金额"), amount_, amountKeys_, {100, 200, 500, 1000}, false), 1);
    fields->addLayout(amountColumn(QStringLiteral("赠送金额"), gift_, giftKeys_, {5, 10, 50, 100}, true), 1);
    column->addLayout(fields);

    column->addWidget(rechargeLabel(QStringLiteral("赠送商品"), 28, QStringLiteral("#333333"), true));
    auto* goodsBox = new QWidget;
    goodsBox->setObjectName(QStringLiteral("rechargeGoodsBox"));
    goodsBox->setAttribute(Qt::WA_StyledBackground);
    goodsBox->setFixedHeight(ScreenAdapter::hi(72));
    goodsBox->setStyleSheet(QStringLiteral("#rechargeGoodsBox{background:#F6F7FB;border-radius:%1px;}").arg(ScreenAdapter::hi(8)));
    auto* goodsRow = new QHBoxLayout(goodsBox);
    goodsRow->setContentsMargins(ScreenAdapter::wi(20), 0, ScreenAdapter::wi(10), 0);
    goods_ = rechargeLabel(QString(), 24);
    // A label normally asks for room for its whole text; the small explicit minimum lets long
    // goods text be cut instead of widening the page.
    goods_->setMinimumWidth(10);
    goodsRow->addWidget(goods_, 1);
    auto* changeGoods = rechargeButton(QStringLiteral("更换赠品"), RechargeButton::link, 0, 24);
    connect(changeGoods, &QPushButton::clicked, this, [this] { QCoro::Task<void> t = changeGiftGoods(); });
    goodsRow->addWidget(changeGoods);
    column->addWidget(goodsBox);
    refresh();
    return body;
}

// memo_, memoLink_ and due_ belong together: refresh tests memo_ alone before it writes all three,
// so they must exist before the call at the end.
QWidget* VipRechargePage::buildBottomBody()
{
    auto* bar = rechargeCard();
    bar->setFixedHeight(ScreenAdapter::hi(120));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(ScreenAdapter::wi(30), 0, ScreenAdapter::wi(30), 0);
    row->setSpacing(ScreenAdapter::wi(16));
    memo_ = rechargeLabel(QString(), 24, QStringLiteral("#666666"));
    // Limits a long memo so that it leaves room for the amount due and the confirm button.
    memo_->setMaximumWidth(ScreenAdapter::wi(600));
    row->addWidget(memo_);
    memoLink_ = rechargeButton(QString(), RechargeButton::link, 0, 24);
    connect(memoLink_, &QPushButton::clicked, this, [this] { QCoro::Task<void> t = editMemo(); });
    row->addWidget(memoLink_);
    row->addStretch(1);
    row->addWidget(rechargeLabel(QStringLiteral("应付："), 28));
    due_ = rechargeLabel(QString(), 36, kRechargeRed, true);
    row->addWidget(due_);
    auto* confirmButton = rechargeButton(QStringLiteral("确认充值"), RechargeButton::filled, 88, 30);
    confirmButton->setMinimumWidth(ScreenAdapter::wi(260));
    connect(confirmButton, &QPushButton::clicked, this, [this] { QCoro::Task<void> t = confirm(); });
    row->addWidget(confirmButton);
    refresh();
    return bar;
}

// Counts from 0, so index 2 is the 500 key for the amount and the 50 key for the gift. An index
// out of range gives null, as does any index before buildLeftBody has made the keys.
QPushButton* VipRechargePage::quickKey(bool gift, int index) const
{
    const auto& keys = gift ? giftKeys_ : amountKeys_;
    return index >= 0 && index < static_cast<int>(keys.size()) ? keys[static_cast<std::size_t>(index)] : nullptr;
}

// Copies the whole state into the widgets that exist. The pointer tests let it run while only some
// of the page's parts have been built.
void VipRechargePage::refresh()
{
    const auto& vip = state_->vip();
    if (name_) {
        name_->setText(vip.vip ? vip.vip->name.value_or(QString()) : QString());
        phone_->setText(vip.vip ? vip.vip->phone.value_or(QString()) : QString());
        balance_->setText(balanceText(vip));
    }
    if (gears_) {
        // The list is filled anew each time, which drops Qt's own selection; the chosen strategy
        // is therefore marked in the row text, with a filled circle against an empty one.
        gears_->clear();
        for (const Gear& g : state_->visible()) {
            const bool chosen = state_->currentGear() && *state_->currentGear() == g;
            gears_->addItem((chosen ? QStringLiteral("◉ ") : QStringLiteral("○ ")) + g.title() + QLatin1Char('\n')
                            + g.description());
        }
        // The jump index is capped at the last row: with 3 rows an index of 7 scrolls to row 2. An
        // empty list is skipped, since the cap would then be -1.
        if (!state_->visible().empty())
            gears_->scrollToItem(gears_->item(static_cast<int>(
                std::min<long long>(state_->jumpIndex(), static_cast<long long>(state_->visible().size()) - 1))),
                                 QAbstractItemView::PositionAtTop);
    }
    // Writing an equal text would move the cursor to the end while the user types, so only a real
    // difference is written.
    if (amount_ && amount_->text() != state_->amountText())
        amount_->setText(state_->amountText());
    if (gift_) {
        if (gift_->text() != state_->giftText())
            gift_->setText(state_->giftText());
        // The field and its quick keys follow the same flag, so a gift that may not be edited is
        // closed to both.
        gift_->setEnabled(state_->giftEditable());
        for (QPushButton* k : giftKeys_)
            k->setEnabled(state_->giftEditable());
    }
    if (goods_)
        goods_->setText(state_->giftGoodsText());
    if (memo_) {
        memo_->setText(state_->memo);
        memoLink_->setText(state_->memo.isEmpty() ? QStringLiteral("点击填写备注") : QStringLiteral("查看"));
        // The sum due is read from the state's amount, not from the text in the field.
        due_->setText(QStringLiteral("￥") + QString::number(state_->amount()));
    }
}

// Opens the memo dialog with the present memo, and whatever text it returns replaces the old one.
QCoro::Task<void> VipRechargePage::editMemo()
{
    const core::Alive alive(this);
    const QString before = state_->memo;
    const QString text = co_await kit::MemoInputDialog::ask(this, before);
    // The page may be closed while the dialog is up; neither state_ nor the labels may be touched
    // then.
    if (!alive)
        co_return;
    state_->memo = text;
    // The memo is a plain field, so assigning it signals nothing and the page has to redraw
    // itself.
    refresh();
}

// Searches for another member and leaves the present one in place when nothing is chosen. The
// state makes the switch.
QCoro::Task<void> VipRechargePage::changeMember()
{
    const core::Alive alive(this);
    VipSearchOptions options;
    options.showExpiredDialog = true;
    auto vip = co_await searchVip(this, options);
    // `alive` is tested first, because after the wait nothing of the page may be used before it is
    // known to exist.
    if (!alive || !vip)
        co_return;
    co_await state_->changeMember(std::move(*vip));
}

// Lets the cashier choose among the state's gift options. The options are kept as a local copy, so
// the index that comes back fits the rows that were shown.
QCoro::Task<void> VipRechargePage::changeGiftGoods()
{
    const core::Alive alive(this);
    const auto options = state_->giftOptions();
    QStringList rows;
    int selected = -1;
    for (std::size_t i = 0; i < options.size(); ++i) {
        rows << formatGoodsName(options[i].details);
        // The first option marked current wins; if none is marked, -1 leaves every row unchecked.
        if (options[i].isCurrent && selected < 0)
            selected = static_cast<int>(i);
    }
    auto* dialog = new GiftGoodsDialog(std::move(rows), selected);
    auto choosing = dialog->show(this);
    const QVariant chosen = co_await std::move(choosing);
    // Cancelling closes the dialog without a value, which arrives as an invalid QVariant and
    // changes nothing.
    if (!alive || !chosen.isValid())
        co_return;
    const int index = chosen.toInt();
    if (index < 0 || index >= static_cast<int>(options.size()))
        co_return;
    state_->chooseGiftOption(options[static_cast<std::size_t>(index)]);
}

// Runs one recharge from check to payment. A refusal from the state or a missing payment opener
// ends it before settling_ is set, so the button works again at once.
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
    // Set before the first wait, so that a second click while the gift bill is still being
    // prepared is turned away too.
    settling_ = true;
    auto* settlement = new RechargeSettlement(state_->settlementArgs(), RechargeServices::fromTill(this), this);
    // Has to finish before the payment opens, because paymentRequest is taken from the settlement
    // only after this step.
    co_await settlement->prepareGiftBill(std::nullopt);
    if (!alive)
        co_return;
    const bool recharged = co_await opener(this, settlement->paymentRequest());
    // If the page has gone, neither the settlement nor settling_ is touched.
    if (!alive)
        co_return;
    // Released only now, after the payment that was working from its request has ended.
    settlement->deleteLater();
    settling_ = false;
    // The state hears of both outcomes, a payment that went through and one that did not.
    co_await state_->afterSettlement(recharged);
}

} // namespace member::recharge
