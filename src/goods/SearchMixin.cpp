/*
 * Gives a page a search field and turns its input into a stored searchText and a call of
 * onSearched. Enter in the field goes through submitSearch; typeIntoSearch sends keys pressed
 * elsewhere to the field. buildSearch must run before keys can be passed on, since it creates the
 * field.
 */
#include "goods/SearchMixin.h"

#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ZeltoSearch.h"
#include "kit/pages/BaseCommonDialog.h"
#include "kit/theme/ZeltoScreenUtil.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace goods {

QWidget* SearchMixin::searchFocusNode() const { return search_ ? search_->field() : nullptr; }

bool SearchMixin::submitSearch(const QString& text)
{
    // The raw length counts, outer spaces included. A text that is too long leaves searchText as
    // it was and starts no search.
    if (text.size() > searchMaxLength) {
        kit::ZeltoToast::show(searchHost(), tooLongPrefix + QString::number(searchMaxLength));
        return false;
    }
    searchText = text.trimmed();
    onSearched();
    return true;
}

bool SearchMixin::typeIntoSearch(const QKeyEvent& event)
{
    kit::ZeltoTextField* field = search_ ? search_->field() : nullptr;
    const QString text = event.text();
    // Enter and other control characters are not printable and stay with the caller, as do
    // shortcuts; Shift is allowed for capitals.
    if (!field || !field->isVisible() || field->hasFocus() || text.isEmpty()
        || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); }))
        return false;
    field->setFocus(Qt::OtherFocusReason);
    // With the old text selected, the key sent below replaces it instead of adding to it.
    field->selectAll();
    QKeyEvent typed(QEvent::KeyPress, event.key(), event.modifiers(), text, event.isAutoRepeat(), event.count());
    QCoreApplication::sendEvent(field, &typed);
    return true;
}

QWidget* SearchMixin::buildSearch()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("searchRow"));
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, Qt::white);
    box->setPalette(palette);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    kit::ZeltoSearchOptions options;
    options.hintText = searchHintText();
    options.backgroundColor = searchFillColor();
    options.value = searchText;
    options.isShowClear = true;
    options.textFontSize = 26;
    options.textInputAction = kit::TextInputAction::done;
    search_ = new kit::ZeltoSearch(options, box);
    layout->addWidget(search_);
    kit::ZeltoTextField* field = search_->field();
    // The connection ends with the field, but the handler holds a plain this, so the mixin must
    // outlive the field.
    QObject::connect(field, &QLineEdit::returnPressed, field, [this, field] { submitSearch(field->text()); });
    return box;
}

QWidget* SearchMixin::buildSearchContent(kit::ListAndListTitleMixin& list)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildSearch());
    layout->addWidget(list.buildListContent(), 1);
    return column;
}

void SearchMixin::closeSearchDialog()
{
    // Focus is given up before the dialog is told to close; closeDialog gets no value here.
    if (QWidget* field = searchFocusNode())
        field->clearFocus();
    if (kit::BaseCommonDialog* host = searchHost())
        host->closeDialog();
}

} // namespace goods
