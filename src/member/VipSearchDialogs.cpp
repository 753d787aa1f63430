/*
 * Puts the member search on screen: two modal dialogs, one for typing a phone and one for picking
 * from several members, and an adapter that answers the search's questions with them. Each
 * dialog's open() waits for show() and turns the QVariant given to closeDialog() into an optional,
 * where an invalid variant means that nothing was chosen. The free searchVip() at the end creates
 * the adapter for one screen and runs VipSearch::searchVip() with it. The adapter follows the
 * screen through a QPointer, because the screen may be destroyed while a dialog or a page is open.
 */
#include "member/VipSearchDialogs.h"

#include "core/Alive.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/PriceKeyBoard.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/icons/IconFont.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"
#include "member/MemberPageOpeners.h"

#include <QAction>
#include <QIcon>
#include <QTimer>
#include <QVBoxLayout>

namespace member {

// ---- the phone dialog

SearchVipDialog::SearchVipDialog(QWidget* parent)
    : kit::BaseGoodsDialog(parent)
{
    titleDivider = kit::ListAndListTitleMixin::makeDivider();
}

QCoro::Task<std::optional<QString>> SearchVipDialog::open(const QWidget* context)
{
    auto* dialog = new SearchVipDialog;
    const QVariant result = co_await dialog->show(context);
    // submit() does not close with an empty text, so a string returned from here has at least one
    // character.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

double SearchVipDialog::dialogWidth() const { return kit::ScreenAdapter::w(720); }
double SearchVipDialog::dialogHeight() const { return kit::ScreenAdapter::h(652); }

QWidget* SearchVipDialog::buildContent()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    const QMargins pad = dialogPadding();
    column->setContentsMargins(pad.left(), kit::ScreenAdapter::hi(20), pad.right(), kit::ScreenAdapter::hi(20));
    column->setSpacing(kit::ScreenAdapter::hi(20));

    kit::ZeltoTextFieldOptions fo;
    fo.backgroundColor = QColor(0xF5, 0xF5, 0xF5);
    fo.hintText = QStringLiteral("输入手机号选择会员");
    fo.keyboardType = kit::KeyboardType::phone;
    fo.maxLength = 14;
    fo.inputFormatters = {kit::digitsOnlyFormatter()};
    // Enter here and the keypad's confirm callback both go through submit(), which keeps the check
    // for an empty text in one place.
    fo.onSubmitted = [this](const QString&) { submit(); };
    // Created before the keypad, whose constructor takes the field.
    field_ = new kit::ZeltoTextField(kit::ScreenAdapter::w(16), kit::ScreenAdapter::sp(28), fo);
    field_->setObjectName(QStringLiteral("phoneField"));
    // A member card's code is searched as a phone is.
    kit::declareCodes(field_, kit::ScannedCode::typed);
    field_->setFixedHeight(kit::ScreenAdapter::hi(72));
    field_->addAction(QIcon(kit::IconFont::pixmap(kit::IconNames::sousuo, kit::ScreenAdapter::sp(28), "#999999")),
                      QLineEdit::LeadingPosition);
    column->addWidget(field_);

    kit::PriceKeyBoardOptions ko;
    ko.keyList = kit::PriceKeyBoardOptions::confirmKeyList();
    ko.isPhone = true;
    ko.allowEmpty = true;
    ko.customCallback = [this](const kit::Key&, const QString&) { submit(); };
    keypad_ = new kit::PriceKeyBoard(field_, ko);
    keypad_->setObjectName(QStringLiteral("phoneKeypad"));
    column->addWidget(keypad_, 1);
    return body;
}

void SearchVipDialog::showEvent(QShowEvent* event)
{
    // The focus is set from a zero timer, so it runs only once control is back in the event loop.
    // With this as the timer's context, the call is dropped if the dialog is destroyed first.
    kit::BaseGoodsDialog::showEvent(event);
    // After the first frame, so that a scanner's first digits land here.
    QTimer::singleShot(0, this, [this] {
        if (field_)
            field_->setFocus();
    });
}

void SearchVipDialog::submit()
{
    // If the field is already gone the text counts as empty, so the dialog shows the toast and
    // stays open.
    const QString text = field_ ? field_->text() : QString();
    if (text.isEmpty()) {
        kit::ZeltoToast::show(this, emptyPhoneText);
        return;
    }
    closeDialog(text);
}

// ---- the list of several members

SelectVipDialog::SelectVipDialog(std::shared_ptr<const std::vector<VipRecord>> list, QWidget* parent)
    : kit::BaseGoodsDialog(parent)
    , list_(std::move(list))
{
    titleDivider = makeDivider();
}

QCoro::Task<std::optional<size_t>> SelectVipDialog::open(const QWidget* context, std::vector<VipRecord> list)
{
    // The vector is moved into shared ownership, so this overload copies no records and both share
    // one path.
    return open(context, std::make_shared<const std::vector<VipRecord>>(std::move(list)));
}

QCoro::Task<std::optional<size_t>> SelectVipDialog::open(const QWidget* context,
                                                         std::shared_ptr<const std::vector<VipRecord>> list)
{
    auto* dialog = new SelectVipDialog(std::move(list));
    const QVariant result = co_await dialog->show(context);
    // The first row answers 0, which is a valid variant; only isValid() tells it from a dialog
    // closed without a choice.
    if (!result.isValid())
        co_return std::nullopt;
    co_return static_cast<size_t>(result.toULongLong());
}

double SelectVipDialog::dialogWidth() const { return kit::ScreenAdapter::w(564); }
double SelectVipDialog::dialogHeight() const { return kit::ScreenAdapter::h(600); }

std::vector<QWidget*> SelectVipDialog::rows() const
{
    std::vector<QWidget*> out;
    for (QWidget* w : findChildren<QWidget*>(QStringLiteral("vipRow")))
        out.push_back(w);
    // Children come in the order of the widget tree, which need not be the list's. Sorting by the
    // number set in buildListItem() restores it, with 2 before 10.
    std::sort(out.begin(), out.end(),
              [](QWidget* a, QWidget* b) { return a->property("index").toInt() < b->property("index").toInt(); });
    return out;
}

QWidget* SelectVipDialog::buildListItem(int index)
{
    // The access is unchecked, so index must lie between 0 and itemCount() - 1.
    const std::optional<QString> text = VipSearch::rowText((*list_)[static_cast<size_t>(index)]);
    // A record without `vip` gets a plain widget without a tap handler. It still takes up its row,
    // so positions match list_: in a list of three whose second record is such a one, tapping the
    // last gives 2.
    QWidget* row = text ? static_cast<QWidget*>(new kit::TapArea([this, index] { closeDialog(index); }))
                        : new QWidget;
    row->setObjectName(QStringLiteral("vipRow"));
    row->setProperty("index", index);
    auto* column = new QVBoxLayout(row);
    const QMargins pad = listPadding();
    column->setContentsMargins(pad.left(), 0, pad.right(), 0);
    column->setSpacing(0);
    kit::ZeltoPosLabelOptions o;
    o.maxLines = 1;
    o.showFullText = false;
    kit::TextStyle style;
    style.fontSize = kit::ScreenAdapter::sp(24);
    o.textStyle = style;
    auto* label = new kit::ZeltoPosLabel(text.value_or(QString()), o, row);
    label->setObjectName(QStringLiteral("vipRowText"));
    // Lets presses on the text pass through to the TapArea beneath; otherwise the label would be
    // their target.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFixedHeight(kit::ScreenAdapter::hi(80));
    column->addWidget(label);
    column->addWidget(makeDivider());
    return row;
}

// ---- the search for a screen

namespace {

// Lives for one search and keeps no state beyond the screen it was given. The openers of the
// member pages are fetched anew at each call.
class ScreenVipSearchUi : public VipSearchUi {
public:
    explicit ScreenVipSearchUi(QWidget* context)
        : context_(context)
        , watching_(context != nullptr)
    {
    }

