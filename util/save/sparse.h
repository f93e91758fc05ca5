#pragma once
// Sparse<T>: one optional component behind one pointer. An absent entry reads
// as T's shared default and is saved, described and hashed exactly as that
// default; a value equal to the default is stored as absent.
//
//   struct GattlingState {
//       std::int32_t stage = 0, value = 0;
//       ZARNIK_SAVED(GattlingState, stage, value)
//       bool operator==(const GattlingState&) const = default;
//       static const GattlingState& sparse_default() { return sparse::shared_default<GattlingState>(); }
//   };
//   Sparse<GattlingState> gattling;            // absent: one null pointer
//   gattling.get_mut().stage = 2;              // present from now on

#include <concepts>
#include <memory>

namespace zarnik::util::save {

namespace sparse {
// The single default value of T, made once on first use (thread-safe).
template <typename T>
const T& shared_default() {
    static const T value{};
    return value;
}
}  // namespace sparse

template <typename T>
concept SparseDefault = std::default_initializable<T> && std::equality_comparable<T> && requires {
    { T::sparse_default() } -> std::same_as<const T&>;
};

template <SparseDefault T>
class Sparse {
public:
    Sparse() = default;
    Sparse(const Sparse& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    Sparse& operator=(const Sparse& other) {
        if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    Sparse(Sparse&&) noexcept = default;
    Sparse& operator=(Sparse&&) noexcept = default;

    // Absent when the value equals the default; the value is dropped then.
    static Sparse from_value(T value) {
        Sparse s;
        if (!(value == T::sparse_default())) s.value_ = std::make_unique<T>(std::move(value));
        return s;
    }

    // The stored value, or the shared default. Never allocates.
    const T& get() const { return value_ ? *value_ : T::sparse_default(); }
    // Makes the entry present (with a fresh default value) and returns it.
    T& get_mut() {
        if (!value_) value_ = std::make_unique<T>();
        return *value_;
    }
    void clear() { value_.reset(); }
    bool is_present() const { return value_ != nullptr; }

    // Equal when the values read equal: absent equals a stored default.
    bool operator==(const Sparse& other) const { return get() == other.get(); }

    // Saved, described and hashed as T itself, with no presence marker.
    using saved_type = T;
    const T& saved_view() const { return get(); }
    void saved_assign(T&& value) { *this = from_value(std::move(value)); }

private:
    std::unique_ptr<T> value_;
};

}  // namespace zarnik::util::save
