#pragma once

#include <cstdint>
#include <string>

#include "core/binary_data.h"

// Reads a record's fields in wire order from the start of its payload. Once
// a read fails (too few bytes left, a text over its limit) every later read
// fails too, so the fields after a fault keep their old values instead of
// taking stray bytes, and no nested record is read from them.
class FieldReader {
public:
    explicit FieldReader(BinaryData& record) : record_(record) { record_.rewind(); }

    template <typename T>
    bool read(T& field) {
        ok_ = ok_ && record_.read(field);
        return ok_;
    }
    bool readString(std::string& text, uint64_t maxLength) {
        ok_ = ok_ && record_.readString(text, maxLength);
        return ok_;
    }
    // A nested record, header and payload, into a fresh record.
    bool readNested(BinaryData& nested) {
        ok_ = ok_ && record_.readData(nested);
        return ok_;
    }
    // Ends the reading as a failed read would: for a value that leaves the
    // rest of the record out of step (an index out of range).
    void fail() { ok_ = false; }
    [[nodiscard]] bool ok() const { return ok_; }

private:
    BinaryData& record_;
    bool ok_ = true;
};
