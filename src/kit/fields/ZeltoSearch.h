#pragma once

#include "kit/fields/ZeltoTextField.h"
#include "kit/widgets/ZeltoContainer.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace kit {

struct ZeltoSearchOptions {
    QString hintText;
    QColor backgroundColor = Qt::white;
    QColor hintColor = QColor("#999999");
    // Every change and the submit, with the field's text.
    std::function<void(const QString&)> onChanged;
    QString value; // the starting text
    bool isShowClear = false;
    std::optional<QColor> textFontColor; // else #333333
    std::optional<double> textFontSize;  // design font units, else 28
    TextInputAction textInputAction = TextInputAction::search;
};

// The rounded search bar: a magnifier and a one-line field.
class ZeltoSearch : public ZeltoContainer {
    Q_OBJECT
public:
    explicit ZeltoSearch(ZeltoSearchOptions options, QWidget* parent = nullptr);

    // The starting text the bar was made with.
    const QString& value() const { return options_.value; }
    ZeltoTextField* field() const { return field_; }

private:
    ZeltoSearchOptions options_;
    ZeltoTextField* field_ = nullptr;
};

} // namespace kit
