#pragma once

#include <memory>
#include <utility>

namespace model {

// An owning pointer that copies what it points to, so that records which hold
// records of their own kind (a goods line's original line, a combo row's
// detail lines) keep value semantics: a copy of the holder is a deep copy and
// shares nothing with the source. T provides clone() returning
// std::unique_ptr<T>, so that a derived record is copied whole.
template <typename T>
class CopyPtr {
public:
    CopyPtr() = default;
    CopyPtr(std::nullptr_t) {} // NOLINT(google-explicit-constructor)
    explicit CopyPtr(std::unique_ptr<T> p) : p_(std::move(p)) {}
    CopyPtr(const CopyPtr& o) : p_(o.p_ ? o.p_->clone() : nullptr) {}
    CopyPtr(CopyPtr&&) noexcept = default;
    CopyPtr& operator=(const CopyPtr& o)
    {
        if (this != &o)
            p_ = o.p_ ? o.p_->clone() : nullptr;
        return *this;
    }
    CopyPtr& operator=(CopyPtr&&) noexcept = default;
    CopyPtr& operator=(std::nullptr_t)
    {
        p_.reset();
        return *this;
    }
    ~CopyPtr() = default;

    template <typename... Args>
    static CopyPtr make(Args&&... args)
    {
        return CopyPtr(std::make_unique<T>(std::forward<Args>(args)...));
    }

    T* get() const { return p_.get(); }
    T& operator*() const { return *p_; }
    T* operator->() const { return p_.get(); }
    explicit operator bool() const { return p_ != nullptr; }
    void reset(std::unique_ptr<T> p = nullptr) { p_ = std::move(p); }

private:
    std::unique_ptr<T> p_;
};

} // namespace model
