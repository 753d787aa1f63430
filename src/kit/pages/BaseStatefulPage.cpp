/*
 * Builds a page's frame once, on first show, from virtual hooks, then switches a stacked layout
 * between the normal body and the error body as the start-up step runs. ensureBuilt creates the
 * widgets and starts runStartUp, which awaits the onInitState task and turns an exception into the
 * message shown above the refresh button. The state fields change first; applyState then copies
 * them to the widgets and emits stateChanged. The counter startUpRun_ ties a finishing step to the
 * latest start, so an outdated one changes nothing. The end drawer and its scrim lie outside the
 * layouts and are placed by hand.
 */
#include "kit/pages/BaseStatefulPage.h"

#include "core/Alive.h"
#include "core/NumberText.h"
#include "core/StringUtil.h"
#include "kit/icons/IconFont.h"
#include "kit/images/ZeltoImage.h"
#include "kit/theme/AppColorHelper.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "kit/widgets/ZeltoExpandedWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <numeric>

namespace kit {

namespace {

// Flex weights become layout stretch factors; reduce them so both fit an int.
std::pair<int, int> stretches(long long left, long long right)
{
    if (right <= 0)
        return {int(std::clamp<long long>(left, 1, 1'000'000)), 0};
    // The common divisor goes first because dividing by it loses nothing: 10 and 15 (ratio 1.5)
    // become 2 and 3.
    const long long g = std::gcd(left, right);
    left /= g;
    right /= g;
    // Weights still too large lose a digit on both sides together, which roughly keeps the
    // proportion; the floor of 1 stops the smaller one from reaching 0, which would give its area
    // no share.
    while (left > 1'000'000 || right > 1'000'000) {
        left = std::max(1LL, left / 10);
        right = std::max(1LL, right / 10);
    }
    return {int(left), int(right)};
}

// Catches taps that no control takes, so a focused field lets go.
class TapCatcher : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f))
            f->clearFocus();
        e->accept();
    }
};

// Covers the page behind the drawer; a press on it runs the callback and, being accepted, goes no
// further to the page.
class Scrim : public QWidget {
public:
    Scrim(QWidget* parent, std::function<void()> onTap) : QWidget(parent), onTap_(std::move(onTap)) {}

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        onTap_();
    }

private:
    std::function<void()> onTap_;
};

} // namespace

