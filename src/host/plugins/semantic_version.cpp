/*
 * Parses version text into numbers and identifiers, and orders two parsed versions. The parser
 * cuts the text from the back, build part first, then pre-release, then the three core numbers,
 * and yields nothing on the first part that breaks a rule. The comparison relies on those rules,
 * above all on numeric identifiers having no leading zeros.
 */
#include "host/plugins/semantic_version.h"

#include <charconv>

namespace oradel::host {

namespace {

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Accepts "0" but refuses "01", an empty text and a number too large for 64 bits, which from_chars
// reports through ec.
bool parse_number(std::string_view s, std::uint64_t& out) {
    if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

// With numeric_rules set, an all-digit identifier may not start with a zero: "01" fails as a
// pre-release identifier but passes in a build part, while "0a" passes in both.
bool valid_identifier(std::string_view s, bool numeric_rules) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
    return !(numeric_rules && all_digits(s) && s.size() > 1 && s[0] == '0');
}

// Keeps empty pieces: "a..b" gives "a", "" and "b", and an empty text gives one empty piece. That
// is how "1.2.3-" gets refused, because its single identifier is empty.
std::vector<std::string> split_dots(std::string_view s) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        auto dot = s.find('.', start);
        parts.emplace_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
    if (!text.empty() && text.front() == 'v') text.remove_prefix(1);
    SemanticVersion v;
    // The build part must go first because it may contain dashes: in "1.0.0+a-b" the dash belongs
    // to the build, not to a pre-release.
    if (auto plus = text.find('+'); plus != std::string_view::npos) {
        v.build = std::string(text.substr(plus + 1));
        for (const auto& id : split_dots(v.build))
            if (!valid_identifier(id, false)) return std::nullopt;
        text = text.substr(0, plus);
    }
    // Only the first dash separates, so "1.0.0-rc-1" has the single pre-release identifier "rc-1".
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        v.pre_release = split_dots(text.substr(dash + 1));
        for (const auto& id : v.pre_release)
            if (!valid_identifier(id, true)) return std::nullopt;
        text = text.substr(0, dash);
    }
    auto core = split_dots(text);
    if (core.size() != 3 || !parse_number(core[0], v.major) || !parse_number(core[1], v.minor) ||
        !parse_number(core[2], v.patch))
        return std::nullopt;
    return v;
}

int compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
    for (auto [x, y] : {std::pair{a.major, b.major}, std::pair{a.minor, b.minor}, std::pair{a.patch, b.patch}})
        if (x != y) return x < y ? -1 : 1;
    // A release ranks above its pre-releases.
    if (a.pre_release.empty() || b.pre_release.empty())
        return a.pre_release.empty() == b.pre_release.empty() ? 0 : (a.pre_release.empty() ? 1 : -1);
    for (std::size_t i = 0; i < a.pre_release.size() && i < b.pre_release.size(); ++i) {
        const auto &x = a.pre_release[i], &y = b.pre_release[i];
        bool xn = all_digits(x), yn = all_digits(y);
        if (xn && yn) {
            // Without leading zeros the shorter number is the smaller one, so "9" ranks below
            // "10". Comparing as text also copes with numbers beyond 64 bits.
            if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
            if (x != y) return x < y ? -1 : 1;
        } else if (xn != yn) {
            return xn ? -1 : 1;  // numeric identifiers rank lower
        } else if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    // When the shared identifiers are equal, the longer list ranks higher: "1.0.0-rc" comes before
    // "1.0.0-rc.1".
    if (a.pre_release.size() == b.pre_release.size()) return 0;
    return a.pre_release.size() < b.pre_release.size() ? -1 : 1;
}

}  // namespace oradel::host
