#pragma once

#include <QLabel>
#include <QString>

namespace shell {

// Release notes written in HTML, shown as plain text: each top-level node of
// the body becomes its whole text, a top-level <br> a line break (a <br>
// inside an element adds nothing). Semi-bold black text, wrapped.
class HtmlText : public QLabel {
    Q_OBJECT
public:
    explicit HtmlText(const QString& html, QWidget* parent = nullptr);

    static QString plainText(const QString& html);
};

} // namespace shell
