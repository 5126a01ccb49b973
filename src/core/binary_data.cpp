/*
 * Implements a binary record: a buffer holding a header (the type, then the payload length, each a
 * big-endian 64-bit number) followed by the payload, with a read position that starts just after
 * the header. A record either owns its buffer or views bytes inside another record's buffer; the
 * writers call own() first, so a view is copied before anything is changed. Numbers are appended
 * and read with their bytes reversed, strings with a 4-byte count, and nested records whole. save
 * writes the header and the payload, deflated when that is shorter, and load decides from the
 * file's body size whether to inflate it.
 */
#include "core/binary_data.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/memory.h"

namespace {

// This is the capacity of a fresh empty record and the spare room the copying constructor adds
// past the payload.
constexpr uint64_t kMinCapacity = 64;
// No owned buffer is smaller: the raw adoption of an empty record has this.
constexpr uint64_t kSmallestCapacity = 48;
// Bodies beyond this are refused outright (10^11 bytes).
constexpr uint64_t kMaxFileBody = 100000000000ULL;
// zlib's lengths travel as 32-bit numbers in this format, so a compressed
// record never holds more than this.
constexpr uint64_t kMaxCompressedPayload = 0xFFFFFFFFULL;
// deflate never shrinks data by more than about 1032:1; a header claiming
// more than this from a short body cannot be true, so nothing is allocated
// for it.
constexpr uint64_t kMaxInflateRatio = 1032;

// The most significant byte goes first, so 0x0102 becomes 00 00 00 00 00 00 01 02.
void putBigEndian64(uint8_t* out, uint64_t value) {
    for (int i = 7; i >= 0; --i) {
        out[i] = static_cast<uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

uint64_t getBigEndian64(const uint8_t* in) {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        value = (value << 8) | in[i];
    }
    return value;
}

// The byte order is reversed rather than plainly copied, so dest and src must not overlap.
void copyReversed(uint8_t* dest, const uint8_t* src, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
        dest[i] = src[n - 1 - i];
    }
}

// 2 * (a + b), or throws when it does not fit.
uint64_t doubledSum(uint64_t a, uint64_t b) {
    // For example, a = 64 and b = 8 give 144.
    if (a > std::numeric_limits<uint64_t>::max() / 2 - b / 2 - 1) {
        throw std::bad_alloc();
    }
    return 2 * (a + b);
}

// The bytes of an empty record of type 0, which a record that gave its buffer
// away views until it is changed.
const uint8_t kEmptyHeader[BinaryData::kHeaderSize] = {};

}  // namespace

BinaryData::BinaryData() : BinaryData(0U) {}

// The record starts empty in a 64-byte owned buffer with its header already written.
BinaryData::BinaryData(uint32_t newType)
    : type(newType), buf(new uint8_t[kMinCapacity]), capacity(kMinCapacity) {
    writeHeader();
}

// Copies n payload bytes and keeps 64 spare bytes after them; bytes is read only when n is above
// 0.
BinaryData::BinaryData(uint32_t newType, uint64_t n, const void* bytes)
    : type(newType),
      payloadSize(n),
      buf(new uint8_t[n + kMinCapacity]),
      capacity(n + kMinCapacity) {
    if (n > 0) {
        std::memcpy(buf + kHeaderSize, bytes, n);
    }
    writeHeader();
}

BinaryData::BinaryData(const uint8_t* raw, uint64_t n) {
    // Adopts only a well-formed serialised record, whose length field equals n minus the header;
    // anything else becomes an empty kMalformedRecordType record. Capacity is twice the payload
    // plus 48, so a 10-byte payload gets 68.
    if (raw != nullptr && n >= kHeaderSize && getBigEndian64(raw + 8) == n - kHeaderSize) {
        capacity = 2 * (n - kHeaderSize) + 48;
        buf = new uint8_t[capacity];
        std::memcpy(buf, raw, n);
        type = getBigEndian64(raw);
        payloadSize = n - kHeaderSize;
        return;
    }
    type = kMalformedRecordType;
    capacity = kMinCapacity;
    buf = new uint8_t[capacity];
    writeHeader();
}

