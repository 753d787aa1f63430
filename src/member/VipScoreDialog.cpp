/*
 * Shows a form for a points change, sends the change and reports the result. Edits of the points
 * field pass through VipScoreRules::edit into pointsText_, and submit() reads that accepted text
 * rather than the widget. The memo is read from its widget at sending time. While a request runs,
 * sending_ turns further submits away; a refused change leaves the dialog open for another try.
 */
#include "member/VipScoreDialog.h"

#include "core/Alive.h"
#include "kit/dialogs/ZeltoToast.h"
#include "member/VipModel.h"
#include "member/VipScoreRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace member {

namespace {

// The text becomes part of an HTML string, so a "<" or "&" in it would be read as markup.
QLabel* scoreRequiredLabel(const QString& text)
{
    auto* label = new QLabel(text + QStringLiteral("<span style=\"color:#FF0000\">*</span>"));
    label->setTextFormat(Qt::RichText);
    return label;
}

} // namespace

VipScoreDialog::VipScoreDialog(QString vipId, std::function<void()> onSuccess, QWidget* parent)
    : kit::BaseCommonDialog(parent)
    , vipId_(std::move(vipId))
    , onSuccess_(std::move(onSuccess))
{
}

QString VipScoreDialog::title() const
{
    return VipScoreRules::title;
}

QWidget* VipScoreDialog::buildContent()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(30, 20, 30, 20);
    column->addWidget(scoreRequiredLabel(QStringLiteral("数量")));
    points_ = new QLineEdit;
    points_->setPlaceholderText(VipScoreRules::hint);
    points_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited reports the user's edits only. Text put in with setText() does not reach
    // pointsText_, and so submit() does not see it.
    connect(points_, &QLineEdit::textEdited, this, &VipScoreDialog::onPointsEdited);
    column->addWidget(points_);
    column->addWidget(scoreRequiredLabel(QStringLiteral("备注")));
    memo_ = new QPlainTextEdit;
    memo_->setPlaceholderText(QStringLiteral("备注原因"));
    memo_->setMinimumHeight(150);
    connect(memo_, &QPlainTextEdit::textChanged, this, &VipScoreDialog::limitMemo);
    column->addWidget(memo_, 1);
    auto* buttons = new QHBoxLayout;
    cancel_ = new QPushButton(QStringLiteral("取消"));
    confirm_ = new QPushButton(QStringLiteral("确定"));
    for (QPushButton* b : {cancel_, confirm_})
        b->setMinimumSize(310, 80);
    buttons->addWidget(cancel_);
    buttons->addSpacing(20);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    // The task is dropped at once, but a QCoro task starts eagerly and keeps running without its
    // handle. The result is not needed here.
    connect(confirm_, &QPushButton::clicked, this, [this] { QCoro::Task<bool> running = submit(); });
    return box;
}

void VipScoreDialog::onPointsEdited(const QString& text)
{
    // With "12345" accepted, typing a sixth digit returns "12345" again, and the field is then set
    // back to it.
    pointsText_ = VipScoreRules::edit(pointsText_, text);
    if (points_->text() != pointsText_) {
        const QSignalBlocker block(points_);
        points_->setText(pointsText_);
    }
}

void VipScoreDialog::limitMemo()
{
    const QString text = memo_->toPlainText();
    if (text.size() <= VipScoreRules::memoMaxLength)
        return;
    // setPlainText() emits textChanged, which would call this method again from inside itself.
    const QSignalBlocker block(memo_);
    memo_->setPlainText(text.left(VipScoreRules::memoMaxLength));
    // Replacing the text puts the cursor at the start, so it is moved back for the user to type
    // on.
    memo_->moveCursor(QTextCursor::End);
}

QCoro::Task<bool> VipScoreDialog::submit()
{
    if (sending_)
        co_return false;
    const auto points = VipScoreRules::readPoints(pointsText_);
    if (!points) {
        kit::ZeltoToast::showError(this, VipScoreRules::wrongPoints);
        co_return false;
    }
    // The dialog may be destroyed while the request is awaited. After the await no member may be
    // touched until this guard has been tested.
    const core::Alive alive(this);
    sending_ = true;
    core::Json body = VipScoreRules::body(vipId_, memo_ ? memo_->toPlainText() : QString(), *points);
    const bool accepted = co_await VipModel::givingScore(this, std::move(body));
    if (!alive)
        co_return accepted;
    sending_ = false;
    if (!accepted)
        co_return false;
    kit::ZeltoToast::showSuccess(this, VipScoreRules::done);
    // Copied to a local because closing may end the dialog's life, and the callback runs after
    // that.
    auto onSuccess = onSuccess_;
    closeDialog(true);
    if (onSuccess)
        onSuccess();
    co_return true;
}

QCoro::Task<void> VipScoreDialog::open(QWidget* from, QString vipId, std::function<void()> onSuccess)
{
    auto* dialog = new VipScoreDialog(std::move(vipId), std::move(onSuccess));
    co_await dialog->show(from);
}

} // namespace member
