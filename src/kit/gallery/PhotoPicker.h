#pragma once

#include "kit/gallery/PhotoManager.h"
#include "kit/images/ZeltoLargeImage.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGridLayout;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace kit {

// The picker's settings.
struct PhotoPickerOptions {
    int columnCount = 5;
    int maxCount = 9;
    QColor themeColor;   // bottom bar, progress, badge border, tips
    QColor dividerColor; // the grid's gaps
    QColor textColor = Qt::black;
    QColor disableColor; // "预览" while nothing is selected
    int thumbnailSize = 92;
    PickType pickType = PickType::all;

    // The options for the current theme (of `context`'s palette).
    static PhotoPickerOptions themed(const QWidget* context, int maxCount, PickType pickType);
};

// One thumbnail: from the process-wide cache at once, else asked of the
// gallery; a placeholder while waiting and when there is none.
class ImageItem : public QLabel {
    Q_OBJECT
public:
    ImageItem(const PhotoManager& manager, AssetEntity entity, QColor themeColor, int size, QWidget* parent = nullptr);
    bool showsThumbnail() const { return !pixmap().isNull(); }

private:
    QCoro::Task<void> loadThumb(PhotoManager manager);
    AssetEntity entity_;
};

// The picker page: the first gallery as a grid of thumbnails loaded page by
// page, a numbered selection of at most maxCount items, "预览" and
// "确定 (n)". The result callback gets the selection (empty on "取消").
class PhotoMainPage : public QWidget {
    Q_OBJECT
public:
    using OnResult = std::function<void(std::vector<AssetEntity>)>;
    // Shows pictures large (the large-image viewer by default).
    using Viewer = std::function<void(const QWidget*, QList<LargeImageItem>)>;

    PhotoMainPage(PhotoPickerOptions options, PhotoManager manager, OnResult onResult, QWidget* parent = nullptr);

    void setViewer(Viewer viewer) { viewer_ = std::move(viewer); }
    void setOnResult(OnResult onResult) { onResult_ = std::move(onResult); }

    bool loaded() const { return loaded_; }
    const std::vector<AssetEntity>& selected() const { return selected_; }
    const std::vector<AssetPathEntity>& galleries() const { return galleries_; }
    const AssetProvider& provider() const { return provider_; }
    // The cells of the grid, the loading cell included.
    int cellCount() const;
    // The selection badge's text of the item at `index` ("" when unselected).
    QString badgeText(int index) const;
    // The last tip shown (empty when none).
    QString lastTip() const { return lastTip_; }

    // The actions of the screen.
    void tapItem(int index);
    void toggle(int index);
    QCoro::Task<void> preview();
    void sure();
    void cancel();
    // Loads the next page when the loading cell is in view; true when it did.
    QCoro::Task<bool> loadMoreIfInView();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> refreshGalleries();
    QCoro::Task<void> openItem(AssetEntity entity);
    bool isUpperLimit();
    void showTip(const QString& text);
    void rebuildGrid();
    void updateBadges();
    void updateBottomBar();
    QWidget* makeCell(int index);
    QWidget* makeLoadingView(QWidget* parent);

    PhotoPickerOptions options_;
    OnResult onResult_;
    Viewer viewer_;
    AssetProvider provider_;
    std::vector<AssetEntity> selected_;
    std::vector<AssetPathEntity> galleries_;
    bool loaded_ = false;
    QString lastTip_;

    QStackedWidget* body_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
    std::vector<QToolButton*> badges_;
    QWidget* loadingCell_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    QPushButton* sureButton_ = nullptr;
    QLabel* tip_ = nullptr;
};

class PhotoPicker {
public:
    // The gallery channel of the platform (Android's plug-in); without one the
    // desktop's gallery is a folder the cashier chooses each time.
    static void setPlatformChannel(std::shared_ptr<PhotoChannel> channel);
    // Asks for the platform's permissions to read the gallery; false: refused
    // (asked once more, and the picker does not open). Without a check every
    // read is allowed (the desktop).
    static void setPermissionCheck(std::function<QCoro::Task<bool>()> check);

    // Opens the picker as a page and completes with the chosen items (maybe
    // none), or nullopt when a permission was missing, no folder was chosen or
    // the page was left by the back action.
    static QCoro::Task<std::optional<std::vector<AssetEntity>>> pickAsset(QWidget* context, int maxCount, PickType pickType);

    // The desktop's gallery folder: the folder dialog over the window of
    // `context`, awaited; "" when it was closed without one.
    static QCoro::Task<QString> chooseGalleryFolder(QWidget* context);
    static inline const QString kFolderDialogTitle = QStringLiteral("选择图片所在的文件夹");
};

} // namespace kit
