#include "checkout/PayCodeDialog.h"

#include "devices/voice/NotifyVoice.h"
#include "kit/icons/IconFont.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/nav/Navigator.h"
#include "model/pay/PayCode.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace checkout {

namespace {

// The dialog whose receiver the plug-in holds. A closed dialog is deleted
// later, possibly after the next one has opened: it must not take that
// one's receiver away.
ScannerDialog* g_receiverOwner = nullptr;

} // namespace

QString withoutTrailingLineBreak(QString code)
{
    if (code.endsWith(QStringLiteral("\r\n")))
        code.chop(2);
    else if (code.endsWith(u'\n') || code.endsWith(u'\r'))
        code.chop(1);
    return code;
}

ScanCodeMonitor::ScanCodeMonitor(std::function<void(const QString&)> onCode, QWidget* parent)
    : QWidget(parent), onCode_(std::move(onCode)), pause_(new QTimer(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // The customer's pay code: its keys and Enter are this monitor's.
    kit::declareCodes(this, kit::ScannedCode::typed);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    clock_ = [started] { return started->elapsed(); };
    pause_->setSingleShot(true);
    pause_->setInterval(int(kPauseMs));
    connect(pause_, &QTimer::timeout, this, &ScanCodeMonitor::endCode);
}

void ScanCodeMonitor::endCode()
{
    pause_->stop();
    const QString code = std::exchange(collected_, QString());
    if (!code.isEmpty() && onCode_)
        onCode_(code);
}

void ScanCodeMonitor::keyPressEvent(QKeyEvent* event)
{
    const qint64 now = clock_();
    // A pause the timer has not reported yet ends the code before this key.
    if (!collected_.isEmpty() && now - lastKeyAt_ >= kPauseMs)
        endCode();
    lastKeyAt_ = now;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        endCode();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint()) {
        collected_ += text;
        pause_->start();
        return;
    }
    QWidget::keyPressEvent(event);
}

ScannerDialog::ScannerDialog(QWidget* parent) : BaseCommonDialog(parent)
{
    QPointer<ScannerDialog> self(this);
    g_receiverOwner = this;
    devices::ScannerPlugin::setResultReceiver([self](const QString& code) {
        if (self)
            self->pop(code);
    });
}

ScannerDialog::~ScannerDialog()
{
    // Later results of the plug-in reach no dialog.
    if (g_receiverOwner != this)
        return;
    g_receiverOwner = nullptr;
    devices::ScannerPlugin::setResultReceiver({});
}

QWidget* ScannerDialog::buildContent()
{
    monitor_ = new ScanCodeMonitor([this](const QString& code) { pop(code); });
    auto* column = new QVBoxLayout(monitor_);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addWidget(new kit::IconFont(QStringLiteral("saomiao"), 160, QStringLiteral("#2869FD"), monitor_), 0,
                      Qt::AlignHCenter);
    auto* waiting = new QLabel(QStringLiteral("等待扫码支付..."), monitor_);
    waiting->setStyleSheet(QStringLiteral("font-size:24px;color:#333333;"));
    column->addWidget(waiting, 0, Qt::AlignHCenter);

    auto* tabletRow = new QHBoxLayout;
    tabletRow->addStretch(1);
    tabletRow->addWidget(new QLabel(QStringLiteral("平板设备请"), monitor_));
    auto* link = new QPushButton(QStringLiteral("点击扫码"), monitor_);
    link->setObjectName(QStringLiteral("scanLink"));
    link->setFlat(true);
    link->setFocusPolicy(Qt::NoFocus);
    link->setStyleSheet(QStringLiteral("QPushButton{color:#2869FD;border:none;}"));
    connect(link, &QPushButton::clicked, this, &ScannerDialog::doScan);
    tabletRow->addWidget(link);
    tabletRow->addStretch(1);
    column->addLayout(tabletRow);

    auto* warning = new QLabel(QStringLiteral("为避免扫码异常，扫码过程中请勿使用键盘"), monitor_);
    warning->setStyleSheet(QStringLiteral("color:#999999;"));
    column->addWidget(warning, 0, Qt::AlignHCenter);

    auto* cancel = new QPushButton(QStringLiteral("取消"), monitor_);
    cancel->setFocusPolicy(Qt::NoFocus);
    cancel->setMinimumSize(200, 52);
    cancel->setStyleSheet(QStringLiteral("QPushButton{background:white;color:#333333;border:1px solid #DDDDDD;border-radius:4px;font-size:20px;}"));
    connect(cancel, &QPushButton::clicked, this, [this] { pop(std::nullopt); });
    cancel_ = cancel;
    column->addWidget(cancel, 0, Qt::AlignHCenter);
    return monitor_;
}

void ScannerDialog::showEvent(QShowEvent* event)
{
    BaseCommonDialog::showEvent(event);
    // The monitor keeps the keyboard while the dialog shows.
    QTimer::singleShot(0, this, [this] {
        if (monitor_)
            monitor_->setFocus(Qt::OtherFocusReason);
    });
}

void ScannerDialog::doScan()
{
    // Only a tablet has the camera scanner; on the desktop the link does nothing.
}

void ScannerDialog::pop(const std::optional<QString>& code)
{
    if (closed_)
        return;
    std::optional<QString> payCode;
    if (code) {
        // What is no payment code (a stray text, a goods barcode) is never
        // sent: the dialog says so and waits for the customer's code.
        payCode = model::PayCode::read(withoutTrailingLineBreak(*code));
        if (!payCode) {
            kit::ZeltoToast::showError(this, model::PayCode::kRefused);
            return;
        }
    }
    closed_ = true;
    closeDialog(payCode ? QVariant(*payCode) : QVariant());
}

QCoro::Task<std::optional<QString>> showScannerDialog(const QWidget* context)
{
    auto* dialog = new ScannerDialog;
    const QVariant result = co_await dialog->show(context);
    if (!result.isValid())
        co_return std::nullopt;
    co_return withoutTrailingLineBreak(result.toString());
}

} // namespace checkout
