/*
 * Shows the notices that go with losing and regaining the network. The OfflineDialogTool functions
 * differ only in type and callbacks and all go through open(), which raises the window and puts an
 * OfflineDialog over it. Either button ends in finish(), which closes the dialog and then runs the
 * matching callback.
 */
#include "login/offline/OfflineDialog.h"

#include "kit/dialogs/ZeltoDialog.h"
#include "kit/nav/BringToFront.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace login {

using kit::ScreenAdapter;

QString OfflineDialog::content(OfflineDialogType type)
{
    switch (type) {
    case OfflineDialogType::useOffline:
        return QStringLiteral("无网络连接，是否使用离线收银");
    case OfflineDialogType::syncBill:
        return QStringLiteral("已保存为离线单据，网络恢复后\n可手动同步到系统");
    case OfflineDialogType::onlineBill:
        return QStringLiteral("网络已恢复\n可手动同步离线单据到系统");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new type lacks its text.
    return {};
}

OfflineDialog::OfflineDialog(OfflineDialogType type, std::function<void()> onSubmit, std::function<void()> onCancel,
                             QWidget* parent)
    : QWidget(parent)
    , onSubmit_(std::move(onSubmit))
    , onCancel_(std::move(onCancel))
{
    setObjectName(QStringLiteral("OfflineDialog"));
    setFixedSize(ScreenAdapter::wi(540, parent), ScreenAdapter::wi(280, parent));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(ScreenAdapter::wi(20), ScreenAdapter::wi(16), ScreenAdapter::wi(20), ScreenAdapter::wi(20));
    auto* title = new QLabel(QStringLiteral("提示"), this);
    QFont tf = title->font();
    tf.setPixelSize(ScreenAdapter::wi(30));
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    divider->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    col->addWidget(divider);
    auto* text = new QLabel(content(type), this);
    text->setObjectName(QStringLiteral("offlineText"));
    QFont f = text->font();
    f.setPixelSize(ScreenAdapter::wi(26));
    text->setFont(f);
    text->setAlignment(Qt::AlignCenter);
    // The stretch gives the text all spare height, which keeps the button row at the bottom
    // whether the text has one line or two.
    col->addWidget(text, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    kit::ZeltoButtonOptions so;
    so.text = QStringLiteral("确定");
    so.width = 160;
    so.height = 64;
    submit_ = new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton, so, this);
    row->addWidget(submit_);
    // Only this type asks a question. The others can merely be acknowledged, so cancel_ keeps its
    // null default and callers must allow for that.
    if (type == OfflineDialogType::useOffline) {
        kit::ZeltoButtonOptions co;
        co.text = QStringLiteral("取消");
        co.width = 160;
        co.height = 64;
        co.textColor = QColor(Qt::black);
        co.borderColor = QColor(Qt::black);
        cancel_ = new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, co, this);
        row->addSpacing(ScreenAdapter::wi(30));
        row->addWidget(cancel_);
        connect(cancel_, &QAbstractButton::clicked, this, [this] { finish(onCancel_); });
    }
    row->addStretch(1);
    col->addLayout(row);
    connect(submit_, &QAbstractButton::clicked, this, [this] { finish(onSubmit_); });
}

// An empty callback is allowed and makes the button close the dialog and nothing more. The
// parameter refers to a member of this dialog, which is why it is copied before closing.
void OfflineDialog::finish(const std::function<void()>& callback)
{
    // Closing may delete this dialog: keep the callback first.
    const auto then = callback;
    kit::ZeltoDialog::closeDialogOf(this);
    if (then)
        then();
}

void OfflineDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A one-pixel pen is centred on its path. The half-pixel inset makes the outline fill the
    // outermost pixels exactly; without it, half of the line would fall outside the widget and be
    // cut off.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(path, Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawPath(path);
}

namespace {
void open(QObject* context, OfflineDialogType type, std::function<void()> onSubmit, std::function<void()> onCancel)
{
    // A context that is null or not a widget shows nothing, and then neither callback runs, so a
    // caller must not count on being answered.
    auto* screen = qobject_cast<QWidget*>(context);
    if (!screen)
        return;
    // The offer follows the network, not a press of the cashier: the till's
    // window may lie under another one (the customer display) meanwhile.
    kit::bringToFront(screen);
    kit::ZeltoDialog dialog(screen);
    dialog.child = new OfflineDialog(type, std::move(onSubmit), std::move(onCancel), screen);
    // With outside taps and the back key switched off, the cashier has to use a button, so the
    // dialog is not waved away without its callback.
    dialog.dismissOnTouchOutside = false;
    dialog.dismissOnBackKeyPress = false;
    dialog.showDetached();
}
} // namespace

void OfflineDialogTool::showOfflineDialog(QObject* context, std::function<void()> onCancel,
                                          std::function<void()> onSubmit)
{
    // The interface passes onCancel before onSubmit, while open() takes them the other way round.
    // Both have the same type, so a mix-up would compile and silently swap the buttons' effects.
    open(context, OfflineDialogType::useOffline, std::move(onSubmit), std::move(onCancel));
}

void OfflineDialogTool::showOnlineBillDialog(QObject* context, std::function<void()> onSubmit)
{
    // No cancel callback is needed, as this type has no cancel button.
    open(context, OfflineDialogType::onlineBill, std::move(onSubmit), {});
}

void OfflineDialogTool::showSyncBillDialog(QWidget* context)
{
    open(context, OfflineDialogType::syncBill, {}, {});
}

OfflineDialogTool& OfflineDialogTool::instance()
{
    // Created on first use and shared from then on; the tool has no data members, so callers do
    // not affect one another through it.
    static OfflineDialogTool tool;
    return tool;
}

} // namespace login
