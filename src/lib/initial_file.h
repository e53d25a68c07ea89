#pragma once
// The markdown file named on the command line, handed to the page once.

#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace oradel {

struct InitialFile {
    std::mutex mutex;
    std::optional<std::string> path;
};

// The first argument that is an existing regular file (links followed) with the
// extension md or markdown in any case; arguments of two or more characters that
// begin with "--" are skipped. A relative path is resolved against base_dir and
// answered as an absolute path.
std::optional<std::string> pick_initial_file(std::span<const std::string> args, const std::filesystem::path& base_dir);

// args[0] is the program path and is never a candidate.
std::optional<std::string> initial_file_from_args(std::span<const std::string> args,
                                                  const std::filesystem::path& base_dir);

// Answers the held path once; every later call answers nullopt.
std::optional<std::string> take_initial_file(InitialFile& initial);

}  // namespace oradel
