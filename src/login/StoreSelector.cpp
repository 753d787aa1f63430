/*
 * Builds the card on which a store and a register are picked, and shows the model's state in two
 * tap fields. A tap on a field opens a pop-up list, the tapped row hands its index to the model,
 * and the model's changed signal brings the new names back through refresh(). Saving and
 * cancelling are coroutines, so the widget may be gone when they resume, and both check for that
 * before touching it again.
 */
#include "login/StoreSelector.h"

#include "core/Alive.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoPopWindow.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "login/DialogCard.h"
#include "login/LoginServices.h"
#include "login/TapLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace login {

using kit::ScreenAdapter;

ItemWidget::ItemWidget(const QString& text, int index, std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent), text_(text), index_(index), onTap_(std::move(onTap))
{
    setFixedHeight(ScreenAdapter::wi(60));
    setCursor(Qt::PointingHandCursor);
}

void ItemWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QFont f = font();
    f.setPixelSize(ScreenAdapter::wi(28));
    p.setFont(f);
    p.setPen(QColor(0x33, 0x33, 0x33));
    // The last pixel row is left out of the text area because the rule is drawn there. The same
    // rectangle's width sets where a long text is cut with an ellipsis.
    const QRect r = rect().adjusted(ScreenAdapter::wi(24), 0, -ScreenAdapter::wi(24), -1);
    p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(f).elidedText(text_, Qt::ElideRight, r.width()));
    p.setPen(QColor(0xEE, 0xEE, 0xEE));
    p.drawLine(0, height() - 1, width(), height() - 1);
}

void ItemWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Testing the position on release lets the user back out: a press that is dragged off the row
    // before letting go chooses nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        onTap_(index_);
}

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(ScreenAdapter::wi(28));
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color:#666666"));
    return label;
}

// Builds one drop-down field. The label that will show the chosen name is returned through `name`,
// so the caller's member is set by the time the box comes back; the box owns the label.
TapBox* field(QLabel*& name, QWidget* parent)
{
    auto* box = new TapBox(parent);
    box->setFixedHeight(ScreenAdapter::wi(80));
    // Qt style sheets write the namespace separator as two dashes, so this selector matches
    // login::TapBox.
    box->setStyleSheet(QStringLiteral("login--TapBox{border:1px solid #DDDDDD;border-radius:6px;background:white}"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(ScreenAdapter::wi(24), 0, ScreenAdapter::wi(24), 0);
    name = new QLabel(box);
    QFont f = name->font();
    f.setPixelSize(ScreenAdapter::wi(30));
    name->setFont(f);
    name->setStyleSheet(QStringLiteral("color:#333333;border:none"));
    // With the Ignored policy the text's own length does not count towards the layout, so a long
    // store name cannot push the card wider.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* mark = new QLabel(QStringLiteral("▾"), box);
    mark->setStyleSheet(QStringLiteral("color:#999999;border:none"));
    mark->setFont(f);
    row->addWidget(name, 1);
    row->addWidget(mark);
    return box;
}

} // namespace

StoreSelector::StoreSelector(std::vector<settings::StoreInfo> stores, std::function<void()> onSaved, QWidget* parent,
                             StoreSelectorModel::Loader loader)
    : QWidget(parent), onSaved_(std::move(onSaved))
{
    if (!loader) {
        // The guarded pointer reads as null once the widget is destroyed, where a plain captured
        // `this` would dangle.
        QPointer<QWidget> self(this);
        loader = [self](QString id) -> QCoro::Task<std::optional<settings::StoreInfo>> {
            co_return co_await loginServices().getStoreInfo(self.data(), id);
        };
    }
    model_ = new StoreSelectorModel(std::move(stores), std::move(loader), this);
    model_->toast = [this](const QString& text) { kit::ZeltoToast::show(this, text); };

    auto* col = buildDialogCard(this, 720, 16, QStringLiteral("门店选择"));
    col->addWidget(caption(QStringLiteral("门店"), this));
    storeField_ = field(storeName_, this);
    col->addWidget(storeField_);
    col->addWidget(caption(QStringLiteral("收银机"), this));
    cashierField_ = field(cashierName_, this);
    col->addWidget(cashierField_);
    col->addSpacing(ScreenAdapter::wi(24));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(ScreenAdapter::wi(24));
    save_ = new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton,
                                 {.text = QStringLiteral("确定"), .onPressed = [this] { onSave(); }}, this);
    cancel_ = new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton,
                                   {.text = QStringLiteral("取消"), .onPressed = [this] { onCancel(); }}, this);
    buttons->addWidget(save_, 1);
    buttons->addWidget(cancel_, 1);
    col->addLayout(buttons);

    connect(storeField_, &TapBox::tapped, this, &StoreSelector::openStoreList);
    connect(cashierField_, &TapBox::tapped, this, &StoreSelector::openCashierList);
    // Both labels and this connection must exist before start() runs: a loader that answers
    // without suspending makes the model emit changed inside that call.
    connect(model_, &StoreSelectorModel::changed, this, &StoreSelector::refresh);
    refresh();
    // The returned task is dropped on purpose; a QCoro task starts at once and runs on by itself
    // after its first wait.
    model_->start();
}

