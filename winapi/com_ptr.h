// The owner of one COM interface pointer: released exactly once, when the owner lets go of
// it. A raw pointer is taken over only by name (adopt(), attach()); copies add a reference.
// Out-parameters of the COM calls take put(), which lets go of what was held first. The
// object's AddRef and Release are out of reach through operator->: the count is the
// owner's business.
#pragma once

#include <unknwn.h>

#include <type_traits>
#include <utility>

namespace winapi {

// The interface with its reference counting hidden (declared, never defined: only ever
// reached through a cast, never made). A final class of our own is reached as it is.
template <typename T>
class WithoutAddRefRelease : public T {
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
};

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller holds (a new object's, a call's out-parameter).
  static ComPtr adopt(T* p) {
    ComPtr owner;
    owner.p_ = p;
    return owner;
  }
  ComPtr(const ComPtr& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr& operator=(const ComPtr& other) {
    if (other.p_) other.p_->AddRef();
    attach(other.p_);
    return *this;
  }
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    attach(std::exchange(other.p_, nullptr));
    return *this;
  }
  ~ComPtr() { reset(); }

  T* get() const { return p_; }
  auto* operator->() const {
    using Reached = std::conditional_t<std::is_final_v<T>, T, WithoutAddRefRelease<T>>;
    return static_cast<Reached*>(p_);
  }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() { attach(nullptr); }
  // Lets go of what was held and takes over a reference the caller holds.
  void attach(T* p) {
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
