#pragma once

#include "kit/widgets/ZeltoContainer.h"
#include "settings/StoreInfo.h"

#include <QString>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace kit {

class ZeltoSearch;

// The panel "业务员选择": the employees of the store saved at login, filtered
// by name or user code. It is the body of a dialog; a tapped row goes to the
// callback (closing the dialog is the callback's business), the close icon
// pops the dialog without a choice.
class EtypeSelector : public ZeltoContainer {
    Q_OBJECT
public:
    using OnSelect = std::function<void(const QWidget* context, const settings::StoreEtype& etype)>;
    explicit EtypeSelector(OnSelect onSelect, QWidget* parent = nullptr);

    const QString& filter() const { return filter_; }
    const std::vector<settings::StoreEtype>& shown() const { return shown_; }
    ZeltoSearch* search() const { return search_; }

    // Whether an employee is shown for `filter`: a blank or "null" filter
    // shows all; else the name, or failing that the user code, contains it
    // (case-sensitive; an absent name or code matches nothing).
    static bool matches(const settings::StoreEtype& etype, const QString& filter);

    // The panel fills the window; its margins leave the white column in the middle.
    QSize sizeHint() const override;

private:
    void load();
    QWidget* buildList();

    OnSelect onSelect_;
    QString filter_;
    std::vector<settings::StoreEtype> shown_;
    ZeltoSearch* search_ = nullptr;
    QVBoxLayout* listHolder_ = nullptr;
    QWidget* list_ = nullptr;
};

} // namespace kit
