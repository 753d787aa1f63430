#pragma once

#include "devices/PrintDataDto.h"
#include "shell/receipt/ReceiptPreviewLines.h"

#include <QWidget>
#include <vector>

namespace shell {

// Draws a list of print items on a strip of receipt paper, line for line as
// the printer prints them (layoutReceiptPaper): characters on the paper's
// character grid, long text lines wrapped at the paper's width, rows in
// their cells, pictures centred.
class ReceiptPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptPreview(QWidget* parent = nullptr);

    void setItems(const std::vector<devices::PrintDataDto>& items, bool paper80mm);
    const std::vector<PreviewLine>& lines() const { return lines_; }
    bool paper80mm() const { return paper80mm_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The width of one printed character of size 1 at this widget width.
    double cellWidth(int width) const;
    double lineHeight(const PreviewLine& line, double cell) const;
    double pictureSide(const PreviewLine& line, int width) const;

    std::vector<PreviewLine> lines_;
    bool paper80mm_ = false;
};

} // namespace shell
