#pragma once

#include <concepts>
#include <limits>

// v toward zero as a T, clamped to T's range first; NaN gives 0. Item values
// multiplied out of table columns and record fields can leave the range of
// their result, and attribute values from quest files can be anything, so
// every floating-point result the item code stores as an integer goes
// through here.
template <std::integral T>
[[nodiscard]] constexpr T saturatingCast(double v) {
    constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double highest = static_cast<double>(std::numeric_limits<T>::max());
    if (v != v) {
        return 0;
    }
    if (v <= lowest) {
        return std::numeric_limits<T>::min();
    }
    if (v >= highest) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(v);
}