// Takes over block when it is at least 48 bytes long; a smaller block is copied into a 48-byte
// buffer and then freed by block on return. A malformed block becomes an empty
// kMalformedRecordType record.
BinaryData::BinaryData(std::unique_ptr<uint8_t[]> block, uint64_t blockSize, uint64_t n) {
    const uint8_t* raw = block.get();
    if (raw == nullptr || n < kHeaderSize || n > blockSize ||
        getBigEndian64(raw + 8) != n - kHeaderSize) {
        type = kMalformedRecordType;
        capacity = kMinCapacity;
        buf = new uint8_t[capacity];
        writeHeader();
        return;
    }
    type = getBigEndian64(raw);
    payloadSize = n - kHeaderSize;
    if (blockSize < kSmallestCapacity) {
        capacity = kSmallestCapacity;
        buf = new uint8_t[capacity];
        std::memcpy(buf, raw, n);
        return;
    }
    capacity = blockSize;
    buf = block.release();
}

BinaryData::BinaryData(const std::string& fileName) : BinaryData(0U) {
    load(fileName);
}

// A copy always owns its buffer, at least 48 bytes even when other is a view, and only the header
// and payload are copied.
BinaryData::BinaryData(const BinaryData& other)
    : type(other.type),
      payloadSize(other.payloadSize),
      buf(new uint8_t[std::max(other.capacity, kSmallestCapacity)]),
      capacity(std::max(other.capacity, kSmallestCapacity)) {
    std::memcpy(buf, other.buf, other.fullSize());
}

BinaryData& BinaryData::operator=(const BinaryData& other) {
    readPos = kHeaderSize;
    if (&other == this) {
        return *this;
    }
    // A view or a buffer that is too small is replaced. The new buffer is allocated before the old
    // one is released, so a failed allocation leaves this record's bytes unchanged.
    if (!owned || capacity < other.capacity) {
        const uint64_t newCapacity = std::max(other.capacity, kSmallestCapacity);
        auto* fresh = new uint8_t[newCapacity];
        release();
        buf = fresh;
        capacity = newCapacity;
        owned = true;
    }
    type = other.type;
    payloadSize = other.payloadSize;
    std::memcpy(buf, other.buf, other.fullSize());
    return *this;
}

// Starts from an owned empty record, so the move assignment has a buffer to hand over to other.
BinaryData::BinaryData(BinaryData&& other) : BinaryData() {
    *this = std::move(other);
}

BinaryData& BinaryData::operator=(BinaryData&& other) noexcept {
    readPos = kHeaderSize;
    if (&other == this) {
        return *this;
    }
    // The other keeps this record's old buffer (there is always one, holding
    // at least a header) and becomes empty in it; an old view's bytes are not
    // this record's to write, so it views an empty header instead.
    std::swap(buf, other.buf);
    std::swap(capacity, other.capacity);
    std::swap(owned, other.owned);
    type = other.type;
    payloadSize = other.payloadSize;
    other.type = 0;
    other.payloadSize = 0;
    other.readPos = kHeaderSize;
    if (other.owned) {
        other.writeHeader();
    } else {
        // other stays unowned, so its first write copies these header bytes through own().
        other.buf = const_cast<uint8_t*>(kEmptyHeader);
        other.capacity = kHeaderSize;
    }
    return *this;
}

BinaryData::~BinaryData() {
    release();
}

void BinaryData::release() {
    if (owned) {
        delete[] buf;
    }
}

// Copies viewed bytes into an owned buffer of at least 48 bytes and leaves the viewed bytes
// untouched; the writers run this before changing the header or the payload.
void BinaryData::own() {
    if (owned) {
        return;
    }
    const uint64_t newCapacity = std::max(fullSize(), kSmallestCapacity);
    auto* fresh = new uint8_t[newCapacity];
    std::memcpy(fresh, buf, fullSize());
    buf = fresh;
    capacity = newCapacity;
    owned = true;
}

void BinaryData::setType(uint32_t newType) {
    own();
    type = newType;
    writeHeader();
}

void BinaryData::clear() {
    own();
    payloadSize = 0;
    readPos = kHeaderSize;
    writeHeader();
}

