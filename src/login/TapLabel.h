#pragma once

#include <QLabel>
#include <QMouseEvent>

namespace login {

// A text that answers a tap anywhere on it.
class TapLabel : public QLabel {
    Q_OBJECT
public:
    explicit TapLabel(const QString& text = {}, QWidget* parent = nullptr) : QLabel(text, parent)
    {
        setCursor(Qt::PointingHandCursor);
    }

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            emit tapped();
        QLabel::mouseReleaseEvent(event);
    }
};

// A box whose whole area answers a tap (rows and drop-down fields).
class TapBox : public QWidget {
    Q_OBJECT
public:
    explicit TapBox(QWidget* parent = nullptr) : QWidget(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground);
    }

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            emit tapped();
        QWidget::mouseReleaseEvent(event);
    }
};

} // namespace login
