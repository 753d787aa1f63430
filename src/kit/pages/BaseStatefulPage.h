#pragma once

#include "kit/nav/Navigator.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QStackedLayout;

namespace kit {

struct PageOptions {
    // Width of the right area relative to the left; 0: the right area takes
    // only the width it needs.
    double rightFlexRatio = 0;
    bool showAppBar = true;
    bool showEndDrawer = false;
};

// Flex weights of the two body areas from the ratio, read from its decimal
// text so that 0.57 gives 57:100 exactly.
struct FlexWeights {
    long long left = 1;
    long long right = 0;
    static FlexWeights fromRatio(double ratio);
};

// The base of the till's full-screen pages: frame (app bar, end drawer,
// background, back key), a start-up step with loading and error states, an
// error body with "刷新", and a body of a top area, a left and a right area
// side by side, and a bottom area. A page fills the areas by overriding the
// build hooks; the frame is built, and the start-up step run, the first time
// the page is shown (or when ensureBuilt is called).
class BaseStatefulPage : public QWidget, public RouteBackHandler {
    Q_OBJECT
public:
    explicit BaseStatefulPage(PageOptions options = {}, QWidget* parent = nullptr);
    ~BaseStatefulPage() override;

    const PageOptions& pageOptions() const { return options_; }
    bool isLoading() const { return isLoading_; }
    bool isError() const { return isError_; }
    QString errorMessage() const { return errorMessage_; }
    QString errorDetail() const { return errorDetail_; }

    void ensureBuilt();
    bool isBuilt() const { return built_; }
    // The start-up step; the error body's "刷新" runs it again.
    QCoro::Task<void> runStartUp();

    QWidget* appBar() const { return appBar_; }
    QWidget* endDrawer() const { return endDrawer_; }
    QWidget* errorBody() const { return errorBody_; }
    QWidget* fullBody() const { return fullBody_; }
    QAbstractButton* refreshButton() const { return refresh_; }
    QLabel* errorLabel() const { return errorLabel_; }
    QWidget* leftArea() const { return left_; }
    QWidget* rightArea() const { return right_; }
    bool showsErrorBody() const;

    void openEndDrawer();
    void closeEndDrawer();
    bool isEndDrawerOpen() const;

    // The back key: the page is left only when backWillPop answers true.
    void handleBack() override;

    // The text a failure shows: "请求失败" for an empty, blank or "null" text,
    // and the first "Exception: " taken out.
    static QString failureText(const QString& raw);

signals:
    void stateChanged();

protected:
    // Hooks, in the order a build asks them.
    virtual std::optional<QCoro::Task<void>> onInitState() { return std::nullopt; }
    virtual QWidget* buildAppBar();
    virtual QWidget* buildEndDrawer() { return new QWidget; }
    virtual bool resizeForKeyboard() const { return false; }
    virtual QWidget* buildTopBody() { return nullptr; }
    virtual int getLeftFlex();
    virtual QWidget* buildLeftBody() { return new QWidget; }
    virtual int getRightFlex();
    virtual QWidget* buildRightBody() { return new QWidget; }
    virtual QWidget* buildBottomBody() { return nullptr; }
    virtual QString getActionBarTitle() { return QString(); }
    virtual std::vector<QWidget*> appBarActions() { return {}; }
    virtual QCoro::Task<bool> backWillPop();

    // The standard app bar (what buildAppBar gives unless overridden).
    QWidget* standardAppBar();
    // Puts the page in its failed state with this message, as a failed
    // start-up step would ("刷新" runs the start-up step again).
    void showFailure(const QString& rawMessage);

    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildErrorBody();
    void applyState();
    void placeDrawer();

    PageOptions options_;
    bool built_ = false;
    bool isLoading_ = false;
    bool isError_ = false;
    QString errorMessage_;
    QString errorDetail_;
    int startUpRun_ = 0;

    QWidget* appBar_ = nullptr;
    QWidget* endDrawer_ = nullptr;
    QWidget* scrim_ = nullptr;
    QStackedLayout* bodyStack_ = nullptr;
    QWidget* errorBody_ = nullptr;
    QWidget* fullBody_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QLabel* detailLabel_ = nullptr;
    QWidget* detailSection_ = nullptr;
    QAbstractButton* refresh_ = nullptr;
    QWidget* left_ = nullptr;
    QWidget* right_ = nullptr;
};

} // namespace kit
