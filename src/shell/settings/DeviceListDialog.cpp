/*
 * Shows a pick list whose rows can be exchanged while the dialog is open. showRows keeps the names
 * and the note, buildContent makes the scroll area with an empty holder, and both end in redraw,
 * which builds a new set of rows from the kept values. The rows can therefore be given before or
 * after the content exists.
 */
#include "shell/settings/DeviceListDialog.h"

#include "kit/settings/SettingRows.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace shell {

DeviceListDialog::DeviceListDialog(QString title, QWidget* parent)
    : kit::SingleSelectDialog(std::move(title), {}, parent)
{
}

void DeviceListDialog::showRows(const QStringList& names, const QString& note)
{
    names_ = names;
    // Names win over the note: with two names the given text is dropped, so redraw never draws
    // both.
    note_ = names.isEmpty() ? note : QString();
    redraw();
}

QWidget* DeviceListDialog::buildContent()
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget;
    auto* col = new QVBoxLayout(holder);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    scroll->setWidget(holder);
    list_ = holder;
    redraw();
    return scroll;
}

void DeviceListDialog::redraw()
{
    // Without a holder there is nothing to draw into; the names stay kept until buildContent calls
    // this again.
    if (!list_)
        return;
    auto* rows = new QWidget;
    auto* col = new QVBoxLayout(rows);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const auto padded = [](QBoxLayout* line) {
        line->setContentsMargins(kit::ScreenAdapter::wi(32), kit::ScreenAdapter::hi(20), kit::ScreenAdapter::wi(30),
                                 kit::ScreenAdapter::hi(20));
    };
    for (int i = 0; i < names_.size(); ++i) {
        if (i > 0)
            col->addWidget(kit::buildDivider());
        // Each row captures its own index by value, so a tap on the third name closes the dialog
        // with 2.
        auto* row = new kit::TapArea([this, i] { closeDialog(i); });
        row->setObjectName(QStringLiteral("selectRow%1").arg(i));
        auto* line = new QHBoxLayout(row);
        padded(line);
        auto* name = kit::buildTitleText(names_[i], kit::TextStyle{QColor(0x33, 0x33, 0x33), 22.0, 400});
        // Lets a tap on the text reach the row beneath it.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(name);
        line->addStretch(1);
        col->addWidget(row);
    }
    if (!note_.isEmpty()) {
        auto* holder = new QWidget;
        auto* line = new QHBoxLayout(holder);
        padded(line);
        auto* text = kit::buildTitleText(note_, kit::TextStyle{QColor(0x99, 0x99, 0x99), 22.0, 400});
        text->setObjectName(QStringLiteral("deviceListNote"));
        text->setWordWrap(true);
        line->addWidget(text, 1);
        col->addWidget(holder);
    }
    col->addStretch(1);
    // The old rows may be delivering a tap.
    for (QWidget* old : list_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    // Added only after the loop, which would otherwise find the new rows among the holder's
    // children and delete them too.
    list_->layout()->addWidget(rows);
}

} // namespace shell
