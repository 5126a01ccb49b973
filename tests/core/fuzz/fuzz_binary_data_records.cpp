// BinaryData's field reads on arbitrary payloads, nested records included.
//
// Input: a count byte k (taken modulo 33), k operation bytes, then the
// payload. Each operation byte picks a read (number of one of the widths in
// use, raw bytes, text with a maximum, matrix, nested record, rewind) and its
// size; a nested record is walked with the same operations, three deep at
// most. The payload is also offered to the raw constructor as a serialised
// form. Every read must consume exactly what its contract says.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/binary_data.h"
#include "support/fuzz/fuzz_check.h"

namespace {

constexpr uint64_t kWidths[] = {0, 1, 2, 4, 8, 12, 24, 128};
constexpr uint64_t kTextLimits[] = {0, 2, 100, 1000};

void walk(BinaryData& record, const std::vector<uint8_t>& ops, int depth) {
    for (const uint8_t op : ops) {
        const uint64_t before = record.bytesLeft();
        FUZZ_CHECK(record.getReadPos() >= BinaryData::kHeaderSize &&
              record.getReadPos() <= record.fullSize());
        switch (op % 6) {
        case 0: {
            const uint64_t width = kWidths[(op / 6) % 8];
            uint8_t value[128];
            const bool read = record.readNumber(value, width);
            FUZZ_CHECK(read == (width <= before));
            FUZZ_CHECK(record.bytesLeft() == (read ? before - width : before));
            break;
        }
        case 1: {
            const uint64_t n = op / 6;
            std::vector<uint8_t> bytes(n + 1);
            const bool read = record.readBytes(bytes.data(), n);
            FUZZ_CHECK(read == (n <= before));
            FUZZ_CHECK(record.bytesLeft() == (read ? before - n : before));
            break;
        }
        case 2: {
            const uint64_t limit = kTextLimits[(op / 6) % 4];
            std::string text = "unchanged";
            const bool read = record.readString(text, limit);
            if (before < 4) {
                FUZZ_CHECK(!read && record.bytesLeft() == before);
            } else if (read) {
                FUZZ_CHECK(text.size() <= limit && record.bytesLeft() == before - 4 - text.size());
            } else {
                // The length is consumed, the text left as it was.
                FUZZ_CHECK(text == "unchanged" && record.bytesLeft() == before - 4);
            }
            break;
        }
        case 3: {
            double values[16] = {};
            const bool read = record.readMatrix(values);
            FUZZ_CHECK(read == (before >= 128));
            FUZZ_CHECK(record.bytesLeft() == before - (read ? 128 : before / 8 * 8));
            break;
        }
        case 4: {
            BinaryData nested;
            const bool read = record.readData(nested);
            if (read) {
                FUZZ_CHECK(record.bytesLeft() == before - 16 - nested.size());
                FUZZ_CHECK(nested.getCapacity() >= nested.fullSize());
                if (depth < 3) {
                    walk(nested, ops, depth + 1);
                }
            } else {
                FUZZ_CHECK(nested.size() == 0);
            }
            break;
        }
        default:
            record.rewind();
            FUZZ_CHECK(record.bytesLeft() == record.size());
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const size_t count = data[0] % 33;
    if (size < 1 + count) {
        return 0;
    }
    const std::vector<uint8_t> ops(data + 1, data + 1 + count);
    const uint8_t* payload = data + 1 + count;
    const size_t n = size - 1 - count;

    BinaryData record(7, n, payload);
    walk(record, ops, 0);
    FUZZ_CHECK(std::memcmp(record.payload(), payload, n) == 0);  // reading never changes the payload

    const BinaryData adopted(payload, n);
    uint64_t length = 0;
    for (size_t i = 8; i < 16 && i < n; ++i) {
        length = length << 8 | payload[i];
    }
    const bool valid = n >= 16 && length == n - 16;
    FUZZ_CHECK(valid ? adopted.size() == n - 16 : adopted.getType() == kMalformedRecordType &&
                                                  adopted.size() == 0);
    BinaryData copy(adopted);
    walk(copy, ops, 0);
    return 0;
}
