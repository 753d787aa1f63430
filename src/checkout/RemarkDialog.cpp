/*
 * Edits a remark in a text field and hands the result to a callback. The field's change handler
 * copies each edit into kept_, and a submit reads kept_ rather than the field. Enter and the
 * confirm button both end in doSubmit, which calls the callback and then closes, while the cancel
 * button closes directly. Callers start with the static show, which builds the content before the
 * dialog goes to the navigator.
 */
#include "checkout/RemarkDialog.h"

#include "kit/fields/ZeltoTextField.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/nav/Navigator.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace checkout {

AddTipsPage::AddTipsPage(QString tips, std::function<void(const QString&)> onSubmit, QWidget* parent)
    : BaseCommonDialog(parent), kept_(std::move(tips)), onSubmit_(std::move(onSubmit))
{
}

// The text comes back through onSubmit, so the result of showDialog is dropped. Without a
// navigator nothing is created and onSubmit is not called.
AddTipsPage* AddTipsPage::show(const QWidget* context, QString tips, std::function<void(const QString&)> onSubmit)
{
    kit::Navigator* nav = kit::Navigator::of(context);
    if (!nav)
        return nullptr;
    auto* page = new AddTipsPage(std::move(tips), std::move(onSubmit));
    // Building now makes field(), confirmButton() and cancelButton() usable as soon as this
    // returns; they are null until buildContent has run.
    page->ensureBuilt();
    nav->showDialog(page, kit::DialogOptions{true}).then([](const QVariant&) {});
    return page;
}

QWidget* AddTipsPage::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    kit::ZeltoTextFieldOptions options;
    options.hintText = QStringLiteral("请输入备注内容");
    options.maxLength = kMaxLength;
    // kept_ starts as the opening text and follows the edits from here, so a confirm without an
    // edit still has the text to hand over.
    options.onChanged = [this](const QString& text) { kept_ = text; };
    options.onSubmitted = [this](const QString&) { doSubmit(); };
    field_ = new kit::ZeltoTextField(12, 20, options, content);
    field_->setObjectName(QStringLiteral("remarkField"));
    // Words, not a code: a scan joins nothing and its Enter closes nothing.
    kit::declareCodes(field_, kit::ScannedCode::refused);
    field_->setText(kept_);
    column->addWidget(field_, 1);

    auto* buttons = new QHBoxLayout;
    auto* confirm = new QPushButton(QStringLiteral("确定"), content);
    auto* cancel = new QPushButton(QStringLiteral("取消"), content);
    for (auto* button : {confirm, cancel}) {
        button->setMinimumHeight(56);
        // A tap on a button leaves the focus, and with it the cursor, in the field.
        button->setFocusPolicy(Qt::NoFocus);
    }
    confirm->setStyleSheet(QStringLiteral("QPushButton{background:#2869FD;color:white;border:none;border-radius:4px;font-size:20px;}"));
    cancel->setStyleSheet(QStringLiteral("QPushButton{background:white;color:#333333;border:1px solid #DDDDDD;border-radius:4px;font-size:20px;}"));
    connect(confirm, &QPushButton::clicked, this, [this] { doSubmit(); });
    connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(); });
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    confirm_ = confirm;
    cancel_ = cancel;
    column->addLayout(buttons);
    return content;
}

void AddTipsPage::showEvent(QShowEvent* event)
{
    BaseCommonDialog::showEvent(event);
    // Waits for the event loop, so that the focus is set after the show event has been handled.
    // With this as context the call is dropped if the dialog is destroyed first. The cursor goes
    // behind the last character, so typing continues the existing remark.
    QTimer::singleShot(0, this, [this] {
        field_->setFocus(Qt::OtherFocusReason);
        field_->setCursorPosition(static_cast<int>(field_->text().size()));
    });
}

void AddTipsPage::doSubmit()
{
    // Enter and "确定" in quick succession hand the text over once.
    if (submitted_)
        return;
    submitted_ = true;
    // Works on copies, so the text passed by reference stays the same even if the callback causes
    // an edit that changes kept_.
    const auto onSubmit = onSubmit_;
    const QString text = kept_;
    if (onSubmit)
        onSubmit(text);
    closeDialog();
}

} // namespace checkout
