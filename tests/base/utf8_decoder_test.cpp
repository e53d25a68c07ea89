/*
 * Tests UTF-8 decoding against two yardsticks: a table of byte strings with their expected text,
 * and a slow decoder written out here. The table first proves that reference right, and random
 * byte strings are then judged by it. The same input goes through the decoder whole, cut into
 * chunks and one character at a time, since all three ways must give the same text. A chunked run
 * has to end with finish(), which settles a character still incomplete.
 */
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/utf8.h"

namespace oradel::base {
namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// An independent decoder after the table of well-formed byte sequences: at
// each position take the longest prefix of a well-formed sequence; a whole
// one is a character, anything shorter is one U+FFFD.
std::string reference_decode(const std::string& bytes) {
    // Both bounds are inclusive.
    struct Range {
        unsigned char lo, hi;
    };
    // One row of well-formed sequences: the range of the lead byte, then a range for each byte
    // that must follow it.
    struct Form {
        Range lead;
        std::vector<Range> rest;
    };
    const Range c{0x80, 0xBF};
    // The second byte is narrowed where the full range would admit bad values: after E0 and F0
    // overlong forms, after ED surrogates, after F4 anything above U+10FFFF. C0, C1 and F5 to FF
    // lead no row at all.
    const std::vector<Form> forms = {
        {{0xC2, 0xDF}, {c}},       {{0xE0, 0xE0}, {{0xA0, 0xBF}, c}},
        {{0xE1, 0xEC}, {c, c}},    {{0xED, 0xED}, {{0x80, 0x9F}, c}},
        {{0xEE, 0xEF}, {c, c}},    {{0xF0, 0xF0}, {{0x90, 0xBF}, c, c}},
        {{0xF1, 0xF3}, {c, c, c}}, {{0xF4, 0xF4}, {{0x80, 0x8F}, c, c}},
    };
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += bytes[i++];
            continue;
        }
        const Form* form = nullptr;
        // The lead ranges do not overlap, so at most one row matches and the loop needs no break.
        for (const auto& f : forms)
            if (b >= f.lead.lo && b <= f.lead.hi) form = &f;
        // A stray continuation byte or an impossible lead costs one U+FFFD and one byte.
        if (!form) {
            out += R;
            ++i;
            continue;
        }
        // Counts the following bytes that fit; the second condition stops it at the end of the
        // input.
        std::size_t k = 0;
        while (k < form->rest.size() && i + 1 + k < bytes.size()) {
            const auto next = static_cast<unsigned char>(bytes[i + 1 + k]);
            if (next < form->rest[k].lo || next > form->rest[k].hi) break;
            ++k;
        }
        if (k == form->rest.size())
            out.append(bytes, i, k + 1);  // well-formed: bytes unchanged
        else
            out += R;
        // The byte that did not fit is not consumed but looked at again as a possible lead. For E2
        // 82 41, k ends at 1, one U+FFFD is written, i moves by 2, and 41 comes out as "A".
        i += 1 + k;
    }
    return out;
}

// Cuts are offsets in ascending order, none beyond the end; a smaller one after a larger would
// make cut - start wrap around. Equal neighbours give an empty chunk.
std::string decode_in_chunks(const std::string& bytes, const std::vector<std::size_t>& cuts) {
    Utf8StreamDecoder decoder;
    std::string out;
    std::size_t start = 0;
    for (std::size_t cut : cuts) {
        decoder.decode(std::string_view(bytes).substr(start, cut - start), out);
        start = cut;
    }
    // The rest after the last cut, or the whole input when there are no cuts.
    decoder.decode(std::string_view(bytes).substr(start), out);
    decoder.finish(out);
    return out;
}

struct Case {
    const char* label;
    std::string bytes;
    std::string text;
};

const std::vector<Case>& cases() {
    // Built on the first call, when R is already initialised. Some literals are split in two
    // because a hex escape swallows every hex digit after it: "\x82" followed directly by A would
    // be read as one escape.
    static const std::vector<Case> table = {
        {"empty", "", ""},
        {"ascii", "abc", "abc"},
        {"two-byte", "\xC2\x80\xDF\xBF", "\xC2\x80\xDF\xBF"},
        {"three-byte", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"highest BMP", "\xEF\xBF\xBF", "\xEF\xBF\xBF"},
        {"four-byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"lone continuation", "\x80", R},
        {"two continuations", "\x80\xBF", R + R},
        {"overlong two-byte", "\xC0\xAF", R + R},
        {"overlong three-byte", "\xE0\x80\xAF", R + R + R},
        {"surrogate", "\xED\xA0\x80", R + R + R},
        {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"invalid leads", "\xF5\xFE\xFF", R + R + R},
        {"truncated at end", "\xE2\x82", R},
        {"truncated four-byte at end", "\xF0\x9F\x98", R},
        {"truncated before ascii",
         "\xE2\x82"
         "A",
         R + "A"},
        {"truncated before new lead", "\xF0\x9F\xE2\x82\xAC", R + "\xE2\x82\xAC"},
        {"standard's example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" + R + R + R + "b" + R + "c" + R + R + "d"},
        {"cyrillic", "\xD0\xB0\xD0\xB1", "\xD0\xB0\xD0\xB1"},
    };
    return table;
}

TEST(Utf8Decoder, DecodesEachCaseAsTheTableSays) {
    for (const auto& c : cases()) {
        EXPECT_EQ(decode_utf8_lossy(c.bytes), c.text) << c.label;
        // The reference is held to the same answers, which is what lets the random tests rely on
        // it.
        EXPECT_EQ(reference_decode(c.bytes), c.text) << c.label << " (reference)";
    }
}

TEST(Utf8Decoder, EverySplitDecodesLikeTheWhole) {
    for (const auto& c : cases()) {
        // Both ends are included, so an empty first chunk and an empty last chunk are tried too.
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut)
            EXPECT_EQ(decode_in_chunks(c.bytes, {cut}), c.text) << c.label << " cut at " << cut;
        std::vector<std::size_t> every;
        // Stops before the end, so each chunk is one byte; for empty input the list stays empty.
        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) every.push_back(cut);
        EXPECT_EQ(decode_in_chunks(c.bytes, every), c.text) << c.label << " byte by byte";
    }
}

