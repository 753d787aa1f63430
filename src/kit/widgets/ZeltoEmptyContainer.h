#pragma once

#include "kit/theme/AppColorHelper.h"

#include <QMargins>
#include <QWidget>

#include <optional>

class QLabel;

namespace kit {

enum class EmptyGravity { CENTER };
QString toString(EmptyGravity gravity);

// The box a list shows when it has nothing to show: a picture and, when
// there is one, a text below it, centred.
class ZeltoEmptyContainer : public QWidget {
    Q_OBJECT
public:
    ZeltoEmptyContainer(QWidget* picture, const QString& text, std::optional<TextStyle> textStyle = {},
                        std::optional<QMargins> centerGravityPadding = {}, QWidget* parent = nullptr);

    EmptyGravity gravity() const { return EmptyGravity::CENTER; }
    bool darkMode() const { return dark_; }
    QLabel* textLabel() const { return label_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool dark_;
    QLabel* label_ = nullptr;
};

} // namespace kit
