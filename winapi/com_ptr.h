// The owner of one COM interface pointer: released exactly once, when the owner lets go of
// it. Out-parameters of the COM calls take put(), which lets go of what was held first.
#pragma once

#include <unknwn.h>

#include <utility>

namespace winapi {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller holds.
  explicit ComPtr(T* p) : p_(p) {}
  ComPtr(const ComPtr& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr& operator=(const ComPtr& other) {
    if (other.p_) other.p_->AddRef();
    reset(other.p_);
    return *this;
  }
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    reset(std::exchange(other.p_, nullptr));
    return *this;
  }
  ~ComPtr() { reset(); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset(T* p = nullptr) {
    if (T* old = std::exchange(p_, p)) old->Release();
  }
  T** put() {
    reset();
    return &p_;
  }
  void** putVoid() { return reinterpret_cast<void**>(put()); }
  // The same object through another of its interfaces; empty when it has none.
  template <typename U>
  ComPtr<U> as() const {
    ComPtr<U> other;
    if (p_ && FAILED(p_->QueryInterface(__uuidof(U), other.putVoid()))) other.reset();
    return other;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace winapi