TEST(Utf8Decoder, RandomChunkedStreamsMatchTheReference) {
    // The edges of the ranges in the reference table and bytes just outside them, so that random
    // strings often hit the boundaries.
    const unsigned char interesting[] = {'a',  '\n', 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
                                         0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    // A fixed seed gives the same strings on each run, so the round number in a failure is enough
    // to repeat it.
    std::mt19937 random(20240531);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes(random() % 48, '\0');
        for (auto& b : bytes) b = static_cast<char>(interesting[random() % sizeof interesting]);
        std::vector<std::size_t> cuts;
        // Begins with a cut at 0, then steps of 1 to 5 bytes, so many cuts fall inside a
        // multi-byte character.
        for (std::size_t at = 0; at < bytes.size(); at += 1 + random() % 5) cuts.push_back(at);
        const std::string expected = reference_decode(bytes);
        ASSERT_EQ(decode_utf8_lossy(bytes), expected) << "round " << round;
        ASSERT_EQ(decode_in_chunks(bytes, cuts), expected) << "round " << round;
    }
}

TEST(Utf8Decoder, HoldsBackOnlyAnIncompleteCharacter) {
    Utf8StreamDecoder decoder;
    std::string out;
    decoder.decode("x\xE2\x82", out);
    // The finished "x" comes out at once, while E2 82 waits for its third byte.
    EXPECT_EQ(out, "x");
    EXPECT_TRUE(decoder.has_pending());
    decoder.decode("\xAC", out);
    EXPECT_EQ(out, "x\xE2\x82\xAC");
    EXPECT_FALSE(decoder.has_pending());
    // Nothing is held back any more, so finishing must not add a U+FFFD.
    decoder.finish(out);
    EXPECT_EQ(out, "x\xE2\x82\xAC");
}

// The validator and the one-character decoder follow the same rules as the
// stream: valid exactly when nothing is replaced, one U+FFFD per maximal subpart.
TEST(Utf8, ValidatorAndStepDecoderAgreeWithTheReference) {
    // Relies on utf8_decode_at moving i past the bytes it used; otherwise the loop would not end.
    auto step_decode = [](const std::string& bytes) {
        std::string out;
        std::size_t i = 0;
        while (i < bytes.size()) utf8_append(out, utf8_decode_at(bytes, i));
        return out;
    };
    std::vector<std::string> inputs;
    for (const auto& c : cases()) inputs.push_back(c.bytes);
    const unsigned char interesting[] = {'a',  0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF,
                                         0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes(random() % 24, '\0');
        for (auto& b : bytes) b = static_cast<char>(interesting[random() % sizeof interesting]);
        inputs.push_back(bytes);
    }
    for (const auto& bytes : inputs) {
        const std::string expected = reference_decode(bytes);
        // The reference output is itself well-formed, so it equals the input exactly when nothing
        // was replaced. A genuine U+FFFD in the input is copied and still counts as valid.
        ASSERT_EQ(utf8_valid(bytes), expected == bytes) << testing::PrintToString(bytes);
        ASSERT_EQ(step_decode(bytes), expected) << testing::PrintToString(bytes);
    }
    EXPECT_EQ(step_decode("\xE2\x82\x41"), R + "A");
}

TEST(Utf8, EncodesEachLength) {
    // One code point for each length from one to four bytes, then the highest. 0xE9 splits into
    // the bits 00011 and 101001, which gives C3 A9.
    const std::pair<std::uint32_t, std::string> table[] = {{0x41, "A"},
                                                           {0xE9, "\xC3\xA9"},
                                                           {0x20AC, "\xE2\x82\xAC"},
                                                           {0x1F600, "\xF0\x9F\x98\x80"},
                                                           {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
    for (const auto& [cp, bytes] : table) {
        // Starts non-empty to show that the bytes are appended and do not replace what is there.
        std::string out = "x";
        utf8_append(out, cp);
        EXPECT_EQ(out, "x" + bytes) << cp;
    }
}

}  // namespace
}  // namespace oradel::base
