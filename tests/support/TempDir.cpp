/*
 * Creates a unique folder under TMPDIR, or /tmp when TMPDIR is unset or empty, with mkdtemp. It
 * hands out paths and private sub-folders inside it and removes the whole tree on destruction.
 */
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>
#include <unistd.h>

namespace tessera::test {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessera-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in place; on failure path_ stays empty and the destructor
    // removes nothing.
    if (!mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot create a temporary folder from " << pattern;
        return;
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    std::error_code error;
    // The error code form keeps a failing removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, error);
}

std::string TempDir::folder(const std::string& name) const {
    const std::string full = file(name);
    std::error_code error;
    std::filesystem::create_directories(full, error);
    // Only the last folder gets mode 0700; parents created on the way keep the default mode, and
    // errors from either step are ignored.
    std::filesystem::permissions(full, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    return full;
}

std::string programFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Falls back to the current folder when the link cannot be read.
    return error ? std::string(".") : exe.parent_path().string();
}

}  // namespace tessera::test
