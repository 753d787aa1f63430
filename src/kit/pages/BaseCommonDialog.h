#pragma once

#include "kit/nav/Navigator.h"
#include "kit/theme/AppColorHelper.h"

#include <QMargins>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

class QVBoxLayout;

namespace kit {

// The base of the till's plain dialogs: a white box of a fixed size with
// rounded corners, a title row with a close button, a thin divider and the
// dialog's content. The back key runs onCloseButtonClick and nothing else.
class BaseCommonDialog : public QWidget, public RouteBackHandler {
    Q_OBJECT
public:
    explicit BaseCommonDialog(QWidget* parent = nullptr);

    // Opens the dialog over the window of `context` and completes with its
    // result when it closes.
    QCoro::Task<QVariant> show(const QWidget* context);
    // Closes this dialog's route with `result`.
    void closeDialog(const QVariant& result = {});

    void ensureBuilt();
    QWidget* divider() const { return divider_; }
    QWidget* titleArea() const { return titleArea_; }
    QWidget* closeButton() const { return closeButton_; }
    QWidget* content() const { return content_; }

    void handleBack() override { onCloseButtonClick(); }

protected:
    virtual double dialogWidth() const = 0;
    virtual double dialogHeight() const = 0;
    virtual QString title() const { return QString(); }
    virtual bool showCloseButton() const { return true; }
    virtual QWidget* buildTitle();
    virtual QWidget* buildContent() { return new QWidget; }
    virtual void onCloseButtonClick() { closeDialog(); }
    // The close icon of a title row, centred in a box `width` wide; a tap
    // runs onCloseButtonClick.
    QWidget* buildCloseBox(int width, double iconSize);

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool built_ = false;
    QWidget* divider_ = nullptr;
    QWidget* titleArea_ = nullptr;
    QWidget* closeButton_ = nullptr;
    QWidget* content_ = nullptr;
};

// The titled list of the list dialogs: a grey row of weighted column titles
// above the rows the host builds. The rows are built as they come into sight
// (kit::LazyRowList), all of the height of the first, and may be built again:
// buildListItem builds a row from the host's data and keeps nothing in it. Mixed into a dialog whose buildContent
// returns buildListContent().
class ListAndListTitleMixin {
public:
    ListAndListTitleMixin();
    virtual ~ListAndListTitleMixin() = default;

    TextStyle titleTextStyle;

    QWidget* buildListContent();
    QWidget* buildList();
    QWidget* buildListTitleRow();
    QWidget* buildListTitleColumn(int index, const QString& title);
    // A thin divider (2 height units) for the host's own rows.
    static QWidget* makeDivider();

protected:
    virtual QStringList listTitles() const { return {}; }
    virtual std::vector<int> listColumnFlex() const { return {}; }
    virtual QMargins listPadding() const { return QMargins(20, 0, 20, 0); }
    virtual int itemCount() const = 0;
    virtual QWidget* buildListItem(int index) = 0;
};

} // namespace kit
