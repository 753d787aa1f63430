/*
 * Runs the cashier's update check, shows its outcome and starts the install step. runUpdateCheck()
 * awaits the version check and itself reports only "up to date" or "could not run"; an offer goes
 * through the UpdateUi object that installUpdateUi() registers, which opens an UpdateDialog.
 * Accepting the offer calls installUpdate(), which checks the package address and then branches to
 * the browser on Windows or to installOnTablet() on Android. The dialogs build on UpdateBox, which
 * supplies the frame and closes them through the navigator.
 */
#include "shell/update/UpdateDialogs.h"

#include "core/Alive.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/theme/PlatformUtil.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "shell/BrowserPage.h"
#include "shell/update/HtmlText.h"
#include "shell/update/UpdateProgressDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace shell {

using kit::ScreenAdapter;

namespace {

// The size never drops below 1 pixel, because QFont rejects a pixel size of 0 when a small screen
// scale rounds down to it. Plain format keeps version strings from being read as markup.
QLabel* updateText(const QString& text, double fontUnits, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(std::max(1, qRound(ScreenAdapter::sp(fontUnits))));
    f.setBold(bold);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(0xFF333333u));
    label->setPalette(pal);
    return label;
}

// Shows a box without waiting for its result; the empty continuation discards it. With no
// navigator above the context nothing would take the box over, so it is deleted here and the
// answer is null.
QWidget* showUpdateBox(QWidget* context, QWidget* box, bool barrierDismissible)
{
    auto* nav = kit::Navigator::of(context);
    if (!nav) {
        box->deleteLater();
        return nullptr;
    }
    kit::DialogOptions options;
    options.barrierDismissible = barrierDismissible;
    nav->showDialog(box, options).then([](const QVariant&) {});
    return box;
}

} // namespace

// Builds the frame from top to bottom. The body gets the spare height but no layout: each derived
// constructor must install its own on body() before adding content. The leading stretch in the
// button row pushes the buttons to the right.
UpdateBox::UpdateBox(const QString& title, double widthUnits, QWidget* parent) : QWidget(parent)
{
    setFixedWidth(ScreenAdapter::wi(widthUnits));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, ScreenAdapter::wi(20));
    column->setSpacing(0);
    auto* heading = updateText(title, 28, true, this);
    heading->setObjectName(QStringLiteral("updateTitle"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setFixedHeight(ScreenAdapter::wi(72));
    column->addWidget(heading);
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFE9E9E9u));
    line->setPalette(pal);
    column->addWidget(line);
    body_ = new QWidget(this);
    column->addWidget(body_, 1);
    buttons_ = new QWidget(this);
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(ScreenAdapter::wi(20), ScreenAdapter::wi(10), ScreenAdapter::wi(20), 0);
    row->setSpacing(ScreenAdapter::wi(20));
    row->addStretch(1);
    column->addWidget(buttons_);
}

void UpdateBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the rounded shape is filled, so whatever lies behind the box shows at its corners.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, Qt::white);
}

// Buttons appear from left to right in the order of the calls. The cast below relies on the
// constructor having given the button row a QHBoxLayout.
kit::ZeltoButton* UpdateBox::addButton(const QString& text, bool filled, std::function<void()> onTap)
{
    kit::ZeltoButtonOptions o;
    o.text = text;
    o.height = ScreenAdapter::w(60);
    o.fontSize = ScreenAdapter::sp(24);
    o.onPressed = std::move(onTap);
    auto* b = new kit::ZeltoButton(filled ? kit::ZeltoButtonType::elevatedButton : kit::ZeltoButtonType::outlinedButton, o,
                                   buttons_);
    static_cast<QHBoxLayout*>(buttons_->layout())->addWidget(b);
    return b;
}

void UpdateBox::close(const QVariant& result)
{
    // Closing twice is harmless to the navigator's stack: once the route is gone, contains() fails
    // and nothing is removed.
    if (auto* nav = kit::Navigator::of(this); nav && nav->contains(this))
        nav->removeRoute(this, result);
}

// isForced() reads the member record_, not the parameter, which has been moved from by then. This
// depends on record_ being declared before forceUpdate_, since members are initialised in
// declaration order.
UpdateDialog::UpdateDialog(core::VersionInfo record, QString localVersion, QWidget* parent)
    : UpdateBox(QStringLiteral("系统更新"), 500, parent)
    , record_(std::move(record))
    , forceUpdate_(backend::VersionCheck::isForced(record_, localVersion))
{
    setObjectName(QStringLiteral("UpdateDialog"));
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(ScreenAdapter::wi(30), ScreenAdapter::wi(20), ScreenAdapter::wi(30), 0);
    column->addWidget(updateText(QStringLiteral("当前版本：V") + localVersion, 22, false, body()));
    column->addWidget(updateText(QStringLiteral("最新版本：V") + record_.versionName(), 22, false, body()));
    column->addWidget(updateText(QStringLiteral("更新内容"), 22, true, body()));
    auto* scroll = new QScrollArea(body());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Created without a parent because the scroll area takes ownership in setWidget().
    auto* holder = new QWidget;
    auto* holderRow = new QHBoxLayout(holder);
    holderRow->setContentsMargins(0, 0, 0, 0);
    notes_ = new HtmlText(record_.updateMsg(), holder);
    holderRow->addWidget(notes_);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
    body()->setMinimumHeight(ScreenAdapter::wi(200));
    // The cap keeps long notes from stretching the dialog; they scroll inside the area above
    // instead.
    body()->setMaximumHeight(ScreenAdapter::wi(600));

    if (!forceUpdate_)
        cancel_ = addButton(QStringLiteral(" 取消 "), false, [this] { close(); });
    // The offer stays open under whatever the install step shows.
    update_ = addButton(QStringLiteral(" 立即更新 "), true, [this] { installUpdate(this, record_, forceUpdate_); });
}

