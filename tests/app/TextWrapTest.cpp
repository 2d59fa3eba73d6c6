// Wrapped text: the texture of a label broken into lines is the one SDL_ttf's wrapping drew, pixel
// for pixel, for every text the game ships and for the long texts that made that wrapping slow.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/draw/TextCache.h"

namespace {

namespace fs = std::filesystem;

/// Every text of the shipped content files: labels, dialogue, names.
std::set<std::string> shippedTexts() {
    std::set<std::string> texts;
    // The lambda receives itself as `self` because a lambda cannot name itself, and it needs the
    // written `void` return type to recurse. Iterating a JSON object yields its values, so keys
    // are never gathered.
    const auto gather = [&texts](const nlohmann::json& j, const auto& self) -> void {
        if (j.is_string() && !j.get_ref<const std::string&>().empty()) texts.insert(j.get<std::string>());
        if (j.is_structured())
            for (const auto& item : j) self(item, self);
    };
    for (const auto& entry : fs::recursive_directory_iterator(QUORVANE_SOURCE_DIR "/content")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        // The last two arguments let a malformed file throw, which fails the test, and let
        // comments in the JSON be skipped.
        gather(nlohmann::json::parse(in, nullptr, true, true), gather);
    }
    return texts;
}

// Each test gets its own four open fonts; a text is compared at every one of them and at three
// wrap widths, twelve pairs of surfaces in all.
class TextWrapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        auto file = app::findFontFile();
        ASSERT_TRUE(file) << "fonts-dejavu-core is installed by the set-up script";
        for (int size : {18, 27, 40, 67}) {
            TTF_Font* font = TTF_OpenFont(file->c_str(), size);
            ASSERT_NE(font, nullptr) << TTF_GetError();
            fonts.push_back(font);
        }
    }
    void TearDown() override {
        // The fonts go before `TTF_Quit`, since closing one needs the library still up. After a
        // failed `SetUp` this closes just those that were opened.
        for (TTF_Font* font : fonts) TTF_CloseFont(font);
        TTF_Quit();
    }

    /// Whether the two ways draw `text` alike at every size and width; the first difference otherwise.
    ::testing::AssertionResult drawsAsSdlTtf(const std::string& text) const {
        const SDL_Color white{255, 255, 255, 255};
        for (TTF_Font* font : fonts)
            for (int wrap : {150, 400, 1066}) {
                // SDL_ttf gets a C string and so stops at the first NUL, while `renderWrapped` is
                // handed the whole string and has to stop there by itself.
                SDL_Surface* theirs = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, wrap);
                SDL_Surface* ours = app::renderWrapped(font, text, wrap);
                std::string difference;
                // When neither way yields a surface they count as alike, so a match alone does not
                // prove that anything was drawn.
                if (!theirs || !ours) {
                    if (theirs || ours) difference = ours ? "only ours drew it" : "only SDL_ttf drew it";
                } else if (theirs->w != ours->w || theirs->h != ours->h) {
                    difference = "sizes " + std::to_string(ours->w) + "x" + std::to_string(ours->h) +
                                 " and " + std::to_string(theirs->w) + "x" + std::to_string(theirs->h);
                } else {
                    // Rows are compared one at a time over width times 4 bytes, because each
                    // surface has its own pitch and the padding after a row is not part of the
                    // picture.
                    for (int y = 0; y < ours->h && difference.empty(); ++y)
                        if (std::memcmp(static_cast<Uint8*>(ours->pixels) + y * ours->pitch,
                                        static_cast<Uint8*>(theirs->pixels) + y * theirs->pitch,
                                        static_cast<std::size_t>(ours->w) * 4) != 0)
                            difference = "row " + std::to_string(y);
                }
                SDL_FreeSurface(theirs);
                SDL_FreeSurface(ours);
                if (!difference.empty())
                    return ::testing::AssertionFailure()
                           << difference << " at " << TTF_FontHeight(font) << " px high, wrapped at " << wrap;
            }
        return ::testing::AssertionSuccess();
    }

    std::vector<TTF_Font*> fonts;
};

TEST_F(TextWrapTest, EveryShippedTextIsDrawnAsBefore) {
    const std::set<std::string> texts = shippedTexts();
    // Without this floor, a content folder with hardly any texts would let the loop below pass
    // while checking next to nothing.
    ASSERT_GT(texts.size(), 100u);
    for (const std::string& text : texts) EXPECT_TRUE(drawsAsSdlTtf(text)) << text;
}

TEST_F(TextWrapTest, LongTextsBreakWhereSdlTtfBrokeThem) {
    std::string words, spaced;
    // Every index divisible by 7, from 0 to 294, adds the hyphenated word and a newline: 43 forced
    // breaks among 257 short words.
    for (int i = 0; i < 300; ++i) words += (i % 7 ? "belt " : "asteroid-field\n");
    for (int i = 0; i < 100; ++i) spaced += "a   \t";
    const struct {
        const char* what;
        // A `std::string` with an explicit length keeps the NUL inside: 6 + 1 + 5 = 12 bytes.
        std::string text;
    } cases[] = {
        {"words over many lines", words},
        {"one word longer than any window", std::string(1500, 'W')},
        {"runs of spaces and tabs", spaced},
        {"empty lines", "\n\nTOP\n\n\nBOTTOM\n"},
        {"characters of two and three bytes", std::string(400, 'x') + "\u00e9\u00e8 \u20ac\u20ac " + words},
        {"a NUL ends the text", std::string("before\0after", 12)},
    };
    for (const auto& c : cases) EXPECT_TRUE(drawsAsSdlTtf(c.text)) << c.what;
    // And it is drawn: 300 words at 400 pixels are dozens of lines.
    SDL_Surface* drawn = app::renderWrapped(fonts[0], words, 400);
    ASSERT_NE(drawn, nullptr);
    // The 43 newlines alone make 44 lines, so the bound holds even before any line is wrapped for
    // width.
    EXPECT_GT(drawn->h, 30 * TTF_FontLineSkip(fonts[0]));
    SDL_FreeSurface(drawn);
}

}  // namespace