    // Without a context there is no screen to lose, so the search counts as shown throughout. With
    // one, a destroyed widget and a hidden one, also one hidden through its parent, both give
    // false.
    bool shown() const override { return !watching_ || (context_ && context_->isVisible()); }

    QCoro::Task<std::optional<QString>> askPhone() override { return SearchVipDialog::open(context_); }

    QCoro::Task<std::optional<size_t>> chooseVip(std::shared_ptr<const std::vector<VipRecord>> list) override
    {
        return SelectVipDialog::open(context_, std::move(list));
    }

    bool canRenew() const override { return bool(memberPageOpeners().renewVip); }

    QCoro::Task<bool> askRenewal() override
    {
        kit::ConfirmDialogOptions o;
        o.title = VipSearch::expiredTitle;
        o.content = VipSearch::expiredContent;
        // The order matters: the answer is compared with 0, the position of the renewal label.
        const QStringList labels{VipSearch::renewText, QStringLiteral("取消")};
        const QVariant answer = co_await kit::DialogUtil::showConfirmDialog(context_, labels, o);
        // isValid() is needed because an invalid QVariant also converts to 0, and closing the
        // dialog without a choice would then count as a yes to the renewal.
        co_return answer.isValid() && answer.toInt() == 0;
    }

    QCoro::Task<void> openRenewal(QString vipId) override
    {
        // A copy kept in this coroutine's frame, so the callable stays alive during the wait even
        // if the registered opener is replaced.
        auto opener = memberPageOpeners().renewVip;
        if (opener)
            co_await opener(context_, vipId);
    }

