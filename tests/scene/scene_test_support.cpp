/*
 * Builds terrain map records byte by byte for the scene tests and loads the model pack once per
 * test binary. MapRecord::build writes its fields in a fixed order and uses squares() to size any
 * list a test left empty. installModelPack keeps its outcome in a function-local static, so the
 * pack is read on the first call and every later call repeats the same assertion.
 */
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include "models/model_mgr.h"
#include "support/common/private_data_home.h"

// A grid with fewer than two rows or columns has no squares; for example 3 rows by 4 columns gives
// 2 x 3 = 6.
uint64_t MapRecord::squares() const {
    if (rows < 2 || columns < 2) {
        return 0;
    }
    // Widening before the multiply keeps large grids from wrapping in 32 bits.
    return uint64_t{rows - 1} * (columns - 1);
}

BinaryData MapRecord::build() const {
    BinaryData b(8);
    for (const double v : {heightScale, originX, originY, originZ, defaultX, defaultZ, stride}) {
        b.append(v);
    }
    b.append(image);
    b.append(normalImage);
    b.append(rows);
    b.append(columns);
    if (elevations.empty()) {
        // One zero height per grid point, so a 2 x 2 record gets four.
        for (uint64_t i = 0; i < uint64_t{rows} * columns; ++i) {
            b.append(int16_t{0});
        }
    } else {
        for (const int16_t e : elevations) {
            b.append(e);
        }
    }
    // One bit per square, rounded up to whole bytes: 9 squares need 2 bytes.
    const uint64_t flagBytes = (squares() + 7) / 8;
    for (const auto* flags : {&walkable, &fishable}) {
        if (flags->empty()) {
            for (uint64_t i = 0; i < flagBytes; ++i) {
                b.append(uint8_t{0});
            }
        } else {
            for (const uint8_t f : *flags) {
                b.append(f);
            }
        }
    }
    // objectCount lets a test write a count that disagrees with the objects that follow.
    b.append(objectCount.value_or(objects.size()));
    for (const ObjectRecord& o : objects) {
        o.write(b);
    }
    if (tiles.empty()) {
        for (uint64_t i = 0; i < squares(); ++i) {
            b.append(uint16_t{0});
        }
    } else {
        for (const uint16_t t : tiles) {
            b.append(t);
        }
    }
    return b;
}

void installModelPack() {
    // The lambda runs only once, so a failed load fails every later call with the same message.
    static const bool installed = [] {
        const std::string& home = usePrivateDataHome();
        modelMgr->installPack(EQ_CONTENT_DIR, home + "/");
        return modelLoadError.empty();
    }();
    ASSERT_TRUE(installed) << modelLoadError.get();
}