void BinaryData::refreshHeader() {
    own();
    writeHeader();
}

void BinaryData::readHeader() {
    type = getBigEndian64(buf);
    payloadSize = getBigEndian64(buf + 8);
}

std::array<uint8_t, 16> BinaryData::getHeader() const {
    std::array<uint8_t, 16> header{};
    std::memcpy(header.data(), buf, kHeaderSize);
    return header;
}

uint64_t BinaryData::fullSizeFromHeader(const uint8_t* header) {
    return kHeaderSize + getBigEndian64(header + 8);
}

void BinaryData::writeHeader() {
    putBigEndian64(buf, type);
    putBigEndian64(buf + 8, payloadSize);
}

// Always leaves an owned buffer; the old buffer is freed only when it was owned.
void BinaryData::grow(uint64_t newCapacity) {
    auto* fresh = new uint8_t[newCapacity];
    std::memcpy(fresh, buf, fullSize());
    release();
    buf = fresh;
    capacity = newCapacity;
    owned = true;
}

// Grows only when n more bytes do not fit, and then to the larger of newCapacity and the exact
// need.
void BinaryData::reserveFor(uint64_t n, uint64_t newCapacity) {
    if (fullSize() + n > capacity) {
        grow(std::max(newCapacity, fullSize() + n));
    }
}

// Appending 4 bytes to an owned record already full at capacity 64 grows it to 2 * (64 + 4) = 136
// bytes.
void BinaryData::appendNumber(const void* value, uint64_t width) {
    // The value may live inside this buffer; take it before growing.
    uint8_t reversed[64];
    std::unique_ptr<uint8_t[]> large;
    uint8_t* scratch = reversed;
    if (width > sizeof reversed) {
        large.reset(new uint8_t[width]);
        scratch = large.get();
    }
    copyReversed(scratch, static_cast<const uint8_t*>(value), width);
    own();
    reserveFor(width, doubledSum(capacity, width));
    std::memcpy(buf + fullSize(), scratch, width);
    payloadSize += width;
    writeHeader();
}

void BinaryData::appendString(const std::string& text) {
    const auto length = static_cast<uint32_t>(text.size());
    own();
    reserveFor(4, doubledSum(capacity, 0) + 8);
    // The count is written with its bytes reversed like other numbers, and the characters then
    // follow unchanged.
    copyReversed(buf + fullSize(), reinterpret_cast<const uint8_t*>(&length), 4);
    payloadSize += 4;
    writeHeader();
    appendBytes(text.data(), text.size());
}

void BinaryData::appendMatrix(const double* values) {
    own();
    for (int i = 0; i < 16; ++i) {
        const double element = values[i];
        reserveFor(8, doubledSum(capacity, 0) + 16);
        copyReversed(buf + fullSize(), reinterpret_cast<const uint8_t*>(&element), 8);
        payloadSize += 8;
        // The header is rewritten after each element, so if a later growth fails, the elements
        // already added stay counted.
        writeHeader();
    }
}

void BinaryData::appendData(const BinaryData& other) {
    // When a record is appended to itself, the copy keeps the source bytes fixed while the buffer
    // may be reallocated.
    if (&other == this) {
        const BinaryData copy(other);
        appendData(copy);
        return;
    }
    const uint64_t n = other.fullSize();
    own();
    reserveFor(n, doubledSum(capacity, n));
    // The other record's whole serialised form goes in, header included, and readData and readView
    // read it back as a nested record.
    std::memcpy(buf + fullSize(), other.buf, n);
    payloadSize += n;
    writeHeader();
}

void BinaryData::appendBytes(const void* bytes, uint64_t n) {
    // There is nothing to add, but the record is still made owned and its header rewritten.
    if (n == 0) {
        own();
        writeHeader();
        return;
    }
    const auto* src = static_cast<const uint8_t*>(bytes);
    if (!owned || fullSize() + n > capacity) {
        // The source may lie inside the old buffer: release it after copying.
        const uint64_t newCapacity = doubledSum(capacity, n);
        auto* fresh = new uint8_t[newCapacity];
        std::memcpy(fresh, buf, fullSize());
        std::memcpy(fresh + fullSize(), src, n);
        release();
        buf = fresh;
        capacity = newCapacity;
        owned = true;
    } else {
        // memmove is used because the source may overlap the free space of this very buffer.
        std::memmove(buf + fullSize(), src, n);
    }
    payloadSize += n;
    writeHeader();
}

