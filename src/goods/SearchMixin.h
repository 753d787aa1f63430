#pragma once

#include <QColor>
#include <QPointer>
#include <QString>

class QKeyEvent;
class QWidget;

namespace kit {
class BaseCommonDialog;
class ListAndListTitleMixin;
class ZeltoSearch;
} // namespace kit

namespace goods {

// The search row of the goods dialogs whose list can be filtered by typed or
// scanned text. Mixed into a kit::BaseGoodsDialog that also mixes in the
// titled list: the host's buildContent returns buildSearchContent.
class SearchMixin {
public:
    virtual ~SearchMixin() = default;

    int searchMaxLength = 100;
    QString searchText; // the last accepted search, trimmed

    // The search field; the host may give it the focus.
    QWidget* searchFocusNode() const;
    kit::ZeltoSearch* searchBox() const { return search_; }

    // The submit of the search field: a text longer than searchMaxLength
    // shows "允许输入的最大长度为100" and changes nothing; otherwise the
    // trimmed text becomes searchText and onSearched runs.
    bool submitSearch(const QString& text);

    // A key that reached the dialog itself while its search field was not
    // being edited: a scanner types into whatever holds the keyboard. A
    // printable key starts a new search text, and the field takes the
    // keyboard for the keys after it. True when the key was taken.
    bool typeIntoSearch(const QKeyEvent& event);

    static inline const QString tooLongPrefix = QStringLiteral("允许输入的最大长度为");

protected:
    virtual QString searchHintText() const = 0;
    virtual QColor searchFillColor() const = 0;
    virtual void onSearched() = 0;
    // The dialog the row lives in (for the toast and for closing).
    virtual kit::BaseCommonDialog* searchHost() = 0;

    QWidget* buildSearch();
    // The search row above the titled list, which takes the remaining height.
    QWidget* buildSearchContent(kit::ListAndListTitleMixin& list);
    // Takes the focus from the search field, then closes without a result.
    void closeSearchDialog();

private:
    QPointer<kit::ZeltoSearch> search_;
};

} // namespace goods
