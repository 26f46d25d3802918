// Owners for what COM hands out: a reference, a BSTR, a VARIANT.
#pragma once

#include <oleauto.h>
#include <unknwn.h>

#include <string_view>
#include <utility>

namespace velumo::win32 {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr& other) : pointer_(other.pointer_) {
    if (pointer_) pointer_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~ComPtr() { reset(); }

  /// Takes over a reference that the caller holds, without adding one.
  static ComPtr adopt(T* pointer) {
    ComPtr owner;
    owner.pointer_ = pointer;
    return owner;
  }

  T* get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  /// Releases the reference held now and gives the slot for a call to fill.
  T** put() {
    reset();
    return &pointer_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }
  void reset() {
    if (pointer_) std::exchange(pointer_, nullptr)->Release();
  }
  /// Asks for another interface of the same object; empty when it has none.
  template <typename U>
  ComPtr<U> as(REFIID iid) const {
    ComPtr<U> other;
    if (pointer_) pointer_->QueryInterface(iid, other.put_void());
    return other;
  }

 private:
  T* pointer_ = nullptr;
};

/// The text of a BSTR, NULs inside included; a null BSTR is the empty text,
/// as COM defines it.
inline std::wstring_view bstr_text(const wchar_t* value) {
  return value ? std::wstring_view(value, SysStringLen(const_cast<BSTR>(value)))
               : std::wstring_view();
}

/// Owns a BSTR. Move-only: a copy would free the string twice.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::wstring_view text)
      : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  Bstr(Bstr&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  Bstr& operator=(Bstr&& other) noexcept {
    std::swap(value_, other.value_);
    return *this;
  }
  ~Bstr() { SysFreeString(value_); }
  /// Takes over a string that the caller would otherwise free.
  static Bstr adopt(BSTR value) {
    Bstr owner;
    owner.value_ = value;
    return owner;
  }

  BSTR get() const { return value_; }
  /// Frees the string held now and gives the slot for a call to fill.
  BSTR* put() {
    SysFreeString(std::exchange(value_, nullptr));
    return &value_;
  }
  /// Gives the string up to the caller, who frees it.
  BSTR release() { return std::exchange(value_, nullptr); }
  std::wstring_view text() const { return bstr_text(value_); }

 private:
  BSTR value_ = nullptr;
};

/// Owns a VARIANT: cleared, with whatever it holds released, when it goes.
class Variant {
 public:
  Variant() { VariantInit(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { VariantClear(&value_); }

  VARIANT* get() { return &value_; }
  VARIANT* operator->() { return &value_; }
  const VARIANT* operator->() const { return &value_; }
  /// Clears what it holds now and gives it for a call to fill.
  VARIANT* put() {
    VariantClear(&value_);
    return &value_;
  }

 private:
  VARIANT value_;
};

}  // namespace velumo::win32
