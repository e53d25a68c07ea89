/*
 * Checks version parsing and ordering from tables: pairs in rising order, and texts that must not
 * parse.
 */
#include "host/plugins/semantic_version.h"

#include <gtest/gtest.h>

using namespace oradel::host;

TEST(SemanticVersion, Precedence) {
    // Each row: a < b.
    const std::pair<const char*, const char*> ordered[] = {
        {"0.1.12", "0.1.13"},
        {"0.1.13", "0.2.0"},
        {"0.9.9", "1.0.0"},
        {"1.0.0-alpha", "1.0.0"},
        {"1.0.0-alpha", "1.0.0-alpha.1"},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta"},
        {"1.0.0-beta.2", "1.0.0-beta.11"},
        {"1.0.0-rc.1", "1.0.0"},
        {"0.1.9", "0.1.10"},
    };
    // Both directions are compared, so the sign has to flip with the order. Numeric parts count as
    // numbers: beta.2 precedes beta.11, though as text 11 would sort first.
    for (const auto& [a, b] : ordered) {
        auto va = parse_semantic_version(a), vb = parse_semantic_version(b);
        ASSERT_TRUE(va && vb) << a << " " << b;
        EXPECT_LT(compare_versions(*va, *vb), 0) << a << " < " << b;
        EXPECT_GT(compare_versions(*vb, *va), 0) << b << " > " << a;
    }
    // A leading v is accepted, and build data after the plus sign does not affect the order.
    EXPECT_EQ(compare_versions(*parse_semantic_version("v0.1.12+build.5"), *parse_semantic_version("0.1.12")), 0);
}

TEST(SemanticVersion, RejectsMalformedText) {
    for (const char* text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-01", "1.2.3+", "-1.2.3",
                             "1.2.3-a..b", " 1.2.3"})
        EXPECT_FALSE(parse_semantic_version(text).has_value()) << '"' << text << '"';
}
