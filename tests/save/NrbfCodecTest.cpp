/*
 * Holds encodeNrbf and decodeNrbf to known file bytes, then feeds the decoder damaged ones.
 * publishedFiles pairs values with their exact bytes; one test compares them in both directions,
 * another cuts them at each length. withByte and withInt32 patch a copy at a fixed offset, so that
 * most refusal cases differ from a decodable file in one field. A refusal has to return no value
 * and also fill in the problem text.
 */
#include "save/NrbfCodec.h"

#include <gtest/gtest.h>

#include <climits>

#include "save/SaveBytes.h"

using namespace save_tests;
using game::decodeNrbf;
using game::encodeNrbf;
using game::SaveValue;

namespace {

struct Published {
    const char* name;
    SaveValue value;
    Bytes bytes;
};

std::vector<Published> publishedFiles() {
    return {
        {"coins 120", std::int32_t{120}, kCoins120},
        {"start_animation true", true, kStartAnimationTrue},
        {"settings all on", std::vector<bool>{true, true, true}, kSettingsAllOn},
        {"first levels_unlocked", std::vector<bool>{true, false, false, false, false}, kFirstLevelsUnlocked},
        {"first high_scores", std::vector<std::int32_t>(5, 0), kFirstHighScores},
    };
}

// Works on its own copy, so the shared constants stay intact for later cases; at() throws if an
// offset lies outside the file.
Bytes withByte(Bytes bytes, std::size_t at, std::uint8_t value) {
    bytes.at(at) = value;
    return bytes;
}

Bytes withInt32(Bytes bytes, std::size_t at, std::int32_t value) {
    // Shifting the unsigned form stores the two's complement pattern, lowest byte first: -1
    // becomes FF FF FF FF and 6 becomes 06 00 00 00.
    const auto u = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(u >> (8 * i));
    return bytes;
}

}  // namespace

TEST(NrbfCodec, EncodesThePublishedFilesByteForByteAndDecodesThemBack) {
    for (const Published& file : publishedFiles()) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(encodeNrbf(file.value), file.bytes);
        auto decoded = decodeNrbf(file.bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, file.value);
    }
}

// A lone integer has its value at bytes 49 to 52 and the message end at 53. A boolean's value
// starts two bytes later but is three bytes shorter, hence 53 in all. Arrays add their elements to
// 28 fixed bytes, so seven integers take 28 + 7 * 4 = 56.
TEST(NrbfCodec, SizesFollowTheLayouts) {
    EXPECT_EQ(encodeNrbf(std::int32_t{-1}).size(), 54u);
    EXPECT_EQ(encodeNrbf(false).size(), 53u);
    EXPECT_EQ(encodeNrbf(std::vector<bool>(7, true)).size(), 28u + 7u);
    EXPECT_EQ(encodeNrbf(std::vector<std::int32_t>(7, 3)).size(), 28u + 28u);
    EXPECT_EQ(encodeNrbf(std::vector<bool>{}).size(), 28u);
}

TEST(NrbfCodec, RoundTripsExtremeAndEmptyValues) {
    // The two empty arrays hold no elements to tell them apart, so they come back equal only if
    // the element type is stored too.
    const SaveValue values[] = {std::int32_t{INT_MIN},
                                std::int32_t{INT_MAX},
                                std::int32_t{-7},
                                false,
                                std::vector<bool>{},
                                std::vector<std::int32_t>{},
                                std::vector<bool>{false, true},
                                std::vector<std::int32_t>{INT_MIN, 0, INT_MAX}};
    for (const SaveValue& value : values) {
        auto decoded = decodeNrbf(encodeNrbf(value));
        ASSERT_TRUE(decoded.has_value()) << game::formatSaveValue(value);
        EXPECT_EQ(*decoded, value);
    }
    // Little-endian two's complement.
    const Bytes minusTwo = encodeNrbf(std::int32_t{-2});
    EXPECT_EQ(Bytes(minusTwo.begin() + 49, minusTwo.begin() + 53), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(NrbfCodec, EveryCutOfAValidFileIsUndecodable) {
    for (const Published& file : publishedFiles()) {
        for (std::size_t length = 0; length < file.bytes.size(); ++length) {
            // The longest cut lacks just the final message end byte; the shortest is an empty
            // file.
            const Bytes cut(file.bytes.begin(), file.bytes.begin() + static_cast<long>(length));
            std::string problem;
            EXPECT_FALSE(decodeNrbf(cut, &problem).has_value()) << file.name << " cut at " << length;
            EXPECT_FALSE(problem.empty());
        }
    }
}

TEST(NrbfCodec, RefusesEveryOtherLayout) {
    const std::int32_t huge = INT_MAX;
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // In the arrays the count sits at offset 22, the element type at 26 and the first element at
    // 27. A count of 6 over the five high scores needs 24 bytes where 21 are left, so the count
    // has to be multiplied by the element size before it is compared. A count of 4 leaves a zero
    // byte of the fifth score where the message end belongs.
    const Case cases[] = {
        {"empty", {}},
        {"bad header record type", withByte(kCoins120, 0, 0x01)},
        {"root id 2", withInt32(kCoins120, 1, 2)},
        {"header id 0", withInt32(kCoins120, 5, 0)},
        {"major version 2", withInt32(kCoins120, 9, 2)},
        {"minor version 1", withInt32(kCoins120, 13, 1)},
        {"unknown record type", withByte(kCoins120, 17, 0x05)},
        {"object id 2", withInt32(kCoins120, 18, 2)},
        {"other class name", withByte(kCoins120, 29, 'X')},
        {"class name longer than its bytes", withByte(kCoins120, 22, 0x7F)},
        {"two members", withInt32(kCoins120, 35, 2)},
        {"other member name", withByte(kCoins120, 42, 'V')},
        {"member not primitive", withByte(kCoins120, 47, 0x01)},
        {"Int32 class with boolean member", withByte(kCoins120, 48, 0x01)},
        {"boolean byte 2", withByte(kStartAnimationTrue, 51, 0x02)},
        {"no message end", withByte(kCoins120, 53, 0x00)},
        {"bytes after message end", concat({kCoins120, {0x0B}})},
        {"negative element count", withInt32(kSettingsAllOn, 22, -1)},
        {"element count past the end", withInt32(kSettingsAllOn, 22, 4)},
        {"huge boolean count", withInt32(kSettingsAllOn, 22, huge)},
        {"huge integer count", withInt32(kFirstHighScores, 22, huge)},
        {"integer count a quarter past the end", withInt32(kFirstHighScores, 22, 6)},
        {"fewer elements than counted", withInt32(kFirstHighScores, 22, 4)},
        {"array of another primitive", withByte(kSettingsAllOn, 26, 0x06)},
        {"array boolean byte 0xFF", withByte(kSettingsAllOn, 27, 0xFF)},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_FALSE(decodeNrbf(c.bytes, &problem).has_value()) << c.name;
        EXPECT_FALSE(problem.empty()) << c.name;
    }
}
