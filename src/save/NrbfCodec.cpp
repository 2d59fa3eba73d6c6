/*
 * Turns one SaveValue into a byte stream and back. Encoding clears the buffer, then a Writer
 * appends the header, one class or array record with its value, and the end byte. Decoding follows
 * the same order with a Reader whose cursor only moves forward, and gives up at the first byte
 * that does not fit. Both directions share the constants below, so a change to a value or to the
 * field order has to be made on both sides.
 */
#include "save/NrbfCodec.h"

#include <string_view>
#include <type_traits>

namespace game {

namespace {

// Record types, primitive types and fixed values of the layouts we read and write.
constexpr std::uint8_t kSerializationHeader = 0x00;
constexpr std::uint8_t kSystemClassWithMembersAndTypes = 0x04;
constexpr std::uint8_t kMessageEnd = 0x0B;
constexpr std::uint8_t kArraySinglePrimitive = 0x0F;
constexpr std::uint8_t kBinaryTypePrimitive = 0x00;
constexpr std::uint8_t kPrimitiveBoolean = 0x01;
constexpr std::uint8_t kPrimitiveInt32 = 0x08;
constexpr std::int32_t kObjectId = 1;
constexpr std::int32_t kHeaderId = -1;
constexpr std::int32_t kMajorVersion = 1;
constexpr std::int32_t kMinorVersion = 0;
constexpr std::string_view kInt32Class = "System.Int32";
constexpr std::string_view kBooleanClass = "System.Boolean";
constexpr std::string_view kMemberName = "m_value";

// Appends to a vector the caller owns, which must outlive the writer. Clearing it drops the old
// bytes but keeps the capacity, so a buffer used for repeated saves need not allocate each time.
class Writer {
  public:
    explicit Writer(std::vector<std::uint8_t>& bytes) : bytes_(bytes) { bytes_.clear(); }

    void byte(std::uint8_t b) { bytes_.push_back(b); }
    void int32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        // Lowest byte first whatever the host's byte order: 300 (0x12C) becomes 2C 01 00 00, and
        // -1 becomes four FF bytes.
        for (int shift = 0; shift < 32; shift += 8) byte(static_cast<std::uint8_t>(u >> shift));
    }
    // Every string here is shorter than 128 bytes, so its length prefix is a single byte.
    void string(std::string_view s) {
        byte(static_cast<std::uint8_t>(s.size()));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
    }

  private:
    std::vector<std::uint8_t>& bytes_;
};

void writeHeader(Writer& w) {
    w.byte(kSerializationHeader);
    w.int32(kObjectId);
    w.int32(kHeaderId);
    w.int32(kMajorVersion);
    w.int32(kMinorVersion);
}

// Ends just before the value, which the caller writes. For "System.Int32" this is 32 bytes; with
// 17 of header, 4 of value and the end byte the stream is 54.
void writeClassRecord(Writer& w, std::string_view className, std::uint8_t primitiveType) {
    w.byte(kSystemClassWithMembersAndTypes);
    w.int32(kObjectId);
    w.string(className);
    w.int32(1);  // member count
    w.string(kMemberName);
    w.byte(kBinaryTypePrimitive);
    w.byte(primitiveType);
}

// Ten bytes, with the count ahead of the element type; readArrayRecord relies on that order.
void writeArrayRecord(Writer& w, std::size_t count, std::uint8_t primitiveType) {
    w.byte(kArraySinglePrimitive);
    w.int32(kObjectId);
    w.int32(static_cast<std::int32_t>(count));
    w.byte(primitiveType);
}

// A bounds-checked cursor: every read fails instead of passing the end, and the first failure
// keeps its reason.
class Reader {
  public:
    Reader(std::span<const std::uint8_t> bytes, std::string* problem) : bytes_(bytes), problem_(problem) {}

    std::size_t remaining() const { return bytes_.size() - pos_; }

