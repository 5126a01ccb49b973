#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/binary_data.h"

// Builds a content pack: one BinaryData record whose payload is a sequence of
// fields and nested records, saved raw or zlib-compressed in the form every
// pack loader reads.
class PackWriter {
public:
    explicit PackWriter(uint32_t type) : pack_(type) {}

    // The pack record itself, for fields with no helper here.
    [[nodiscard]] BinaryData& record() { return pack_; }
    [[nodiscard]] const BinaryData& record() const { return pack_; }

    // A nested record (its header and payload).
    void addRecord(const BinaryData& nested) { pack_.appendData(nested); }
    // A 4-byte length and the bytes.
    void addString(const std::string& text) { pack_.appendString(text); }
    // One number in big-endian order.
    template <typename T>
    void addNumber(const T& value) {
        pack_.append(value);
    }
    // Bytes as they are, no length.
    void addBytes(const std::vector<uint8_t>& bytes) {
        pack_.appendBytes(bytes.data(), bytes.size());
    }
    // A 4-byte length and the bytes: a whole file embedded in the pack.
    void addBlob(const std::vector<uint8_t>& bytes);

    // Saves the pack, creating the folder it goes in when missing.
    [[nodiscard]] bool write(const std::string& path, bool compress) const;

private:
    BinaryData pack_;
};

// The zlib stream of bytes (default level), as BinaryData files hold it.
[[nodiscard]] std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& bytes);

// The file form of a record with an arbitrary header: type, declared payload
// length and body as given, whether or not they agree. For making broken
// packs on purpose.
[[nodiscard]] std::vector<uint8_t> packFileBytes(uint64_t type, uint64_t declaredLength,
                                                 const std::vector<uint8_t>& body);

// Writes bytes to a file, replacing it; false when it cannot be written.
[[nodiscard]] bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The whole content of a file; empty when it cannot be read.
[[nodiscard]] std::vector<uint8_t> readFileBytes(const std::string& path);
