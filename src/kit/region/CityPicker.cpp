/*
 * Lets the user walk down from province to street, with one tab and one list per level. State
 * lives in lists_, titles_, chosen_ and level_, and refresh() copies it into the widgets, so a
 * method changes the state first and refreshes afterwards. tapItem() marks an item, loads its
 * children as the next level's list and moves on; where there are no children, the address is
 * complete, is handed to onConfirm_ and the picker closes. An initial address is replayed through
 * the same state by showCheckedAddress().
 */
#include "kit/region/CityPicker.h"

#include "core/Json.h"
#include "core/StringUtil.h"
#include "kit/dialogs/ZeltoBottomSheet.h"
#include "kit/dialogs/ZeltoDialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kit {

namespace {

// The order matches PickerType, the tabs and the indices of lists_, titles_ and views_; a level's
// number is used for all of them.
const std::array<QString, 4> cityKeys = {QStringLiteral("province"), QStringLiteral("city"),
                                         QStringLiteral("district"), QStringLiteral("street")};

// The position of the first item named `name`, or -1.
int cityIndexOf(const std::vector<CityItem>& list, const QString& name)
{
    // An item without a name compares as an empty text, and of two items with the same name the
    // first wins.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name.value_or(QString()) == name)
            return static_cast<int>(i);
    return -1;
}

} // namespace

CityPicker::CityPicker(OnConfirm onConfirm, CityAddress initAddress, QWidget* parent)
    : QWidget(parent)
    , onConfirm_(std::move(onConfirm))
    , initAddress_(std::move(initAddress))
{
    // The widgets must exist first, since initData() ends in refresh(), which writes to them.
    build();
    initData();
}

CityPicker::CityPicker(OnConfirm onConfirm, CityAddress initAddress, std::vector<CityItem> provinces, QWidget* parent)
    : QWidget(parent)
    , onConfirm_(std::move(onConfirm))
    , initAddress_(std::move(initAddress))
{
    build();
    // The provinces have to be in place before the address is looked up in them.
    lists_[0] = std::move(provinces);
    showCheckedAddress();
    refresh();
}