// Works on the decimal digits: 0.57 is split at the dot, the digits 057 read as 57 become the
// right weight, and two decimals make the left 100.
FlexWeights FlexWeights::fromRatio(double r)
{
    // Zero, negative, infinite and NaN ratios all mean no right weight.
    if (r == 0 || !std::isfinite(r) || r < 0)
        return {1, 0};
    const std::string text = core::NumberText::ofDouble(r);
    const auto dot = text.find('.');
    if (dot == std::string::npos || text.find('e') != std::string::npos) {
        // An exponent form: the whole part of the ratio against 1.
        const double whole = std::trunc(r);
        // Capped at 10^15, because converting a double beyond the range of long long is undefined.
        return {1, whole > 1e15 ? 1'000'000'000'000'000LL : (long long)whole};
    }
    const std::string fraction = text.substr(dot + 1);
    // At most 15 decimals are used, so the power of ten for the left weight stays within 10^15 and
    // fits a long long.
    const std::size_t d = std::min<std::size_t>(fraction.size(), 15);
    long long right = 0;
    for (char c : text.substr(0, dot) + fraction.substr(0, d))
        right = right * 10 + (c - '0');
    long long left = 1;
    for (std::size_t i = 0; i < d; ++i)
        left *= 10;
    return {left, right};
}

QString BaseStatefulPage::failureText(const QString& raw)
{
    QString text = core::StringUtil::isEmpty(raw) ? QStringLiteral("请求失败") : raw;
    const int at = int(text.indexOf(QLatin1String("Exception: ")));
    // The prefix is 11 characters long and may stand anywhere in the text: "Exception: timeout"
    // becomes "timeout".
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

BaseStatefulPage::BaseStatefulPage(PageOptions options, QWidget* parent) : QWidget(parent), options_(options)
{
    setAutoFillBackground(false);
}

BaseStatefulPage::~BaseStatefulPage() = default;

int BaseStatefulPage::getLeftFlex()
{
    return int(std::min<long long>(FlexWeights::fromRatio(options_.rightFlexRatio).left, INT_MAX));
}

int BaseStatefulPage::getRightFlex()
{
    return int(std::min<long long>(FlexWeights::fromRatio(options_.rightFlexRatio).right, INT_MAX));
}

QCoro::Task<bool> BaseStatefulPage::backWillPop() { co_return true; }

void BaseStatefulPage::showEvent(QShowEvent* event)
{
    ensureBuilt();
    QWidget::showEvent(event);
}

void BaseStatefulPage::ensureBuilt()
{
    if (built_)
        return;
    // Set before the hooks run, so a hook that calls ensureBuilt again does not build twice. The
    // hooks are virtual and so cannot be called from the constructor, where the subclass's
    // overrides are not yet in effect.
    built_ = true;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (options_.showAppBar) {
        appBar_ = buildAppBar();
        if (appBar_)
            column->addWidget(appBar_);
    }
    if (options_.showEndDrawer) {
        endDrawer_ = buildEndDrawer();
        scrim_ = new Scrim(this, [this] { closeEndDrawer(); });
        scrim_->hide();
        // The drawer is a plain child of the page in no layout, so its size comes from
        // placeDrawer. buildEndDrawer must not return null here.
        endDrawer_->setParent(this);
        endDrawer_->hide();
    }
    (void)resizeForKeyboard(); // the desktop till has no on-screen keyboard to make room for

    auto* stackHost = new QWidget(this);
    bodyStack_ = new QStackedLayout(stackHost);
    fullBody_ = new TapCatcher(stackHost);
    auto* body = new QVBoxLayout(fullBody_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    if (QWidget* top = buildTopBody())
        body->addWidget(top);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const int leftFlex = getLeftFlex();
    left_ = buildLeftBody();
    const int rightFlex = getRightFlex();
    right_ = buildRightBody();
    const auto [ls, rs] = stretches(leftFlex, rightFlex);
    if (!left_)
        left_ = new QWidget;
    if (!right_)
        right_ = new QWidget;
    // A weight of 0 lets the area take only the width its content asks for.
    row->addWidget(left_, leftFlex > 0 ? ls : 0);
    row->addWidget(right_, rightFlex > 0 ? rs : 0);
    // A weighted area takes exactly its share, whatever its content asks for.
    right_->setSizePolicy(rightFlex > 0 ? QSizePolicy::Ignored : QSizePolicy::Maximum, right_->sizePolicy().verticalPolicy());
    left_->setSizePolicy(leftFlex > 0 ? QSizePolicy::Ignored : QSizePolicy::Maximum, left_->sizePolicy().verticalPolicy());
    body->addLayout(row, 1);
    if (QWidget* bottom = buildBottomBody())
        body->addWidget(bottom);
    bodyStack_->addWidget(fullBody_);
    // Must come before applyState, which writes to the labels made here.
    errorBody_ = buildErrorBody();
    bodyStack_->addWidget(errorBody_);
    column->addWidget(stackHost, 1);
    applyState();
    // The body was created after the drawer and so lies above it in the stacking order; raising
    // the scrim and then the drawer puts the drawer on top.
    if (endDrawer_) {
        scrim_->raise();
        endDrawer_->raise();
    }
    // The returned task is not awaited: a QCoro task starts at once and goes on without its
    // handle.
    runStartUp();
}

QWidget* BaseStatefulPage::buildAppBar() { return standardAppBar(); }

QWidget* BaseStatefulPage::standardAppBar()
{
    auto* bar = new QWidget;
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, Qt::white);
    bar->setPalette(pal);
    const int height = ScreenAdapter::hi(80, this);
    bar->setFixedHeight(height);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QColor titleColor = AppColorHelper(this).getTitleBoldTextColor();

    // The back box: a tap anywhere in it, also on its empty parts, goes back.
    struct BackBox : QWidget {
        using QWidget::QWidget;
        void mousePressEvent(QMouseEvent* e) override { e->accept(); }
        void mouseReleaseEvent(QMouseEvent* e) override
        {
            // A press that is dragged out of the box before the release does not go back.
            if (rect().contains(e->position().toPoint()))
                NavigateUtil::pop();
        }
    };
    auto* back = new BackBox(bar);
    back->setObjectName(QStringLiteral("appBarBack"));
    back->setFixedSize(ScreenAdapter::wi(80, this), height);
    auto* backLayout = new QHBoxLayout(back);
    backLayout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new IconFont(IconNames::qxr_left_back, ScreenAdapter::w(32, this), titleColor.name());
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    backLayout->addWidget(icon, 0, Qt::AlignCenter);
    row->addWidget(back);

    auto* title = new QLabel(getActionBarTitle(), bar);
    title->setObjectName(QStringLiteral("appBarTitle"));
    QFont f = title->font();
    f.setPixelSize(std::max(1, int(std::lround(ScreenAdapter::sp(34, this)))));
    title->setFont(f);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, titleColor);
    title->setPalette(tp);
    row->addWidget(title, 1);
    for (QWidget* action : appBarActions())
        if (action)
            row->addWidget(action);
    return bar;
}

QWidget* BaseStatefulPage::buildErrorBody()
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addStretch(1);
    const auto& su = ZeltoScreenUtil::instance(this);
    auto* picture = new ZeltoImage(QStringLiteral("assets/images/info_img@2x.png"), su.setWidth(190), su.setWidth(135),
                                   BoxFit::cover, content);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    const TextStyle style = StyleRes::getErrorTextStyle(this);
    errorLabel_ = new QLabel(content);
    errorLabel_->setObjectName(QStringLiteral("errorMessage"));
    errorLabel_->setWordWrap(true);
    errorLabel_->setAlignment(Qt::AlignCenter);
    errorLabel_->setFont(style.font(errorLabel_->font()));
    if (style.color) {
        QPalette pal = errorLabel_->palette();
        pal.setColor(QPalette::WindowText, *style.color);
        errorLabel_->setPalette(pal);
    }
    column->addWidget(errorLabel_, 0, Qt::AlignHCenter);
    detailLabel_ = new QLabel;
    detailLabel_->setWordWrap(true);
    detailLabel_->setFont(errorLabel_->font());
    detailLabel_->setPalette(errorLabel_->palette());
    detailSection_ = new ZeltoExpandedWidget({detailLabel_}, content);
    column->addWidget(detailSection_);
    ZeltoButtonOptions options;
    options.text = QStringLiteral("刷新");
    options.width = su.setWidth(270);
    options.onPressed = [this] { runStartUp(); };
    refresh_ = new ZeltoButton(ZeltoButtonType::elevatedButton, options, content);
    column->addWidget(refresh_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

bool BaseStatefulPage::showsErrorBody() const { return bodyStack_ && bodyStack_->currentWidget() == errorBody_; }

// The single path from the state fields to the screen. Before the build there is no body stack, so
// the fields keep the state and neither widgets nor signal follow.
void BaseStatefulPage::applyState()
{
    if (!bodyStack_)
        return;
    errorLabel_->setText(errorMessage_);
    detailLabel_->setText(errorDetail_);
    detailSection_->setVisible(!errorDetail_.isEmpty());
    bodyStack_->setCurrentWidget(isError_ ? errorBody_ : fullBody_);
    emit stateChanged();
}

QCoro::Task<void> BaseStatefulPage::runStartUp()
{
    // Each start takes a new number. If the step is started again while run 1 still waits,
    // startUpRun_ becomes 2 and run 1 finds the difference when it resumes.
    const int run = ++startUpRun_;
    errorMessage_.clear();
    errorDetail_.clear();
    isError_ = false;
    isLoading_ = true;
    applyState();
    std::optional<QCoro::Task<void>> work = onInitState();
    if (!work) {
        isLoading_ = false;
        applyState();
        co_return;
    }
    // Made before the wait, while the page surely exists; no member may be touched after co_await
    // until it has been checked.
    const core::Alive alive(this);
    // An empty optional means success; a present but empty text is a failure of unknown kind, for
    // which failureText supplies the default.
    std::optional<QString> failure;
    try {
        co_await std::move(*work);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QString();
    }
    // A closed page, or one whose step was started again meanwhile, is left alone.
    if (!alive || run != startUpRun_)
        co_return;
    isLoading_ = false;
    if (failure) {
        errorMessage_ = failureText(*failure);
        errorDetail_.clear();
        isError_ = true;
    }
    applyState();
}

void BaseStatefulPage::showFailure(const QString& rawMessage)
{
    ++startUpRun_; // a step still running no longer decides
    isLoading_ = false;
    errorMessage_ = failureText(rawMessage);
    errorDetail_.clear();
    isError_ = true;
    applyState();
}

void BaseStatefulPage::handleBack()
{
    // An open drawer uses up the back key; the page itself stays and backWillPop is not asked.
    if (isEndDrawerOpen()) {
        closeEndDrawer();
        return;
    }
    // The answer may come after the page is gone, so the callback holds a QPointer, which turns
    // null on deletion.
    QPointer<BaseStatefulPage> self(this);
    backWillPop().then([self](bool mayLeave) {
        if (!self || !mayLeave)
            return;
        // Removes this page's own route, not whichever is on top, since another page may have been
        // opened while the answer was pending.
        if (Navigator* nav = Navigator::of(self); nav && nav->contains(self))
            nav->removeRoute(self);
    });
}

void BaseStatefulPage::openEndDrawer()
{
    if (!endDrawer_)
        return;
    scrim_->show();
    endDrawer_->show();
    placeDrawer();
    scrim_->raise();
    endDrawer_->raise();
}

void BaseStatefulPage::closeEndDrawer()
{
    if (!endDrawer_)
        return;
    endDrawer_->hide();
    scrim_->hide();
}

// isHidden reflects only the explicit hide and show calls, so an open drawer still counts as open
// while the page itself is not visible.
bool BaseStatefulPage::isEndDrawerOpen() const { return endDrawer_ && !endDrawer_->isHidden(); }

void BaseStatefulPage::placeDrawer()
{
    if (!endDrawer_)
        return;
    scrim_->setGeometry(rect());
    // The preferred width, but at least the minimum and at most the page: on a page 1000 wide, a
    // hint of 300 and a minimum of 400 give 400, placed at x = 600.
    const int w = std::min(width(), std::max(endDrawer_->sizeHint().width(), endDrawer_->minimumWidth()));
    endDrawer_->setGeometry(width() - w, 0, w, height());
}

void BaseStatefulPage::resizeEvent(QResizeEvent* event)
{
    placeDrawer();
    QWidget::resizeEvent(event);
}

void BaseStatefulPage::mousePressEvent(QMouseEvent* event)
{
    if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f))
        f->clearFocus();
    event->accept();
}

void BaseStatefulPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppColorHelper(this).getScaffoldBackgroundColor());
}

} // namespace kit
