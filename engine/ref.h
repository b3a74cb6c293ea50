#pragma once
// Weak reference to a node: null once the node is destroyed (even while some shared_ptr still
// holds the object), so "skip entries already destroyed" is a null check.
#include <memory>

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    template <class U>
    Ref(const std::shared_ptr<U>& p) : ptr_(p) {}
    template <class U>
    Ref(const Ref<U>& o) : ptr_(o.weak()) {}

    // Strong pointer, or null when the node is gone or destroyed.
    std::shared_ptr<T> lock() const {
        auto p = ptr_.lock();
        if (p && p->isDestroyed()) return nullptr;
        return p;
    }
    // Raw pointer for immediate use; null when gone. Do not keep it.
    T* get() const { return lock().get(); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return !ptr_.owner_before(o.weak()) && !o.weak().owner_before(ptr_);
    }
    void reset() { ptr_.reset(); }
    const std::weak_ptr<T>& weak() const { return ptr_; }

private:
    std::weak_ptr<T> ptr_;
};

}  // namespace engine
