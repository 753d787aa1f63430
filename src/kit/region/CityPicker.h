#pragma once

#include "kit/region/CityItem.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QListWidget;
class QStackedWidget;
class QTabBar;

namespace kit {

// Chooses a postal region in up to four levels (province, city, district,
// street), one list per level. Tapping an item with sub-items moves on to the
// next level; tapping one without closes the picker and reports the address,
// whose keys below the last level chosen are absent. The close icon reports
// nothing.
class CityPicker : public QWidget {
    Q_OBJECT
public:
    using OnConfirm = std::function<void(const CityAddress&)>;

    // `initAddress`: where to start, usually an address this picker made.
    CityPicker(OnConfirm onConfirm, CityAddress initAddress, QWidget* parent = nullptr);
    // The same over regions of the caller's own instead of the region file.
    CityPicker(OnConfirm onConfirm, CityAddress initAddress, std::vector<CityItem> provinces,
               QWidget* parent = nullptr);

    // Opens a picker in a sheet from the bottom of `context`'s window and
    // completes when it closes (`onConfirm` has run by then if a region was
    // chosen).
    static QCoro::Task<void> open(QWidget* context, CityAddress initAddress, OnConfirm onConfirm);

    // The item tapped on a level (by its row in that level's list).
    void tapItem(PickerType level, int row);
    // Shows the level's list as a tab tap does.
    void selectLevel(int index);
    // The close icon: closes without reporting.
    void closePicker();

    int currentLevel() const { return level_; }
    const std::vector<CityItem>& items(PickerType level) const { return lists_[static_cast<int>(level)]; }
    const std::array<QString, 4>& tabTitles() const { return titles_; }
    bool tabBarShown() const;
    const CityAddress& chosenAddress() const { return chosen_; }
    // The region file could not be read: the lists stay empty.
    bool loadFailed() const { return loadFailed_; }

signals:
    // The picker is done (a region was reported or the close icon tapped).
    void finished();

private:
    void build();
    void initData();
    void showCheckedAddress();
    void resetChecked(PickerType level);
    void goToLevel(int index);
    void finish();
    void refresh();
    void fillList(int level);

    OnConfirm onConfirm_;
    CityAddress initAddress_;
    CityAddress chosen_;
    std::array<std::vector<CityItem>, 4> lists_;
    std::array<QString, 4> titles_;
    int level_ = 0;
    int provinceIndex_ = -1;
    int cityIndex_ = -1;
    int districtIndex_ = -1;
    int streetIndex_ = -1;
    bool loadFailed_ = false;

    QTabBar* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    std::array<QListWidget*, 4> views_{};
};

} // namespace kit