    bool byte(std::uint8_t& out) {
        if (remaining() < 1) return fail("the file ends early");
        out = bytes_[pos_++];
        return true;
    }
    bool int32(std::int32_t& out) {
        // All four bytes are checked at once, so a short read leaves the cursor where it was.
        if (remaining() < 4) return fail("the file ends early");
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(bytes_[pos_++]) << (8 * i);
        out = static_cast<std::int32_t>(u);
        return true;
    }
    bool expectByte(std::uint8_t expected, std::string_view what) {
        std::uint8_t b = 0;
        // If the read itself fails, its own reason stands; `what` is recorded only for a byte that
        // was there but differs.
        return byte(b) && (b == expected || fail(what));
    }
    bool expectInt32(std::int32_t expected, std::string_view what) {
        std::int32_t v = 0;
        return int32(v) && (v == expected || fail(what));
    }
    bool expectString(std::string_view expected, std::string_view what) {
        std::uint8_t length = 0;
        if (!byte(length)) return false;
        if (length != expected.size()) return fail(what);
        if (remaining() < length) return fail("the file ends early");
        const auto* start = bytes_.data() + pos_;
        pos_ += length;
        return std::string_view(reinterpret_cast<const char*>(start), length) == expected || fail(what);
    }
    /// Reads a length-prefixed string of at most 127 bytes into `out`.
    bool shortString(std::string& out) {
        std::uint8_t length = 0;
        if (!byte(length)) return false;
        // A set top bit would mean the length continues in another byte. Neither accepted class
        // name is that long, so such a prefix is refused rather than misread.
        if (length >= 0x80) return fail("unexpected class name");
        if (remaining() < length) return fail("the file ends early");
        out.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        return true;
    }
    bool boolean(bool& out) {
        std::uint8_t b = 0;
        if (!byte(b)) return false;
        if (b > 1) return fail("a boolean byte is neither 0 nor 1");
        out = b == 1;
        return true;
    }
    bool end() {
        if (!expectByte(kMessageEnd, "the message-end record is missing")) return false;
        // An integer stream of 55 bytes, one more than its layout, is refused here although its
        // value was read.
        return remaining() == 0 || fail("bytes follow the message end");
    }
    // Returns false in every case, so callers can write `return fail(...)` or `test || fail(...)`.
    // Without a `problem` string the reason is dropped.
    bool fail(std::string_view why) {
        if (problem_ && problem_->empty()) *problem_ = why;
        return false;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    std::string* problem_;
};

bool readHeader(Reader& r) {
    return r.expectByte(kSerializationHeader, "no serialization header") &&
           r.expectInt32(kObjectId, "unexpected root object id") &&
           r.expectInt32(kHeaderId, "unexpected header id") &&
           r.expectInt32(kMajorVersion, "unexpected format version") &&
           r.expectInt32(kMinorVersion, "unexpected format version");
}

std::optional<SaveValue> readClassRecord(Reader& r) {
    std::string className;
    if (!r.expectInt32(kObjectId, "unexpected object id") || !r.shortString(className)) return std::nullopt;
    const bool isInt = className == kInt32Class;
    if (!isInt && className != kBooleanClass) {
        r.fail("unexpected class name");
        return std::nullopt;
    }
    // The class name decides the type code that must follow: "System.Int32" paired with the
    // Boolean code is refused.
    const std::uint8_t primitive = isInt ? kPrimitiveInt32 : kPrimitiveBoolean;
    if (!r.expectInt32(1, "unexpected member count") || !r.expectString(kMemberName, "unexpected member") ||
        !r.expectByte(kBinaryTypePrimitive, "unexpected member type") ||
        !r.expectByte(primitive, "unexpected member type"))
        return std::nullopt;
    SaveValue value;
    if (isInt) {
        std::int32_t v = 0;
        if (!r.int32(v)) return std::nullopt;
        value = v;
    } else {
        bool b = false;
        if (!r.boolean(b)) return std::nullopt;
        value = b;
    }
    // The value is handed back only once the end has been checked, so a cut or overlong file never
    // yields one.
    if (!r.end()) return std::nullopt;
    return value;
}

// The count is checked against the bytes that are really there before anything is allocated.
template <class T>
std::optional<SaveValue> readElements(Reader& r, std::int32_t count) {
    constexpr std::size_t elementSize = std::is_same_v<T, bool> ? 1 : 4;
    // Tested before the cast to size_t, which would turn -1 into a huge count and give the wrong
    // reason.
    if (count < 0) {
        r.fail("negative element count");
        return std::nullopt;
    }
    // Dividing the bytes left avoids the overflow that multiplying the count could cause. With 41
    // bytes left, at most 10 integers pass. The end byte is still included, so 5 booleans claimed
    // with 5 bytes left pass here and fail in end().
    if (static_cast<std::size_t>(count) > r.remaining() / elementSize) {
        r.fail("element count larger than the file");
        return std::nullopt;
    }
    std::vector<T> elements(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if constexpr (std::is_same_v<T, bool>) {
            // vector<bool> packs its elements and cannot give a bool&, so each one goes through a
            // local.
            bool b = false;
            if (!r.boolean(b)) return std::nullopt;
            elements[i] = b;
        } else {
            if (!r.int32(elements[i])) return std::nullopt;
        }
    }
    if (!r.end()) return std::nullopt;
    return SaveValue(std::move(elements));
}

std::optional<SaveValue> readArrayRecord(Reader& r) {
    std::int32_t count = 0;
    std::uint8_t primitive = 0;
    if (!r.expectInt32(kObjectId, "unexpected object id") || !r.int32(count) || !r.byte(primitive))
        return std::nullopt;
    if (primitive == kPrimitiveBoolean) return readElements<bool>(r, count);
    if (primitive == kPrimitiveInt32) return readElements<std::int32_t>(r, count);
    r.fail("unexpected array element type");
    return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> encodeNrbf(const SaveValue& value) {
    std::vector<std::uint8_t> bytes;
    // Enough for either single value, or for an array of up to 9 integers or 36 booleans, without
    // growing.
    bytes.reserve(64);
    encodeNrbf(value, bytes);
    return bytes;
}

void encodeNrbf(const SaveValue& value, std::vector<std::uint8_t>& bytes) {
    Writer w(bytes);
    writeHeader(w);
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        writeClassRecord(w, kInt32Class, kPrimitiveInt32);
        w.int32(*i);
    } else if (const auto* b = std::get_if<bool>(&value)) {
        writeClassRecord(w, kBooleanClass, kPrimitiveBoolean);
        w.byte(*b ? 1 : 0);
    } else if (const auto* flags = std::get_if<std::vector<bool>>(&value)) {
        writeArrayRecord(w, flags->size(), kPrimitiveBoolean);
        for (bool flag : *flags) w.byte(flag ? 1 : 0);
    } else {
        // Takes whatever the branches above did not. std::get throws if the value holds another
        // type, so a new alternative in SaveValue needs its own branch.
        const auto& numbers = std::get<std::vector<std::int32_t>>(value);
        writeArrayRecord(w, numbers.size(), kPrimitiveInt32);
        for (std::int32_t n : numbers) w.int32(n);
    }
    w.byte(kMessageEnd);
}

std::optional<SaveValue> decodeNrbf(std::span<const std::uint8_t> bytes, std::string* problem) {
    // Must be empty before reading starts, because fail() writes only into an empty string; a
    // reason left from an earlier call would otherwise hide the new one.
    if (problem) problem->clear();
    Reader r(bytes, problem);
    std::uint8_t recordType = 0;
    // The type byte is consumed here, so both record readers begin at the object id.
    if (!readHeader(r) || !r.byte(recordType)) return std::nullopt;
    if (recordType == kSystemClassWithMembersAndTypes) return readClassRecord(r);
    if (recordType == kArraySinglePrimitive) return readArrayRecord(r);
    r.fail("unsupported record type");
    return std::nullopt;
}

}  // namespace game