    bool canRegister() const override { return bool(memberPageOpeners().addVip); }

    QCoro::Task<bool> askRegistration(QString question, bool mayAdd) override
    {
        // Shared between this coroutine and the callback, so the flag lives as long as either of
        // them needs it.
        auto yes = std::make_shared<bool>(false);
        // The callback is made before the alert exists, so it gets this empty box, which is filled
        // before the dialog is shown. As a QPointer it turns null when the alert is destroyed.
        auto box = std::make_shared<QPointer<QWidget>>();
        kit::PosAlertOptions o;
        o.autoAfterSubmit = false;
        o.button1Text = VipSearch::addText;
        // Without the right the button does nothing and the question stays.
        o.onSubmitCallBack = [yes, box, mayAdd] {
            if (!mayAdd || !*box)
                return;
            *yes = true;
            kit::ZeltoDialog::closeDialogOf(*box);
        };
        kit::ZeltoDialog dialog(context_);
        auto* alert = new kit::ZeltoPosAlertDialog(question, std::move(o), context_);
        *box = alert;
        dialog.child = alert;
        const kit::DialogHandle handle = dialog.showDetached();
        co_await handle.result();
        // Still false unless the submit button was pressed with the right granted, so closing the
        // dialog in another way counts as no.
        co_return *yes;
    }

    QCoro::Task<std::optional<QString>> openRegistration(QString phone) override
    {
        auto opener = memberPageOpeners().addVip;
        if (!opener)
            co_return std::nullopt;
        co_return co_await opener(context_, phone);
    }

    void toast(QString message) override { kit::ZeltoToast::show(context_, message); }

private:
    QPointer<QWidget> context_;
    // Tells a context that was null from the start from one destroyed since; context_ is null in
    // both cases.
    bool watching_;
};

} // namespace

QCoro::Task<std::optional<VipRecord>> searchVip(QWidget* context, VipSearchOptions options, VipLookups lookups)
{
    // Held in this coroutine's frame. The search must be awaited here rather than its task handed
    // back, since it uses ui by reference until it ends.
    ScreenVipSearchUi ui(context);
    co_return co_await VipSearch::searchVip(context, ui, options, lookups);
}

} // namespace member