// A forced offer swallows the back key here, matching the cancel button that the constructor
// leaves out.
void UpdateDialog::handleBack()
{
    if (!forceUpdate_)
        close();
}

NewestVersionDialog::NewestVersionDialog(QWidget* parent) : UpdateBox(QStringLiteral("系统更新"), 600, parent)
{
    setObjectName(QStringLiteral("NewestVersionDialog"));
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(ScreenAdapter::wi(30), ScreenAdapter::wi(40), ScreenAdapter::wi(30), ScreenAdapter::wi(20));
    auto* text = updateText(kText, 24, false, body());
    text->setObjectName(QStringLiteral("newestVersionText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    addButton(QStringLiteral(" 确定 "), false, [this] { close(); });
}

// The result means different things on the two roads: on Windows it is what opening the browser
// returned, on Android it is true as soon as installOnTablet() has been started, even if that
// later ends without a dialog.
bool installUpdate(QWidget* context, const core::VersionInfo& record, bool forced)
{
    const bool desktop = kit::PlatformUtil::isWindows();
    if (!desktop && !kit::PlatformUtil::isAndroid())
        return false; // no install step on the other roads
    // With an updateUrl ending in "till" and version 2.1.0 the address ends in "till_2.1.0.exe" or
    // "till_2.1.0.apk". installOnTablet() builds the ".apk" address again from the same record, so
    // both places must change together, or the address checked here is not the one downloaded.
    const QString address =
        record.updateUrl + QLatin1Char('_') + record.versionName() + (desktop ? QStringLiteral(".exe") : QStringLiteral(".apk"));
    const auto url = BrowserPage::checkedAddress(address);
    // The scheme is compared separately, so an address that checkedAddress() accepts is still
    // refused when it is not https.
    if (!url || url->scheme().toLower() != QLatin1String("https")) {
        qWarning("update: refused a package address that is not https");
        kit::ZeltoToast::show(context, kUnsafeUpdateMessage);
        return false;
    }
    if (desktop)
        return BrowserPage::open(context, url->toString(QUrl::FullyEncoded));
    // installOnTablet() takes the record by value, so its copy outlives the dialog whose member is
    // passed here. Its answer is dropped.
    installOnTablet(context, record, forced).then([](bool) {});
    return true;
}

QCoro::Task<backend::UpdateCheck> runUpdateCheck(QWidget* context)
{
    // The widget may be destroyed while the check is pending; after the await it may be used only
    // if this guard still holds. The result is returned either way.
    const core::Alive alive(context);
    const backend::UpdateCheck check = co_await backend::VersionCheck::checkUpdate(context);
    if (!alive)
        co_return check;
    // The remaining outcomes show nothing here. A check that did not run gets the message only if
    // `told` is not set, so the cashier does not get a second notice.
    if (check.outcome == backend::UpdateOutcome::UpToDate)
        showUpdateBox(context, new NewestVersionDialog, true);
    else if (check.outcome == backend::UpdateOutcome::NotRun && !check.told)
        kit::ZeltoToast::show(context, kCheckNotRunMessage);
    co_return check;
}

namespace {

// Connects the version check to this dialog set. Unlike showUpdateBox(), it awaits the dialog, so
// the caller's await lasts until the offer has been answered. Without a navigator it returns at
// once and no offer appears.
class ShellUpdateUi : public backend::UpdateUi {
public:
    QCoro::Task<void> showUpdateDialog(QObject* context, core::VersionInfo record, QString localVersion) override
    {
        auto* widget = qobject_cast<QWidget*>(context);
        auto* nav = kit::Navigator::of(widget);
        if (!nav)
            co_return;
        // A tap beside the offer never closes it.
        co_await nav->showDialog(new UpdateDialog(std::move(record), std::move(localVersion)), kit::DialogOptions{});
    }
};

} // namespace

// The static object lives until the program ends, so the pointer handed to the version check stays
// valid.
backend::UpdateUi* shellUpdateUi()
{
    static ShellUpdateUi ui;
    return &ui;
}

void installUpdateUi() { backend::VersionCheck::setUi(shellUpdateUi()); }

NewVersionDot::NewVersionDot(int side, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("newVersionDot"));
    setFixedSize(side, side);
    // Taps go to the widget underneath, so a dot lying over a button does not block it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NewVersionDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::red);
    // Without this the default pen would draw a dark outline around the dot.
    p.setPen(Qt::NoPen);
    p.drawEllipse(rect());
}

} // namespace shell
