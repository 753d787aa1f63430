/*
 * Builds the body once, on first show, and keeps a bottom margin in step with the on-screen
 * keyboard.
 */
#include "kit/pages/BaseStatelessPage.h"

#include "kit/widgets/KeyboardAvoiding.h"

#include <QVBoxLayout>

namespace kit {

BaseStatelessPage::BaseStatelessPage(QWidget* parent) : QWidget(parent)
{
    // The signal's own value is ignored; the platform inset is read afresh.
    connect(&ZeltoKeyboardMediaQuery::instance(), &ZeltoKeyboardMediaQuery::bottomInsetChanged, this,
            [this](double) { follow(ZeltoKeyboardMediaQuery::platformBottomInset()); });
}

void BaseStatelessPage::showEvent(QShowEvent* event)
{
    ensureBuilt();
    QWidget::showEvent(event);
}

void BaseStatelessPage::ensureBuilt()
{
    if (built_)
        return;
    built_ = true;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (QWidget* body = buildBody())
        column->addWidget(body);
    follow(ZeltoKeyboardMediaQuery::platformBottomInset());
}

void BaseStatelessPage::follow(double inset)
{
    // Stored even before the layout exists; ensureBuilt calls this again once it does.
    padding_ = inset > 0 ? keyboardPadding : 0;
    if (layout())
        layout()->setContentsMargins(0, 0, 0, padding_);
}

int BaseStatelessPage::bottomPadding() const { return padding_; }

} // namespace kit