void BinaryData::appendPayloadBytes(const void* bytes, uint64_t n) {
    appendBytes(bytes, n);
}

void BinaryData::appendByte(uint8_t byte) {
    own();
    reserveFor(1, doubledSum(capacity, 0) + 2);
    buf[fullSize()] = byte;
    payloadSize += 1;
    writeHeader();
}

// Fails without moving the read position when fewer than width bytes are left.
bool BinaryData::readNumber(void* value, uint64_t width) {
    if (bytesLeft() < width) {
        return false;
    }
    copyReversed(static_cast<uint8_t*>(value), buf + readPos, width);
    readPos += width;
    return true;
}

bool BinaryData::readBytes(void* bytes, uint64_t n) {
    if (bytesLeft() < n) {
        return false;
    }
    if (n > 0) {
        std::memcpy(bytes, buf + readPos, n);
    }
    readPos += n;
    return true;
}

bool BinaryData::readString(std::string& text, uint64_t maxLength) {
    uint32_t length = 0;
    if (!readNumber(&length, 4)) {
        return false;
    }
    // A refused length leaves the read position just after the 4-byte count.
    if (length > maxLength || length > bytesLeft()) {
        return false;
    }
    text.assign(reinterpret_cast<const char*>(buf + readPos), length);
    readPos += length;
    return true;
}

bool BinaryData::readMatrix(double* values) {
    for (int i = 0; i < 16; ++i) {
        if (!readNumber(&values[i], 8)) {
            return false;
        }
    }
    return true;
}

// Reads a nested record written by appendData: an 8-byte type, an 8-byte length and the payload
// bytes, which are copied into dest. dest takes the type before the length is checked, so a
// failure can leave it changed.
bool BinaryData::readData(BinaryData& dest) {
    uint64_t nestedType = 0;
    if (!readNumber(&nestedType, 8)) {
        return false;
    }
    dest.own();
    dest.type = nestedType;
    dest.writeHeader();
    uint64_t n = 0;
    if (!readNumber(&n, 8)) {
        return false;
    }
    if (n > bytesLeft()) {
        return false;
    }
    dest.appendPayloadBytes(buf + readPos, n);
    readPos += n;
    return true;
}

// Prefers a view without copying: dest then points into this buffer, so this record must keep that
// buffer alive and in place (not destroyed, reassigned or grown) while dest views it. When dest is
// this record, when dest's own buffer holds the bytes, or when the length runs past the end,
// readData copies instead.
bool BinaryData::readView(BinaryData& dest) {
    const uint8_t* header = buf + readPos;
    // dest may not give up a buffer that holds the bytes to be viewed.
    const auto at = reinterpret_cast<uintptr_t>(header);
    const auto destStart = reinterpret_cast<uintptr_t>(dest.buf);
    const bool destHoldsThem = dest.owned && at >= destStart && at - destStart < dest.capacity;
    if (bytesLeft() >= kHeaderSize && &dest != this && !destHoldsThem) {
        const uint64_t n = getBigEndian64(header + 8);
        if (n <= bytesLeft() - kHeaderSize) {
            dest.release();
            dest.buf = const_cast<uint8_t*>(header);
            dest.owned = false;
            dest.capacity = kHeaderSize + n;
            dest.type = getBigEndian64(header);
            dest.payloadSize = n;
            dest.readPos = kHeaderSize;
            readPos += kHeaderSize + n;
            return true;
        }
    }
    return readData(dest);
}

// Returns where the n bytes start and skips them; it returns null, without moving, when too few
// bytes are left.
const uint8_t* BinaryData::readInPlace(uint64_t n) {
    if (bytesLeft() < n) {
        return nullptr;
    }
    const uint8_t* at = buf + readPos;
    readPos += n;
    return at;
}

