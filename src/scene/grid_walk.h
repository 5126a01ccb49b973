#pragma once

// Walks over grid lines accumulate the stride by repeated addition, as the
// map record was written. A stride too small to move the value any further
// would never end such a walk, so each step says whether it moved.
inline bool stepBy(double& value, double stride) {
    const double next = value + stride;
    if (!(next > value)) {
        return false;
    }
    value = next;
    return true;
}
