/*
 * Shows date wheels in a bottom sheet and reports the chosen date through a callback. The header
 * with the buttons is a separate widget that the sheet places above the wheels. Turning the wheels
 * updates date_, and confirm() passes it on, while cancel() just closes.
 */
#include "kit/pickers/DatePicker.h"

#include "kit/dialogs/ZeltoBottomSheet.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/pickers/ZeltoDatePickerCustom.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kit {

DatePicker::DatePicker(std::optional<QDate> initDate, OnConfirm onConfirm, QWidget* parent)
    : QWidget(parent), date_(initDate), onConfirm_(std::move(onConfirm)), header_(new QWidget)
{
    header_->setFixedHeight(50);
    auto* row = new QHBoxLayout(header_);
    auto* cancelButton = new QPushButton(QStringLiteral("取消"));
    auto* title = new QLabel(QStringLiteral("生产日期"));
    auto* confirmButton = new QPushButton(QStringLiteral("确定"));
    cancelButton->setFlat(true);
    confirmButton->setFlat(true);
    cancelButton->setStyleSheet(QStringLiteral("color:grey;font-size:16px;border:none;"));
    title->setStyleSheet(QStringLiteral("color:black;font-size:16px;font-weight:500;"));
    confirmButton->setStyleSheet(QStringLiteral("color:#2288FC;font-size:16px;border:none;"));
    row->addWidget(cancelButton);
    row->addStretch(1);
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(confirmButton);
    connect(cancelButton, &QPushButton::clicked, this, &DatePicker::cancel);
    connect(confirmButton, &QPushButton::clicked, this, &DatePicker::confirm);

    // Without a date passed in, the wheels start at today but date_ stays empty, so confirming
    // without turning them reports no date.
    core::PDuration start;
    start.parse(initDate.value_or(QDate::currentDate()).startOfDay());
    wheels_ = new ZeltoDatePickerCustom(start, {2100, 0, 0}, {1900, 0, 0},
                                        {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")},
                                        [this](const core::PDuration& d) {
                                            date_ = QDate(d.year.value_or(0), d.month.value_or(0), d.day.value_or(0));
                                        });
    wheels_->setFixedHeight(wheelHeight);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(wheels_);
}

DatePicker::~DatePicker()
{
    // Deletes the header only if no parent took it over; the QPointer is null if it has already
    // been destroyed.
    if (header_ && !header_->parent())
        delete header_;
}

void DatePicker::confirm()
{
    // Date and callback are copied first because closing the dialog may destroy this picker;
    // nothing after the close uses a member.
    const std::optional<QDate> chosen = date_;
    const OnConfirm report = onConfirm_;
    ZeltoDialog::closeDialogOf(this);
    if (report)
        report(chosen);
}

void DatePicker::cancel()
{
    ZeltoDialog::closeDialogOf(this);
}

DatePicker* DatePicker::showDatePicker(QWidget* context, std::optional<QDate> date, OnConfirm callback)
{
    auto* picker = new DatePicker(date, std::move(callback));
    auto* sheet = new ZeltoBottomSheet(context, picker->header(), picker, true);
    // The sheet's own result is ignored, since the choice travels through the callback.
    ZeltoBottomSheet::show(context, sheet).then([](const QVariant&) {});
    return picker;
}

} // namespace kit
