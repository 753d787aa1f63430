#pragma once

#include "devices/display/MediaFolder.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace shell::display {

// The period field: a whole number from 0 to 60, 0 for anything else.
int clampPeriodText(const QString& text);

// The customer display's settings: the switch, up to five pictures, one video
// and the picture period. Every change is saved at once and sent to the
// display at once. Picked files are copied into the till's media folder.
class ScreenSettingModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPictures = 5;

    explicit ScreenSettingModel(QObject* parent = nullptr); // reads the stored settings

    bool enabled() const { return enabled_; }
    const QStringList& pictures() const { return pictures_; }
    const QStringList& thumbnails() const { return thumbnails_; }
    const QString& video() const { return video_; }
    int period() const { return period_; }
    bool hasVideo() const;
    bool showsAddPictureTile() const { return pictures_.size() < kMaxPictures; }
    int picturesLeft() const { return std::max(0, kMaxPictures - static_cast<int>(pictures_.size())); }

    void setEnabled(bool on);
    // A different period is saved and sent; the same one changes nothing.
    void setPeriod(int period);
    void removePicture(int index);
    void removeVideo();
    // Takes what the cashier picked (file paths); answers the message to
    // show, empty when none. Files over 5 MB are refused.
    QString takePicked(devices::display::MediaKind kind, const QStringList& files);

signals:
    void changed();

private:
    void saveAndShow();
    // Deletes a copy of ours that no entry uses any more.
    void dropFileIfUnused(const QString& path);

    bool enabled_ = false;
    QStringList pictures_;
    QStringList thumbnails_;
    QString video_;
    bool carousel_ = false;
    int period_ = 10;
};

// The "副屏设置" tab of the settings screen.
class ScreenSettingPage : public QWidget {
    Q_OBJECT
public:
    // Asks the cashier for files: at most `maxCount`, pictures or a video;
    // nullopt when nothing was chosen.
    using Picker = std::function<QCoro::Task<std::optional<QStringList>>(QWidget* context, int maxCount,
                                                                         devices::display::MediaKind kind)>;
    // Asks for a new period (nullopt: closed without confirming).
    using PeriodAsker = std::function<QCoro::Task<std::optional<int>>(QWidget* context, int current)>;

    explicit ScreenSettingPage(QWidget* parent = nullptr);

    ScreenSettingModel& model() { return *model_; }
    void setPicker(Picker picker) { picker_ = std::move(picker); }
    void setPeriodAsker(PeriodAsker asker) { periodAsker_ = std::move(asker); }

    // The actions of the page.
    QCoro::Task<void> pick(devices::display::MediaKind kind);
    QCoro::Task<void> editPeriod();

    // The tiles of the picture strip: one per picture, then the add tile while there is room.
    int pictureTileCount() const { return pictureTiles_; }
    bool showsAddPictureTile() const { return addPictureTile_; }
    bool showsAdvertising() const;

private:
    void rebuild();

    ScreenSettingModel* model_;
    Picker picker_;
    PeriodAsker periodAsker_;
    QVBoxLayout* body_ = nullptr;
    QWidget* advertising_ = nullptr;
    int pictureTiles_ = 0;
    bool addPictureTile_ = false;
};

// The period dialog's body: the number field and "确定".
class SwitchPeriodBody : public QWidget {
    Q_OBJECT
public:
    explicit SwitchPeriodBody(int period, QWidget* parent = nullptr);
    int period() const { return period_; }
    QLineEdit* field() const { return field_; }

    static QCoro::Task<std::optional<int>> ask(QWidget* context, int current);

private:
    QLineEdit* field_;
    int period_;
};

} // namespace shell::display
