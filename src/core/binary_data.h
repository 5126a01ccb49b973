#pragma once

#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <type_traits>

// Record type that the message layer reserves for a malformed record; raw
// bytes that are not a valid serialised record become an empty one of it.
inline constexpr uint32_t kMalformedRecordType = 40;

// The one serialisation format of the program: a typed record whose buffer
// always holds the serialised form, a 16-byte header (64-bit big-endian type,
// 64-bit big-endian payload length) followed by the payload. Numbers are
// stored big-endian in their own width; a block written in one call is
// reversed as a whole (a Vec3d travels as z, y, x). Saved to a file the
// payload is raw or zlib-compressed. Used by one thread at a time.
//
// A record may also be a view: it reads the bytes of a record nested in
// another one where they lie, without owning or copying them (readView).
// Every change of a view (an append, setType, load, an assignment to it,
// write access to its payload) first gives it a copy of its own.
class BinaryData {
public:
    static constexpr uint64_t kHeaderSize = 16;

    // Type 0, empty payload.
    BinaryData();
    explicit BinaryData(uint32_t type);
    // Payload is a copy of the n bytes.
    BinaryData(uint32_t type, uint64_t n, const void* bytes);
    // Adopts a serialised form: accepted when at least 16 bytes long and its
    // header length + 16 equals n; anything else gives an empty record of
    // kMalformedRecordType. Never fails.
    BinaryData(const uint8_t* raw, uint64_t n);
    // The same acceptance for the serialised form in the first n bytes of a
    // block of blockSize bytes, which the record takes over without copying
    // as its buffer (its capacity then blockSize). A refused block is freed.
    BinaryData(std::unique_ptr<uint8_t[]> block, uint64_t blockSize, uint64_t n);
    // Type 0, then load() of the file; callers look at the type and size.
    explicit BinaryData(const std::string& fileName);
    BinaryData(const BinaryData& other);
    BinaryData& operator=(const BinaryData& other);
    // Take the other's buffer without copying it; like a copy, the result
    // reads from the start of the payload. The other is left an empty record
    // of type 0, as if just constructed.
    BinaryData(BinaryData&& other);
    BinaryData& operator=(BinaryData&& other) noexcept;
    ~BinaryData();

    [[nodiscard]] uint64_t getType() const { return type; }
    [[nodiscard]] uint64_t size() const { return payloadSize; }
    [[nodiscard]] uint64_t fullSize() const { return kHeaderSize + payloadSize; }
    // Write access: a view first takes a copy of its own.
    [[nodiscard]] uint8_t* payload() {
        own();
        return buf + kHeaderSize;
    }
    [[nodiscard]] const uint8_t* payload() const { return buf + kHeaderSize; }
    // The serialised form: fullSize() bytes, header first.
    [[nodiscard]] const uint8_t* buffer() const { return buf; }
    // Bytes allocated for the buffer; a view's is its serialised length.
    [[nodiscard]] uint64_t getCapacity() const { return capacity; }
    [[nodiscard]] bool isView() const { return !owned; }
    [[nodiscard]] uint64_t getReadPos() const { return readPos; }
    [[nodiscard]] uint64_t bytesLeft() const { return kHeaderSize + payloadSize - readPos; }
    void rewind() { readPos = kHeaderSize; }
    void setType(uint32_t newType);
    void clear();
    void refreshHeader();
    void readHeader();
    [[nodiscard]] std::array<uint8_t, 16> getHeader() const;
    // 16 + the big-endian length of a serialised header.
    [[nodiscard]] static uint64_t fullSizeFromHeader(const uint8_t* header);

    // Appends the width bytes at value in reverse order.
    void appendNumber(const void* value, uint64_t width);
    // Appends a 4-byte big-endian length (low 32 bits) and the bytes.
    void appendString(const std::string& text);
    // Appends 16 doubles, each reversed on its own.
    void appendMatrix(const double* values);
    // Appends the other record's whole serialised form.
    void appendData(const BinaryData& other);
    void appendBytes(const void* bytes, uint64_t n);
    void appendPayloadBytes(const void* bytes, uint64_t n);
    void appendByte(uint8_t byte);

    // Reads width bytes reversed into value; false, consuming nothing, when
    // fewer are left.
    [[nodiscard]] bool readNumber(void* value, uint64_t width);
    [[nodiscard]] bool readBytes(void* bytes, uint64_t n);
    // False, consuming nothing, when fewer than 4 bytes are left; false with
    // the length consumed when it exceeds maxLength or the bytes left.
    [[nodiscard]] bool readString(std::string& text, uint64_t maxLength);
    // Elements read before a short one stay written and consumed.
    [[nodiscard]] bool readMatrix(double* values);
    // Reads a nested record's type, length and payload, appending the payload
    // to dest (pass a fresh record).
    [[nodiscard]] bool readData(BinaryData& dest);
    // Reads a nested record like readData, but dest becomes a view of it
    // where it lies in this record's buffer: no byte is copied. The view is
    // valid while this record lives and is not changed. A failed read
    // consumes and leaves dest as readData does.
    [[nodiscard]] bool readView(BinaryData& dest);
    // The next n bytes where they lie, consumed; null, consuming nothing,
    // when fewer are left. Valid like a view.
    [[nodiscard]] const uint8_t* readInPlace(uint64_t n);

    // Conveniences over appendNumber/readNumber for one arithmetic value or a
    // plain block such as a Vec3d (reversed as a whole).
    template <typename T>
    void append(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        appendNumber(&value, sizeof(T));
    }
    template <typename T>
    [[nodiscard]] bool read(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        return readNumber(&value, sizeof(T));
    }

    // Same type, size and payload bytes.
    [[nodiscard]] bool operator==(const BinaryData& other) const;
    // Both buffers hold this record's serialised bytes, header included.
    [[nodiscard]] bool sameBytes(const BinaryData& other) const;

    // Writes header and body; compressed when asked and it makes the body
    // shorter. True when the file was opened and written.
    bool save(const std::string& fileName, bool compress) const;
    // Reads a whole record from a file; on failure prints one line to
    // standard error and the record holds no usable payload.
    bool load(const std::string& fileName);

private:
    // Gives a view a buffer of its own holding the same bytes.
    void own();
    // Frees an owned buffer.
    void release();
    void reserveFor(uint64_t n, uint64_t newCapacity);
    void grow(uint64_t newCapacity);
    void writeHeader();

    uint64_t type = 0;
    uint64_t payloadSize = 0;
    uint8_t* buf = nullptr;
    uint64_t capacity = 0;
    uint64_t readPos = kHeaderSize;
    // False for a view: buf then points into bytes someone else owns and is
    // never written or freed.
    bool owned = true;
};

// Saves a record to a file on a thread of its own while the caller goes on
// reading the record (reads never change its bytes): a loader writes its
// cache copy while it decodes, instead of after. The record must live, and
// must not be changed, until wait() or the destructor returns.
class BackgroundSave {
public:
    BackgroundSave(const BinaryData& record, const std::string& fileName, bool compress);
    // Waits for the save.
    ~BackgroundSave();
    BackgroundSave(const BackgroundSave&) = delete;
    BackgroundSave& operator=(const BackgroundSave&) = delete;

    // Waits for the save; its result (that of BinaryData::save).
    [[nodiscard]] bool wait();

private:
    std::future<bool> saved;
    bool result = false;
};