void CityPicker::build()
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* header = new QWidget;
    header->setFixedHeight(50);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacing(25);
    auto* title = new QLabel(QStringLiteral("选择所在地区"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color:#333333; font-weight:600; font-size:16px;"));
    row->addWidget(title, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("cityPickerClose"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    close->setFixedWidth(25);
    close->setStyleSheet(QStringLiteral("color:grey;"));
    connect(close, &QToolButton::clicked, this, &CityPicker::closePicker);
    row->addWidget(close);
    col->addWidget(header);

    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:#EEEEEE;"));
    col->addWidget(divider);

    tabs_ = new QTabBar;
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    tabs_->setUsesScrollButtons(true);
    for (int i = 0; i < 4; ++i)
        tabs_->addTab(QString());
    tabs_->setStyleSheet(QStringLiteral("QTabBar::tab{color:#666666; font-weight:500; font-size:14px; border:none; padding:6px 10px;}"
                                        "QTabBar::tab:selected{color:#2288FC;}"));
    // tabBarClicked is sent for the user's press only, so setCurrentIndex() in refresh() does not
    // lead back into selectLevel(). Its index is -1 when the press hits no tab.
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            selectLevel(index);
    });
    col->addWidget(tabs_);

    pages_ = new QStackedWidget;
    for (int i = 0; i < 4; ++i) {
        auto* view = new QListWidget;
        view->setFrameShape(QFrame::NoFrame);
        view->setStyleSheet(QStringLiteral("QListWidget{font-size:14px;} QListWidget::item{padding:8px 12px;}"));
        // Only the row number is passed on. tapItem() ends in a refresh that clears the views and
        // deletes the clicked item, so the item must not be used after the call.
        connect(view, &QListWidget::itemClicked, this, [this, i, view](QListWidgetItem* item) {
            tapItem(static_cast<PickerType>(i), view->row(item));
        });
        views_[i] = view;
        pages_->addWidget(view);
    }
    col->addWidget(pages_, 1);

    // At most four fifths of the usable screen height: 1000 pixels allow 800.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setMaximumHeight(screen->availableGeometry().height() * 4 / 5);
}

bool CityPicker::tabBarShown() const { return !titles_[0].isEmpty(); }

void CityPicker::initData()
{
    // The file ships with the till and is small enough to decode at once; a
    // file that cannot be read leaves an empty province list (and says why in
    // the log) rather than a picker that never opens.
    try {
        lists_[0] = loadRegionFile();
    } catch (const std::exception& e) {
        loadFailed_ = true;
        qWarning("city picker: %s", e.what());
    }
    showCheckedAddress();
    refresh();
}

void CityPicker::showCheckedAddress()
{
    const CityAddress& m = initAddress_;
    if (m.isEmpty())
        return;
    // Counts the keys, including those with an empty value. A level is restored only if the
    // address has at least that many keys, its own name is not empty and its parent was found.
    const qsizetype n = m.size();
    const QString province = m.value(cityKeys[0]);
    const QString city = m.value(cityKeys[1]);
    const QString district = m.value(cityKeys[2]);
    const QString street = m.value(cityKeys[3]);
    // The deepest level whose list could be restored; a name missing from its
    // list (an address the picker did not make) stops the restoring there.
    int restored = 0;
    if (n >= 1 && !core::StringUtil::isEmpty(province)) {
        provinceIndex_ = cityIndexOf(lists_[0], province);
        if (provinceIndex_ >= 0)
            lists_[0][provinceIndex_].isChecked = true;
        // The name is kept even when the list does not contain it; only the mark and the deeper
        // levels depend on finding it.
        chosen_[cityKeys[0]] = province;
    }
    if (n >= 2 && !core::StringUtil::isEmpty(city) && provinceIndex_ >= 0) {
        // A copy, so marks set in this level's list do not reach the parent's children; choosing
        // the same province again brings up unmarked cities.
        lists_[1] = lists_[0][provinceIndex_].child;
        restored = 1;
        cityIndex_ = cityIndexOf(lists_[1], city);
        if (cityIndex_ >= 0)
            lists_[1][cityIndex_].isChecked = true;
        chosen_[cityKeys[1]] = city;
    }
    if (n >= 3 && !core::StringUtil::isEmpty(district) && cityIndex_ >= 0) {
        lists_[2] = lists_[1][cityIndex_].child;
        restored = 2;
        districtIndex_ = cityIndexOf(lists_[2], district);
        if (districtIndex_ >= 0)
            lists_[2][districtIndex_].isChecked = true;
        chosen_[cityKeys[2]] = district;
    }
    if (n >= 4 && !core::StringUtil::isEmpty(street) && districtIndex_ >= 0) {
        lists_[3] = lists_[2][districtIndex_].child;
        restored = 3;
        streetIndex_ = cityIndexOf(lists_[3], street);
        if (streetIndex_ >= 0)
            lists_[3][streetIndex_].isChecked = true;
        chosen_[cityKeys[3]] = street;
    }
    for (int i = 0; i < 4; ++i)
        titles_[i] = m.value(cityKeys[i]);
    if (!core::StringUtil::isEmpty(province)) {
        // The number of names gives the deepest level wanted, `restored` the deepest with a list.
        // Four names that are all found give min(3, 3), the street page; four names with an
        // unknown city give min(3, 1), the city page with nothing marked.
        int k = 0;
        for (const QString& v : m)
            if (!core::StringUtil::isEmpty(v))
                ++k;
        level_ = std::clamp(std::min(k - 1, restored), 0, 3);
    }
}

void CityPicker::resetChecked(PickerType level)
{
    for (CityItem& item : lists_[static_cast<int>(level)])
        item.isChecked = false;
}

// Handles a tap on any level. A level has at most one marked item, so the old mark is cleared
// before the new one is set.
void CityPicker::tapItem(PickerType level, int row)
{
    const int l = static_cast<int>(level);
    if (row < 0 || row >= static_cast<int>(lists_[l].size()))
        return;
    resetChecked(level);
    CityItem& item = lists_[l][row];
    item.isChecked = true;
    const QString name = item.name.value_or(QString());
    const QString selectNext = QStringLiteral("请选择");
    switch (level) {
    case PickerType::PROVINCE:
        chosen_[cityKeys[0]] = name;
        lists_[1] = item.child;
        titles_ = {name, selectNext, QString(), QString()};
        // Children mean that the address is not complete yet, so the picker moves on without
        // reporting.
        if (!lists_[1].empty())
            return goToLevel(1);
        // An earlier, deeper choice may still have left its names in chosen_. They must go before
        // the address is reported here; finish() removes the street.
        chosen_.remove(cityKeys[1]);
        chosen_.remove(cityKeys[2]);
        return finish();
    case PickerType::CITY:
        chosen_[cityKeys[1]] = name;
        lists_[2] = item.child;
        titles_ = {chosen_.value(cityKeys[0]), name, selectNext, QString()};
        if (!lists_[2].empty())
            return goToLevel(2);
        chosen_.remove(cityKeys[2]);
        return finish();
    case PickerType::DISTRICT:
        chosen_[cityKeys[2]] = name;
        lists_[3] = item.child;
        titles_ = {chosen_.value(cityKeys[0]), chosen_.value(cityKeys[1]), name, selectNext};
        if (!lists_[3].empty())
            return goToLevel(3);
        return finish();
    case PickerType::STREET:
        chosen_[cityKeys[3]] = name;
        titles_ = {chosen_.value(cityKeys[0]), chosen_.value(cityKeys[1]), chosen_.value(cityKeys[2]), name};
        // Does not go through finish(), which would remove the street just chosen.
        refresh();
        if (onConfirm_)
            onConfirm_(chosen_);
        closePicker();
        return;
    }
}

void CityPicker::goToLevel(int index)
{
    level_ = index;
    refresh();
}

// Changes only the page on show; the choices and marks stay as they are until an item is tapped.
void CityPicker::selectLevel(int index)
{
    if (index < 0 || index > 3)
        return;
    level_ = index;
    refresh();
}

// Ends a choice that stops above the street level. The address is handed over before finished() is
// emitted and the dialog closed.
void CityPicker::finish()
{
    chosen_.remove(cityKeys[3]);
    refresh();
    if (onConfirm_)
        onConfirm_(chosen_);
    closePicker();
}

// Serves the close button as well as a completed choice, so finished() says that the picker is
// done, not that an address was chosen.
void CityPicker::closePicker()
{
    emit finished();
    ZeltoDialog::closeDialogOf(this);
}

void CityPicker::fillList(int level)
{
    QListWidget* view = views_[level];
    view->clear();
    // The rows keep the order of lists_, because tapItem() uses the view's row directly as an
    // index into it.
    for (const CityItem& item : lists_[level]) {
        auto* row = new QListWidgetItem(item.name.value_or(QString()), view);
        row->setForeground(QColor(item.isChecked ? 0xFF2288FC : 0xFF333333));
    }
}

void CityPicker::refresh()
{
    // All four lists are refilled, not just the visible one, as a tap can change the marks on one
    // level and the contents of the next.
    for (int i = 0; i < 4; ++i) {
        tabs_->setTabText(i, titles_[i]);
        fillList(i);
    }
    tabs_->setVisible(tabBarShown());
    tabs_->setCurrentIndex(level_);
    pages_->setCurrentIndex(level_);
}

// The address and callback are taken by value and moved into the picker before the coroutine
// suspends, so the caller's own copies need not outlive the call. The task completes once the
// sheet's show() does; the address arrives through onConfirm, not as a result.
QCoro::Task<void> CityPicker::open(QWidget* context, CityAddress initAddress, OnConfirm onConfirm)
{
    auto* picker = new CityPicker(std::move(onConfirm), std::move(initAddress));
    co_await ZeltoBottomSheet::show(context, picker);
}

} // namespace kit
