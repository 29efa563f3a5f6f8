#pragma once

#include <atomic>

namespace tarn
{

//==============================================================================
/** One value shared between threads without a lock: each load and store is a single relaxed atomic
    access, so a reader sees either the old or the new value, never a torn one, and the compiler
    keeps every access (on x86 it is an ordinary move).

    It reads and writes like the plain value it stands for, so the measurement code keeps the shape
    of its arithmetic.
*/
template <typename T>
class Relaxed
{
public:
    constexpr Relaxed() noexcept : value (T()) {}
    constexpr Relaxed (T initial) noexcept : value (initial) {}
    Relaxed (const Relaxed& other) noexcept : value (other.get()) {}

    T get() const noexcept                        { return value.load (std::memory_order_relaxed); }
    void set (T newValue) noexcept                { value.store (newValue, std::memory_order_relaxed); }

    operator T() const noexcept                   { return get(); }
    Relaxed& operator= (T newValue) noexcept      { set (newValue); return *this; }
    Relaxed& operator= (const Relaxed& other) noexcept { set (other.get()); return *this; }

private:
    std::atomic<T> value;
    static_assert (std::atomic<T>::is_always_lock_free, "shared meter values must be lock-free");
};

} // namespace tarn