// Compares the type and payload only, so a view equals a copy with the same contents.
bool BinaryData::operator==(const BinaryData& other) const {
    return type == other.type && payloadSize == other.payloadSize &&
           std::memcmp(payload(), other.payload(), payloadSize) == 0;
}

bool BinaryData::sameBytes(const BinaryData& other) const {
    // Comparing whole serialised forms: the other's must be at least as long
    // (a shorter one differs in its header anyway).
    return other.fullSize() >= fullSize() && std::memcmp(buf, other.buf, fullSize()) == 0;
}

bool BinaryData::save(const std::string& fileName, bool compress) const {
    const uint8_t* body = payload();
    uint64_t bodySize = payloadSize;
    std::vector<uint8_t> scratch;
    // Compression is tried only for a payload that zlib's 32-bit lengths can carry, and kept only
    // when strictly shorter; load recognises a compressed body by its being shorter than the
    // header's length.
    if (compress && payloadSize > 0 && payloadSize <= kMaxCompressedPayload) {
        uLongf compressedSize = compressBound(static_cast<uLong>(payloadSize));
        scratch.resize(compressedSize);
        const int err =
            ::compress(scratch.data(), &compressedSize, payload(), static_cast<uLong>(payloadSize));
        if (err != Z_OK) {
            std::cerr << "BinaryData error: save zerr " << err << '\n';
            return false;
        }
        if (compressedSize < payloadSize) {
            body = scratch.data();
            bodySize = compressedSize;
        }
    }
    if (fileName.empty()) {
        std::cerr << "BinaryData error: Unable to save, file name is empty\n";
        return false;
    }
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) {
        std::cerr << "BinaryData error: file " << fileName << " did not open\n";
        return false;
    }
    // The header comes from buf, so its length field is always the uncompressed size, whichever
    // body follows.
    out.write(reinterpret_cast<const char*>(buf), kHeaderSize);
    out.write(reinterpret_cast<const char*>(body), static_cast<std::streamsize>(bodySize));
    out.close();
    // A full disk or a lost device shows only here: a cut file must not count
    // as saved, or a cache would be trusted until the next start refuses it.
    if (out.fail()) {
        std::cerr << "BinaryData error: file " << fileName << " was not written whole\n";
        return false;
    }
    return true;
}

// record is captured by reference, so it must outlive this object and stay unchanged until the
// save has finished.
BackgroundSave::BackgroundSave(const BinaryData& record, const std::string& fileName,
                               bool compress) {
    auto save = [&record, fileName, compress] { return record.save(fileName, compress); };
    try {
        saved = std::async(std::launch::async, save);
    } catch (const std::system_error&) {
        // No thread to be had: the save runs in wait() instead.
        saved = std::async(std::launch::deferred, save);
    }
}

// Waiting on a deferred future runs the save here, so the file is written even if wait() was never
// called.
BackgroundSave::~BackgroundSave() {
    if (saved.valid()) {
        saved.wait();
    }
}

bool BackgroundSave::wait() {
    if (saved.valid()) {
        // get() can be taken only once; later calls return the stored result.
        result = saved.get();
    }
    return result;
}

