#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace login {

// The picture of the graphic check code: each character in its own random
// colour, weight, size and height over a scatter of coloured dots. Sizes are
// the picture's own pixels, not design units. Every paint lays the picture
// out afresh (same code, new colours and places).
class ZeltoCheckCode : public QWidget {
    Q_OBJECT
public:
    struct Glyph {
        QString text;
        QColor color;
        QFont font;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    struct Dot {
        int x = 0;
        int y = 0;
        int dotWidth = 0;
        QColor color;
    };
    struct Layout {
        std::vector<Glyph> painterData;
        double offsetX = 0;
        std::vector<Dot> dotData;
    };

    ZeltoCheckCode(QString code, int dotCount = 50, int width = 120, int height = 40, QWidget* parent = nullptr);

    QString code() const { return code_; }
    void setCode(const QString& code);

    // random(n): a whole number from 0 to n - 1.
    using Random = std::function<int(int n)>;
    Layout makeLayout(const Random& random) const;
    // The box: as wide as the code's count of "8" at size 25, weight 900,
    // but at least the nominal width; the nominal height.
    QSize boxSize() const;

    QSize sizeHint() const override { return boxSize(); }
    QSize minimumSizeHint() const override { return boxSize(); }

    const Layout& lastLayout() const { return last_; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString code_;
    int dotCount_;
    int width_;
    int height_;
    Layout last_;
};

} // namespace login
