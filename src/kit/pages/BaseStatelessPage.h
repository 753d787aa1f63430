#pragma once

#include <QWidget>

namespace kit {

// The base of stateless full-screen pages: the body from buildBody, padded
// by 45 at the bottom while an on-screen keyboard covers part of the view.
class BaseStatelessPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int keyboardPadding = 45;

    explicit BaseStatelessPage(QWidget* parent = nullptr);
    void ensureBuilt();
    int bottomPadding() const;

protected:
    virtual QWidget* buildBody() = 0;
    void showEvent(QShowEvent* event) override;

private:
    void follow(double inset);
    bool built_ = false;
    int padding_ = 0;
};

} // namespace kit