bool BinaryData::load(const std::string& fileName) {
    // The viewed bytes are not this record's to free, so the new buffer simply replaces the
    // pointer.
    if (!owned) {
        // Nothing of the viewed bytes is kept.
        buf = new uint8_t[kMinCapacity];
        capacity = kMinCapacity;
        owned = true;
    }
    payloadSize = 0;
    readPos = kHeaderSize;
    writeHeader();
    if (fileName.empty()) {
        std::cerr << "BinaryData error: unable to load file, empty name\n";
        return false;
    }
    std::error_code ec;
    std::ifstream in;
    // A directory is never opened, so it fails as an unopened file.
    if (!std::filesystem::is_directory(fileName, ec)) {
        in.open(fileName, std::ios::binary | std::ios::ate);
    }
    if (!in.is_open()) {
        std::cerr << "BinaryData error: unable to open file: " << fileName << '\n';
        return false;
    }
    // The file was opened at its end, so this position is the file length.
    const std::streamoff end = in.tellg();
    const uint64_t fileLength = end < 0 ? 0 : static_cast<uint64_t>(end);
    if (fileLength < kHeaderSize) {
        std::cerr << "BinaryData error: file not big enough " << fileLength << '\n';
        return false;
    }
    uint8_t header[kHeaderSize];
    in.seekg(0);
    in.read(reinterpret_cast<char*>(header), kHeaderSize);
    if (!in) {
        std::cerr << "BinaryData error: loaded file not good\n";
        return false;
    }
    type = getBigEndian64(header);
    const uint64_t expected = getBigEndian64(header + 8);
    const uint64_t bodySize = fileLength - kHeaderSize;

    // From here on a failure leaves an empty payload: the buffer never
    // claims more bytes than it holds.
    auto fail = [this]() {
        payloadSize = 0;
        writeHeader();
        return false;
    };
    // An empty body is valid only when the header promises an empty payload.
    if (bodySize == 0) {
        if (expected != 0) {
            std::cerr << "BinaryData error: uncompressed size 0 DNE expected: " << expected << '\n';
            return fail();
        }
        writeHeader();
        return true;
    }
    if (bodySize > kMaxFileBody) {
        std::cerr << "BinaryData error: cannot process file of this size\n";
        type = 0;
        return fail();
    }
    // The body size is checked against the header's length; for a length of 1000, a 1000-byte body
    // is raw, a 400-byte body is compressed, and a 1200-byte body is refused.
    if (bodySize > expected) {
        std::cerr << "BinaryData error: file body " << bodySize << " bytes "
                  << "greater than uncompressed size " << expected << '\n';
        return fail();
    }
    const bool compressed = bodySize < expected;
    // Inflation is refused beyond 32-bit lengths or beyond a ratio of 1032, so a length of
    // 1,032,000 needs a body of at least 1000 bytes.
    if (compressed &&
        (expected > kMaxCompressedPayload || expected / kMaxInflateRatio > bodySize)) {
        std::cerr << "BinaryData error: cannot process file of this size\n";
        type = 0;
        return fail();
    }

    bool ok = true;
    uint64_t requested = 0;
    try {
        // Exactly the record's size: nothing is allocated that the payload
        // does not fill.
        if (capacity < kHeaderSize + expected) {
            requested = kHeaderSize + expected;
            auto* fresh = new uint8_t[requested];
            delete[] buf;
            buf = fresh;
            capacity = requested;
            platform::prefaultForWriting(buf, requested);
        }
        if (compressed) {
            requested = bodySize;
            // Left uninitialised: the read fills every byte of it.
            const std::unique_ptr<uint8_t[]> body(new uint8_t[bodySize]);
            platform::prefaultForWriting(body.get(), bodySize);
            in.read(reinterpret_cast<char*>(body.get()), static_cast<std::streamsize>(bodySize));
            uLongf inflated = static_cast<uLongf>(expected);
            const int err = ::uncompress(buf + kHeaderSize, &inflated, body.get(),
                                         static_cast<uLong>(bodySize));
            // An inflated length other than the header's counts as a failure even when zlib
            // reports success.
            if (err != Z_OK || inflated != expected) {
                std::cerr << "BinaryData error: uncompressed size " << inflated
                          << " DNE expected: " << expected << '\n';
                ok = false;
            }
        } else {
            in.read(reinterpret_cast<char*>(buf + kHeaderSize),
                    static_cast<std::streamsize>(bodySize));
        }
    } catch (const std::bad_alloc&) {
        std::cerr << "BinaryData error: unable to allocate " << requested << " bytes\n";
        return fail();
    }
    // gcount is the byte count of the last read, compressed or raw, so a short file is caught
    // here.
    if (in.bad() || static_cast<uint64_t>(in.gcount()) != bodySize) {
        std::cerr << "BinaryData error: loaded file not good\n";
        ok = false;
    }
    if (!ok) {
        return fail();
    }
    // Only a complete read sets the payload length; every failure above leaves it at 0.
    payloadSize = expected;
    writeHeader();
    return true;
}