StoreSelector::~StoreSelector()
{
    // The rows' callbacks capture this widget, so a list still open must not outlive it. list_ is
    // a QPointer and reads null when the list has already been deleted.
    if (list_)
        kit::ZeltoPopWindow::disMiss();
}

QString StoreSelector::storeFieldText() const
{
    return storeName_->text();
}

QString StoreSelector::cashierFieldText() const
{
    return cashierName_->text();
}

void StoreSelector::refresh()
{
    // These are the shown names, which may run ahead of the chosen records while a load is
    // pending.
    storeName_->setText(model_->shownStoreName());
    cashierName_->setText(model_->shownCashierName());
}

// Builds a scrollable column with one row per text, each row holding its own copy of onTap. The
// scroll area is returned without a parent; both callers pass it straight to the pop-up window.
QWidget* StoreSelector::makeList(const QStringList& texts, int maxHeight, std::function<void(int)> onTap)
{
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("dropList"));
    inner->setAttribute(Qt::WA_StyledBackground);
    inner->setStyleSheet(QStringLiteral("QWidget#dropList{background:white}"));
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    for (int i = 0; i < texts.size(); ++i)
        col->addWidget(new ItemWidget(texts[i], i, onTap, inner));
    auto* scroll = new QScrollArea;
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:white;border:1px solid #DDDDDD}"));
    // The list is as tall as its rows up to the cap. With a cap of 500 units, three rows ask for
    // 180 and get it, while nine ask for 540, are held to 500 and scroll.
    scroll->setFixedSize(ScreenAdapter::wi(640), std::min(ScreenAdapter::wi(60) * int(texts.size()), ScreenAdapter::wi(maxHeight)));
    return scroll;
}

void StoreSelector::openStoreList()
{
    QStringList names;
    for (const auto& s : model_->stores())
        names << s.getFullname();
    // Names are gathered in the order of stores(), so the row number is also the store's index.
    // Closing comes last because it may take down the row whose callback is still running.
    list_ = makeList(names, 500, [this](int i) {
        model_->chooseStore(i);
        kit::ZeltoPopWindow::disMiss();
    });
    kit::ZeltoPopWindow::show(storeField_, list_);
}

void StoreSelector::openCashierList()
{
    if (const auto refusal = model_->cashierListRefusal()) {
        kit::ZeltoToast::show(this, *refusal);
        return;
    }
    QStringList names;
    // The refusal check above guarantees a chosen store with at least one register here, so the
    // optional can be dereferenced and the list is not empty.
    for (const auto& c : model_->chosenStore()->cashiers)
        names << c.getFullname();
    list_ = makeList(names, 300, [this](int i) {
        model_->chooseCashier(i);
        kit::ZeltoPopWindow::disMiss();
    });
    kit::ZeltoPopWindow::show(cashierField_, list_);
}

QCoro::Task<void> StoreSelector::onSave()
{
    // save() may wait for a pending load; a second press during that time is dropped instead of
    // saving and closing twice.
    if (saving_)
        co_return;
    saving_ = true;
    const core::Alive alive(this);
    const auto refusal = co_await model_->save();
    // The widget may have been destroyed during the wait, so no member, not even saving_, is
    // touched before this check.
    if (!alive)
        co_return;
    saving_ = false;
    if (refusal) {
        // An empty refusal means that the model went away while waiting, which leaves nothing to
        // tell the user.
        if (!refusal->isEmpty())
            kit::ZeltoToast::show(this, *refusal);
        co_return;
    }
    // Closing the dialog may delete this widget together with onSaved_, so a local copy is what
    // gets called afterwards.
    auto onSaved = onSaved_;
    kit::ZeltoDialog::closeDialogOf(this, true);
    if (onSaved)
        onSaved();
}

QCoro::Task<void> StoreSelector::onCancel()
{
    const core::Alive alive(this);
    // The dialog closes only after the logout has finished, and with false, where a successful
    // save closes it with true.
    co_await model_->cancel();
    if (alive)
        kit::ZeltoDialog::closeDialogOf(this, false);
}

void StoreSelector::paintEvent(QPaintEvent*)
{
    paintDialogCard(this);
}

} // namespace login
