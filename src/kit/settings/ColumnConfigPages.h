#pragma once

#include "core/JsonFwd.h"
#include "kit/icons/IconData.h"
#include "settings/ColumnConfig.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <vector>

namespace kit {

class ZeltoCheckBox;

// The columns of one goods table as the cashier chooses them. The "全部" row
// switches every column that is not required, itself included; a required
// column never changes.
class ColumnConfigState {
public:
    // Reads the table's stored list (the default list when none is stored;
    // an empty list when the stored one cannot be read).
    explicit ColumnConfigState(settings::ColumnPagesType type);
    ColumnConfigState(settings::ColumnPagesType type, std::vector<settings::ColumnConfig> columns);

    settings::ColumnPagesType type() const { return type_; }
    const std::vector<settings::ColumnConfig>& columns() const { return columns_; }

    // True when every record, the "全部" record included, is shown (also for no list).
    bool getIsAllShow() const;
    std::vector<core::Json> toJson() const;

    // What row i's check box shows: its value, whether it takes taps, its icon.
    bool rowValue(std::size_t i) const;
    bool rowEnabled(std::size_t i) const;
    IconNames rowIcon(std::size_t i) const;

    // A tap on row i whose box showed `shown`. False, changing nothing, for a
    // required row or a row that is not there.
    bool tap(std::size_t i, bool shown);
    // Stores the whole list with the table's storing function.
    QCoro::Task<bool> store() const;

private:
    settings::ColumnPagesType type_;
    std::vector<settings::ColumnConfig> columns_;
};

// The panel where the cashier chooses the columns of a table: one row per
// column, each change stored at once, then reported through `onChanged` with
// the list (whether the store succeeded or not). Callers show it at the right
// edge of the screen, usually in a dialog; its close icon closes that dialog.
class ColumnConfigPages : public QWidget {
    Q_OBJECT
public:
    using Changed = std::function<void(const std::vector<settings::ColumnConfig>&)>;
    ColumnConfigPages(settings::ColumnPagesType type, Changed onChanged, QWidget* parent = nullptr);

    const ColumnConfigState& state() const { return state_; }
    ZeltoCheckBox* rowBox(std::size_t i) const { return i < boxes_.size() ? boxes_[i] : nullptr; }
    QWidget* closeButton() const { return close_; }

private:
    QCoro::Task<void> tapped(std::size_t i, bool shown);
    void showValues();

    ColumnConfigState state_;
    Changed onChanged_;
    std::vector<ZeltoCheckBox*> boxes_;
    QWidget* close_ = nullptr;
};

} // namespace kit
