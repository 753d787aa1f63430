#pragma once

#include <concepts>
#include <cstddef>
#include <functional>

namespace model {

template <typename T>
concept HasHashCode = requires(const T& t) {
    { t.hashCode() } -> std::convertible_to<std::size_t>;
};

// An item of a choice list with its selection state. The wrapper does not own
// or copy the item. Two wrappers are equal when their items are equal by the
// item type's own equality (only records that define one, such as a SKU
// property value); otherwise when they wrap the same object. enable and
// isSelect take no part in equality or hash.
template <typename T>
class SelectWrapperBean {
public:
    T* data = nullptr;
    bool enable = false;   // the user may change the selection
    bool isSelect = false; // the item is selected

    SelectWrapperBean() = default;
    SelectWrapperBean(T* item, bool enable_, bool isSelect_) : data(item), enable(enable_), isSelect(isSelect_) {}

    friend bool operator==(const SelectWrapperBean& a, const SelectWrapperBean& b)
    {
        if constexpr (std::equality_comparable<T>) {
            if (a.data && b.data)
                return *a.data == *b.data;
        }
        return a.data == b.data;
    }

    std::size_t hashCode() const
    {
        if constexpr (HasHashCode<T>) {
            if (data)
                return data->hashCode();
        }
        return std::hash<const T*>()(data);
    }

    // The multi-select dialog's tap: flips the selection only when enabled.
    void tap()
    {
        if (enable)
            isSelect = !isSelect;
    }
};

// "全选": every wrapper selected, enable notwithstanding.
template <typename Range>
void selectAll(Range& wrappers)
{
    for (auto& w : wrappers)
        w.isSelect = true;
}

} // namespace model

template <typename T>
struct std::hash<model::SelectWrapperBean<T>> {
    std::size_t operator()(const model::SelectWrapperBean<T>& w) const { return w.hashCode(); }
};
