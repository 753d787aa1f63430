#pragma once

#include "kit/theme/AppColorHelper.h"

#include <QWidget>

#include <optional>

namespace kit {

struct ZeltoLabelOptions {
    int maxLines = 1;
    bool showFullText = true;         // a cut text can be tapped to see it whole
    Qt::Alignment textAlign = Qt::AlignLeft;
    std::optional<TextStyle> textStyle; // none: the ambient font and text colour
    bool visible = true;
    double dialogMarginHorizontal = 0;
    std::optional<double> dialogActionHeight; // none: the dialog's default
};

// A text of at most maxLines lines, cut with an ellipsis. A text that is cut
// can be tapped (when showFullText) to read it whole in a dialog. Whether the
// text is cut is worked out one event-loop turn after the label is shown and
// after each change of its text or options; until then taps are absorbed.
class ZeltoLabel : public QWidget {
    Q_OBJECT
public:
    explicit ZeltoLabel(const QString& text = {}, ZeltoLabelOptions options = {}, QWidget* parent = nullptr);

    QString text() const { return text_; }
    // The text as drawn: every character followed by a zero-width space, so a
    // long word wraps at any character instead of running over.
    QString shownText() const { return shown_; }
    const ZeltoLabelOptions& options() const { return options_; }
    bool absorbing() const { return absorbing_; }

    void setText(const QString& text);
    void setOptions(const ZeltoLabelOptions& options);

    static QString breakWord(const QString& text);
    // True when the plain text needs more lines than maxLines at the label's
    // current width.
    bool isExpansion() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    // The full-text dialog was opened (tests and screens that want to know).
    void fullTextOpened();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void scheduleReset();
    void resetAbsorbing();
    QFont textFont() const;
    double lineHeight() const;
    int linesNeeded(const QString& text, double width) const;

    QString text_;
    QString shown_;
    ZeltoLabelOptions options_;
    bool absorbing_ = true;
    bool resetPending_ = false;
};

// The till's label: a ZeltoLabel whose full-text dialog keeps 600 width units
// free on either side and has a 100 width units high button row.
struct ZeltoPosLabelOptions {
    int maxLines = 1;
    bool showFullText = true;
    Qt::Alignment textAlign = Qt::AlignLeft;
    std::optional<TextStyle> textStyle;
    bool visible = true;
};

class ZeltoPosLabel : public ZeltoLabel {
    Q_OBJECT
public:
    explicit ZeltoPosLabel(const QString& text = {}, ZeltoPosLabelOptions options = {}, QWidget* parent = nullptr);

private:
    static ZeltoLabelOptions labelOptions(const ZeltoPosLabelOptions& o, const QWidget* parent);
};

} // namespace kit
