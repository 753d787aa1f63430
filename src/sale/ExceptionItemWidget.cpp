/*
 * Shows one exception record as a heading with an optional block of detail text that the user can
 * open and close. fromRecord turns a record into heading and text, and the constructor builds the
 * labels from them. Only non-empty text gets a toggle and a details label; otherwise both pointers
 * stay null. Mouse releases on the toggle arrive through eventFilter, which calls setExpanded, the
 * one place where flag, toggle text and visibility change together after construction.
 */
#include "sale/ExceptionItemWidget.h"

#include "core/StringUtil.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "model/bill/BillSaveResultDto.h"

#include <QLabel>
#include <QMouseEvent>
#include <QStringList>
#include <QVBoxLayout>

namespace sale {

namespace {

QString labelStyle(const char* color, double size, bool bold)
{
    return QStringLiteral("color:%1;font-size:%2px;%3")
        .arg(QLatin1String(color))
        .arg(size)
        .arg(bold ? QStringLiteral("font-weight:bold;") : QString());
}

} // namespace

ExceptionItemWidget::ExceptionItemWidget(const QString& title, const QString& content, QWidget* parent)
    : QWidget(parent)
{
    const auto& su = kit::ZeltoScreenUtil::instance();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, int(su.setWidth(20)));
    column->setSpacing(0);
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("exceptionTitle"));
    title_->setWordWrap(true);
    title_->setStyleSheet(labelStyle("#333333", su.setSp(28), true));
    column->addWidget(title_);
    // Without text the constructor stops here, so toggle_ and details_ stay null; setExpanded
    // relies on this and does nothing for such an item.
    if (!core::StringUtil::isNotEmpty(content))
        return;
    toggle_ = new QLabel(QStringLiteral("展开"), this);
    toggle_->setObjectName(QStringLiteral("exceptionToggle"));
    toggle_->setStyleSheet(labelStyle("#2288FC", su.setSp(28), false));
    toggle_->setContentsMargins(int(su.setWidth(48)), int(su.setWidth(10)), 0, 0);
    toggle_->setCursor(Qt::PointingHandCursor);
    toggle_->installEventFilter(this);
    column->addWidget(toggle_, 0, Qt::AlignLeft);
    details_ = new QLabel(content, this);
    details_->setObjectName(QStringLiteral("exceptionDetails"));
    const int pad = int(su.setWidth(12));
    details_->setStyleSheet(QStringLiteral("background:#F5F5F5;padding:%1px;").arg(pad)
                            + labelStyle("#666666", su.setSp(24), false));
    static_cast<QLabel*>(details_)->setWordWrap(true);
    auto* indent = new QHBoxLayout;
    indent->setContentsMargins(int(su.setWidth(30)), int(su.setWidth(5)), 0, 0);
    indent->addWidget(details_);
    column->addLayout(indent);
    // Hidden explicitly to match expanded_ being false; Qt would otherwise show the label along
    // with its parent.
    details_->setVisible(false);
}

ExceptionItemWidget* ExceptionItemWidget::fromRecord(const model::BillSaveExceptionDto& record, QWidget* parent)
{
    return new ExceptionItemWidget(record.displayTitle(), contentOf(record), parent);
}

// A missing or empty detail list gives an empty string, and the constructor then builds no toggle.
QString ExceptionItemWidget::contentOf(const model::BillSaveExceptionDto& record)
{
    QStringList lines;
    if (record.detailList)
        for (const auto& d : *record.detailList)
            lines << d.displayLine();
    return lines.join(QLatin1Char('\n'));
}

void ExceptionItemWidget::setExpanded(bool expanded)
{
    if (!toggle_)
        return;
    expanded_ = expanded;
    toggle_->setText(expanded_ ? QStringLiteral("收起") : QStringLiteral("展开"));
    details_->setVisible(expanded_);
}

bool ExceptionItemWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == toggle_ && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        // Qt sends the release to the label that was pressed even when the pointer has left it, so
        // dragging off the toggle cancels the click.
        if (e->button() == Qt::LeftButton && toggle_->rect().contains(e->position().toPoint()))
            setExpanded(!expanded_);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace sale
