/*
 * Lets the user choose photos or videos from a gallery and hands the choice back to an awaiting
 * caller. pickAsset settles permission and the source of the pictures, opens PhotoMainPage as a
 * route and reads the result once that route closes. The page asks its provider for one batch of
 * items at a time and adds cells to the grid as batches arrive, the visible loading cell
 * triggering the next batch. The order of selected_ gives the badge numbers and the order of the
 * result. Work is done in coroutines that can outlast their widget, so they test an Alive or
 * QPointer after waiting, before they touch the widget again.
 */
#include "kit/gallery/PhotoPicker.h"

#include "core/Alive.h"
#include "kit/nav/Navigator.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kit {

namespace {

std::shared_ptr<PhotoChannel>& photoPlatformChannel()
{
    // Stays null until setPlatformChannel assigns through the returned reference; pickAsset takes
    // null as the sign to ask for a folder.
    static std::shared_ptr<PhotoChannel> channel;
    return channel;
}

std::function<QCoro::Task<bool>()>& photoPermissionCheck()
{
    // An empty function means that no check is made, and pickAsset goes straight on.
    static std::function<QCoro::Task<bool>()> check;
    return check;
}

// The alpha comes first, as Qt style sheets read it: the tip's alpha of 0.7 turns into a leading
// b3, so translucent colours survive the trip through text.
QString photoCss(const QColor& c) { return c.name(QColor::HexArgb); }

// A busy indicator: an endless progress bar in the theme colour.
QProgressBar* photoSpinner(const QColor& color, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(40, 6);
    bar->setStyleSheet(QStringLiteral("QProgressBar{border:none;background:transparent;} QProgressBar::chunk{background:%1;}")
                           .arg(photoCss(color)));
    return bar;
}

// A grid cell: a tap anywhere but on the badge is an item tap.
class PhotoCell : public QWidget {
public:
    PhotoCell(std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , onTap_(std::move(onTap))
    {
        setAttribute(Qt::WA_StyledBackground);
    }

protected:
    // The thumbnail label ignores mouse events, so they pass up to the cell, while the badge,
    // being a button, keeps its own. Qt sends the release to where the press began, hence the test
    // that the pointer is still inside: a press dragged off the cell does nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

} // namespace

// Fields not set here, such as textColor, columnCount and thumbnailSize, keep the defaults of the
// struct. A null context falls back to the default palette.
PhotoPickerOptions PhotoPickerOptions::themed(const QWidget* context, int maxCount, PickType pickType)
{
    const QPalette palette = context ? context->palette() : QPalette();
    PhotoPickerOptions o;
    o.maxCount = maxCount;
    o.pickType = pickType;
    o.themeColor = palette.color(QPalette::Highlight);
    o.dividerColor = palette.color(QPalette::Mid);
    o.disableColor = palette.color(QPalette::Disabled, QPalette::WindowText);
    return o;
}

ImageItem::ImageItem(const PhotoManager& manager, AssetEntity entity, QColor themeColor, int size, QWidget* parent)
    : QLabel(parent)
    , entity_(std::move(entity))
{
    setAlignment(Qt::AlignCenter);
    // Without an explicit minimum a label asks for at least the size of its pixmap, and a large
    // thumbnail would keep the grid column from shrinking. The scaled contents then fill whatever
    // size the layout gives.
    setMinimumSize(1, 1);
    setScaledContents(true);
    resize(size, size);
    if (std::optional<QByteArray> cached = ImageLruCache::getData(entity_)) {
        setPixmap(QPixmap::fromImage(QImage::fromData(*cached)));
        return;
    }
    auto* placeholder = new QVBoxLayout(this);
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->addWidget(photoSpinner(themeColor, this));
    // Not awaited: the task runs up to its first wait and the constructor returns with the
    // placeholder in place.
    loadThumb(manager);
}

// The manager is taken by value so that it lives in the coroutine and outlasts the caller's
// reference.
QCoro::Task<void> ImageItem::loadThumb(PhotoManager manager)
{
    if (!entity_.id)
        co_return;
    // A copy, because the cache is filled after the wait even when this label has been deleted by
    // then; entity_ would be gone with it.
    const AssetEntity entity = entity_;
    const core::Alive alive(this);
    const backend::Result<std::optional<QByteArray>> thumb = co_await manager.getThumb(*entity.id);
    // A missing thumbnail keeps the placeholder and leaves nothing cached.
    if (!thumb.ok() || !thumb.value())
        co_return;
    ImageLruCache::setData(entity, *thumb.value());
    if (!alive)
        co_return;
    // Deleting a layout does not delete the widgets it arranged, so the spinner is removed
    // separately; otherwise it would stay on top of the picture.
    delete layout();
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    setPixmap(QPixmap::fromImage(QImage::fromData(*thumb.value())));
}

PhotoMainPage::PhotoMainPage(PhotoPickerOptions options, PhotoManager manager, OnResult onResult, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
    , onResult_(std::move(onResult))
    , viewer_([](const QWidget* context, QList<LargeImageItem> pictures) { ZeltoLargeImage::show(context, std::move(pictures)); })
    , provider_(std::move(manager))
{
    setStyleSheet(QStringLiteral("color:%1;").arg(photoCss(options_.textColor)));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* bar = new QWidget;
    auto* barRow = new QHBoxLayout(bar);
    auto* cancelButton = new QPushButton(QStringLiteral("取消"));
    cancelButton->setFlat(true);
    connect(cancelButton, &QPushButton::clicked, this, &PhotoMainPage::cancel);
    barRow->addWidget(cancelButton, 1, Qt::AlignLeft);
    auto* title = new QLabel(QStringLiteral("选择图片"));
    title->setStyleSheet(QStringLiteral("font-weight:bold;"));
    barRow->addWidget(title, 0, Qt::AlignCenter);
    barRow->addStretch(1);
    col->addWidget(bar);

    // The loading view is index 0 and the grid index 1. refreshGalleries switches by number, so
    // the two must be added in this order.
    body_ = new QStackedWidget;
    body_->addWidget(makeLoadingView(nullptr));
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    grid_ = new QWidget;
    grid_->setAttribute(Qt::WA_StyledBackground);
    // The background shows through the 2-pixel spacing of the layout and so draws the dividers.
    grid_->setStyleSheet(QStringLiteral("background:%1;").arg(photoCss(options_.dividerColor)));
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setSpacing(2);
    gridLayout_->setAlignment(Qt::AlignTop);
    scroll_->setWidget(grid_);
    body_->addWidget(scroll_);
    col->addWidget(body_, 1);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { loadMoreIfInView(); });

    auto* bottom = new QWidget;
    bottom->setAttribute(Qt::WA_StyledBackground);
    bottom->setFixedHeight(56);
    bottom->setStyleSheet(QStringLiteral("background:%1;").arg(photoCss(options_.themeColor)));
    auto* bottomRow = new QHBoxLayout(bottom);
    previewButton_ = new QPushButton(QStringLiteral("预览"));
    previewButton_->setFlat(true);
    connect(previewButton_, &QPushButton::clicked, this, [this] { preview(); });
    bottomRow->addWidget(previewButton_);
    bottomRow->addStretch(1);
    sureButton_ = new QPushButton;
    connect(sureButton_, &QPushButton::clicked, this, &PhotoMainPage::sure);
    bottomRow->addWidget(sureButton_);
    col->addWidget(bottom);

    // The tip is a child of the page but in no layout, so it floats over the grid; showTip places
    // it by hand.
    tip_ = new QLabel(this);
    tip_->setAlignment(Qt::AlignCenter);
    QColor tipColor = options_.themeColor;
    tipColor.setAlphaF(0.7);
    tip_->setStyleSheet(QStringLiteral("background:%1; color:white; padding:8px;").arg(photoCss(tipColor)));
    tip_->hide();

    updateBottomBar();
    // Deferred to the event loop so that the creator can still call setViewer or setOnResult
    // before loading starts. With the page as context, the call is dropped if the page is deleted
    // first.
    QTimer::singleShot(0, this, [this] { refreshGalleries(); });
}

QWidget* PhotoMainPage::makeLoadingView(QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* l = new QVBoxLayout(view);
    l->setAlignment(Qt::AlignCenter);
    l->addWidget(photoSpinner(options_.themeColor, view), 0, Qt::AlignCenter);
    l->addWidget(new QLabel(QStringLiteral("加载中..."), view), 0, Qt::AlignCenter);
    return view;
}

QCoro::Task<void> PhotoMainPage::refreshGalleries()
{
    const core::Alive alive(this);
    const PhotoManager manager = provider_.manager();
    backend::Result<std::vector<AssetPathEntity>> list = co_await manager.getAssetPathList(options_.pickType);
    if (!alive)
        co_return;
    // A failed list, or a gallery that does not say whether it holds all
    // items, leaves the page loading.
    if (!list.ok()) {
        qWarning("photo picker: %s", qPrintable(list.error().toString()));
        co_return;
    }
    // All galleries are checked before any is used, because the renaming below dereferences isAll
    // without a test.
    for (const AssetPathEntity& g : list.value())
        if (!g.isAll) {
            qWarning("photo picker: a gallery without isAll");
            co_return;
        }
    galleries_ = list.value();
    // Only the first gallery is shown, and its first batch is fetched before the grid replaces the
    // loading view. An empty list skips the fetch and still opens the grid.
    if (!galleries_.empty()) {
        provider_.setCurrent(galleries_.front());
        const backend::Result<bool> first = co_await provider_.loadMore();
        if (!alive)
            co_return;
        if (!first.ok()) {
            qWarning("photo picker: %s", qPrintable(first.error().toString()));
            co_return;
        }
    }
    for (AssetPathEntity& g : galleries_)
        if (*g.isAll)
            g.name = QStringLiteral("全部");
    // From here on resizeEvent and loadMoreIfInView act; until then both leave the unfinished page
    // alone.
    loaded_ = true;
    body_->setCurrentIndex(1);
    rebuildGrid();
}

int PhotoMainPage::cellCount() const
{
    return static_cast<int>(badges_.size()) + (loadingCell_ ? 1 : 0);
}

// Builds the cell for one item and appends its badge, so it must be called with index equal to
// badges_.size(), as rebuildGrid does. The cell remembers the index and not the item, so items
// already shown must keep their place in the provider's list.
QWidget* PhotoMainPage::makeCell(int index)
{
    const std::vector<AssetEntity> data = provider_.data();
    auto* cell = new PhotoCell([this, index] { tapItem(index); }, grid_);
    auto* stack = new QGridLayout(cell);
    stack->setContentsMargins(0, 0, 0, 0);
    // Picture and badge share the one layout position. The badge is created later and therefore
    // lies on top, where it gets its own clicks.
    stack->addWidget(new ImageItem(provider_.manager(), data[index], options_.themeColor, options_.thumbnailSize, cell), 0, 0);
    auto* badge = new QToolButton(cell);
    badge->setFixedSize(24, 24);
    connect(badge, &QToolButton::clicked, this, [this, index] { toggle(index); });
    stack->addWidget(badge, 0, 0, Qt::AlignTop | Qt::AlignRight);
    badges_.push_back(badge);
    return cell;
}

// Brings the grid up to date after a new batch or a resize. Since badges_ has one entry for each
// cell built, its size is the index of the first item still without a cell.
void PhotoMainPage::rebuildGrid()
{
    // Cells already built stay; the loading cell moves behind the new items.
    if (loadingCell_) {
        gridLayout_->removeWidget(loadingCell_);
        delete loadingCell_;
        loadingCell_ = nullptr;
    }
    // At least one column, since the count is used as a divisor below.
    const int cols = std::max(1, options_.columnCount);
    const int count = provider_.count();
    for (int i = static_cast<int>(badges_.size()); i < count; ++i)
        gridLayout_->addWidget(makeCell(i), i / cols, i % cols);
    if (!provider_.noMore()) {
        loadingCell_ = makeLoadingView(grid_);
        gridLayout_->addWidget(loadingCell_, count / cols, count % cols);
    }
    // Makes the cells about square: a viewport 468 wide with 5 columns has 4 gaps of 2, and (468 -
    // 8) / 5 gives 92. The 2 must match the spacing set on gridLayout_.
    const int edge = std::max(1, (scroll_->viewport()->width() - 2 * (cols - 1)) / cols);
    for (int i = 0; i <= count / cols; ++i)
        gridLayout_->setRowMinimumHeight(i, edge);
    for (int c = 0; c < cols; ++c)
        gridLayout_->setColumnStretch(c, 1);
    updateBadges();
    // Waits for the event loop so that the layout can place the new cells first. If the loading
    // cell is still in view, another batch follows, and so on until it is pushed out of sight or
    // nothing is left.
    QTimer::singleShot(0, this, [this] { loadMoreIfInView(); });
}

void PhotoMainPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Row heights come from the viewport's width and must be worked out again; existing cells are
    // kept.
    if (loaded_)
        rebuildGrid();
}

QCoro::Task<bool> PhotoMainPage::loadMoreIfInView()
{
    // The loading cell is null once the provider has no more items, which ends the loading.
    if (!loaded_ || !loadingCell_ || !isVisible())
        co_return false;
    const QRect inView = scroll_->viewport()->rect();
    // Expressed in viewport coordinates, so scrolling is accounted for; a partly visible cell is
    // enough to load.
    const QRect cell(loadingCell_->mapTo(scroll_->viewport(), QPoint(0, 0)), loadingCell_->size());
    if (!inView.intersects(cell))
        co_return false;
    const core::Alive alive(this);
    const backend::Result<bool> more = co_await provider_.loadMore();
    // After a failure the loading cell stays, so the next scroll or resize tries again.
    if (!alive || !more.ok() || !more.value())
        co_return false;
    rebuildGrid();
    co_return true;
}

QString PhotoMainPage::badgeText(int index) const
{
    if (index < 0 || index >= static_cast<int>(badges_.size()))
        return {};
    return badges_[index]->text();
}

void PhotoMainPage::updateBadges()
{
    const std::vector<AssetEntity> data = provider_.data();
    for (size_t i = 0; i < badges_.size(); ++i) {
        // The badge shows the position in selected_ counted from 1. If the first of three items is
        // removed, the former 2 and 3 become 1 and 2, which is why the badges are refreshed
        // together.
        const auto at = std::find(selected_.begin(), selected_.end(), data[i]);
        QToolButton* badge = badges_[i];
        if (at != selected_.end()) {
            badge->setText(QString::number(at - selected_.begin() + 1));
            badge->setStyleSheet(QStringLiteral("QToolButton{background:#2288FC; color:white; border-radius:12px; border:none;}"));
        } else {
            badge->setText(QString());
            badge->setStyleSheet(QStringLiteral("QToolButton{background:rgba(128,128,128,77); border-radius:12px; border:1px solid %1;}")
                                     .arg(photoCss(options_.themeColor)));
        }
    }
    updateBottomBar();
}

void PhotoMainPage::updateBottomBar()
{
    const bool any = !selected_.empty();
    previewButton_->setEnabled(any);
    previewButton_->setStyleSheet(QStringLiteral("color:%1;").arg(photoCss(any ? options_.textColor : options_.disableColor)));
    // The button stays enabled at a count of 0, so an empty selection can be confirmed.
    sureButton_->setText(QStringLiteral("确定 (%1)").arg(selected_.size()));
}

// More than a query: when the limit is reached it also shows the tip, so call it only when an item
// is about to be added.
bool PhotoMainPage::isUpperLimit()
{
    // The cast keeps the comparison signed, so a maxCount of 0 or below refuses the first item
    // already.
    if (static_cast<int>(selected_.size()) < options_.maxCount)
        return false;
    QString unit;
    switch (options_.pickType) {
    case PickType::all: unit = QStringLiteral("个图片和视频"); break;
    case PickType::onlyVideo: unit = QStringLiteral("个视频"); break;
    case PickType::onlyImage: unit = QStringLiteral("张图片"); break;
    }
    showTip(QStringLiteral("您已经选择了%1%2").arg(options_.maxCount).arg(unit));
    return true;
}

void PhotoMainPage::showTip(const QString& text)
{
    lastTip_ = text;
    tip_->setText(text);
    tip_->adjustSize();
    // The bottom bar is 56 high, so 72 leaves the tip 16 pixels above it.
    tip_->move((width() - tip_->width()) / 2, height() - tip_->height() - 72);
    tip_->raise();
    tip_->show();
    // The label is the timer's context, so the timer ends with it. Comparing the text keeps the
    // timer of an earlier tip from hiding a different one shown since.
    QTimer::singleShot(1500, tip_, [tip = tip_, text] {
        if (tip->text() == text)
            tip->hide();
    });
}

void PhotoMainPage::toggle(int index)
{
    const std::vector<AssetEntity> data = provider_.data();
    if (index < 0 || index >= static_cast<int>(data.size()))
        return;
    const auto at = std::find(selected_.begin(), selected_.end(), data[index]);
    // Removal is tried before the limit is looked at, so an item can be deselected when the
    // selection is full.
    if (at != selected_.end())
        selected_.erase(at);
    // Selection stops at maxCount, counted before adding (the tip says so).
    else if (!isUpperLimit())
        selected_.push_back(data[index]);
    updateBadges();
}

void PhotoMainPage::tapItem(int index)
{
    const std::vector<AssetEntity> data = provider_.data();
    if (index < 0 || index >= static_cast<int>(data.size()))
        return;
    // When only images are offered a tap opens the picture, and selecting is left to the badge.
    // For the other types the whole cell selects.
    if (options_.pickType == PickType::onlyImage)
        openItem(data[index]);
    else
        toggle(index);
}

QCoro::Task<void> PhotoMainPage::openItem(AssetEntity entity)
{
    if (!entity.id)
        co_return;
    const core::Alive alive(this);
    // Held in the coroutine, so the manager outlives the page if that is closed during the wait.
    const PhotoManager manager = provider_.manager();
    const backend::Result<QString> file = co_await manager.getFileWithId(*entity.id);
    if (!alive || !file.ok())
        co_return;
    viewer_(this, {LargeImageItem::file(file.value())});
}

QCoro::Task<void> PhotoMainPage::preview()
{
    if (selected_.empty())
        co_return;
    const core::Alive alive(this);
    const PhotoManager manager = provider_.manager();
    // The user can go on tapping badges while the files are fetched; walking selected_ itself
    // would break when it changes. The copy also fixes the order of the pictures.
    const std::vector<AssetEntity> chosen = selected_;
    QList<LargeImageItem> pictures;
    for (const AssetEntity& entity : chosen) {
        if (!entity.id)
            continue;
        const backend::Result<QString> file = co_await manager.getFileWithId(*entity.id);
        if (!alive)
            co_return;
        if (file.ok())
            pictures << LargeImageItem::file(file.value());
    }
    viewer_(this, pictures);
}

void PhotoMainPage::sure()
{
    if (onResult_)
        onResult_(selected_);
}

void PhotoMainPage::cancel()
{
    // Cancelling reports an empty selection, which pickAsset returns as an empty vector; leaving
    // by the back action gives nullopt instead.
    selected_.clear();
    if (onResult_)
        onResult_(selected_);
}

QCoro::Task<QString> PhotoPicker::chooseGalleryFolder(QWidget* context)
{
    // Opened and awaited, never run in a loop of its own: the till's one
    // event loop goes on while the cashier looks for the folder.
    QPointer<QFileDialog> dialog = new QFileDialog(context ? context->window() : nullptr, kFolderDialogTitle);
    dialog->setObjectName(QStringLiteral("photoFolderDialog"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog)
        co_return QString();
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return QString();
    co_return chosen.first();
}

// A picker already open keeps the channel it started with, since it shares ownership of it.
void PhotoPicker::setPlatformChannel(std::shared_ptr<PhotoChannel> channel) { photoPlatformChannel() = std::move(channel); }

void PhotoPicker::setPermissionCheck(std::function<QCoro::Task<bool>()> check) { photoPermissionCheck() = std::move(check); }

QCoro::Task<std::optional<std::vector<AssetEntity>>> PhotoPicker::pickAsset(QWidget* context, int maxCount, PickType pickType)
{
    QPointer<QWidget> ctx(context);
    // The check is copied out of the static, so replacing it while this one is being awaited does
    // no harm.
    if (const auto check = photoPermissionCheck(); check && !co_await check())
        co_return std::nullopt;
    std::shared_ptr<PhotoChannel> channel = photoPlatformChannel();
    if (!channel) {
        const QString folder = co_await chooseGalleryFolder(ctx);
        if (folder.isEmpty() || !ctx)
            co_return std::nullopt;
        channel = std::make_shared<FolderPhotoChannel>(folder);
    }
    // Shared between this coroutine and the page's callback. It stays nullopt unless the page
    // reports a result, which is how the back action is told from an empty choice.
    auto result = std::make_shared<std::optional<std::vector<AssetEntity>>>();
    // Created without a callback because the callback needs the page's pointer to close it.
    auto* page = new PhotoMainPage(PhotoPickerOptions::themed(ctx, maxCount, pickType), PhotoManager(channel), {});
    page->setObjectName(QStringLiteral("photoPickerPage"));
    // The page's result closes its route; the back action closes it with none.
    page->setOnResult([result, page](std::vector<AssetEntity> chosen) {
        *result = std::move(chosen);
        NavigateUtil::pop(page);
    });
    co_await NavigateUtil::navigateTo(static_cast<const QWidget*>(ctx.data()), page);
    co_return *result;
}

} // namespace kit
