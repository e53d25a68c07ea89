// The XDG folder rules and the wording of wrong argument types.

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/type_wording.h"
#include "os/user_folders.h"

namespace oradel::base {
namespace {

// Holds one environment variable at a given value for a scope, then puts the earlier state back.
// The name is kept as a bare pointer, so it must outlive the object, as a string literal does.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied before the change, because setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        // Null unsets the variable, while "" leaves it set but empty; the table below needs both
        // states.
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable did not exist, so that the destructor unsets it again.
    std::optional<std::string> old_;
};

TEST(XdgFolders, VariableThenHomeOnlyWhenAbsolute) {
    struct Case {
        const char* data;
        const char* home;
        std::optional<std::string> folder;
    };
    // An empty or relative XDG_DATA_HOME counts as unset and gives way to HOME; when HOME is not
    // absolute either, there is no folder.
    const Case cases[] = {
        {"/x/data", "/h", "/x/data"},
        {nullptr, "/h", "/h/.local/share"},
        {"", "/h", "/h/.local/share"},
        {"relative/data", "/h", "/h/.local/share"},
        {nullptr, "relative-home", std::nullopt},
        {nullptr, "", std::nullopt},
        {nullptr, nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        ScopedEnv data("XDG_DATA_HOME", c.data);
        ScopedEnv home("HOME", c.home);
        const auto folder = os::xdg_folder("XDG_DATA_HOME", ".local/share");
        EXPECT_EQ(folder ? std::optional(folder->string()) : std::nullopt, c.folder)
            << (c.data ? c.data : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
}

TEST(TypeWording, FloatsInTheirShortestForm) {
    // A whole number keeps ".0", negative zero keeps its sign, and one third stops at the fewest
    // digits that read back as the same double.
    const std::pair<double, const char*> table[] = {
        {0.1, "floating point `0.1`"},   {1.5, "floating point `1.5`"},
        {80.0, "floating point `80.0`"}, {1e20, "floating point `1e20`"},
        {-0.0, "floating point `-0.0`"}, {1.0 / 3, "floating point `0.3333333333333333`"},
    };
    for (const auto& [value, text] : table) EXPECT_EQ(float_wording(value), text);
    EXPECT_EQ(invalid_type_text(float_wording(0.1), "u16"), "invalid type: floating point `0.1`, expected u16");
    EXPECT_EQ(integer_wording(std::int64_t{-3}), "integer `-3`");
}

}  // namespace
}  // namespace oradel::base
