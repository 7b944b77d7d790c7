#pragma once
// File helpers over the shared isolated environment: one temporary folder per test with
// the per-user folders (XDG_DATA_HOME = data, XDG_CONFIG_HOME = config, XDG_RUNTIME_DIR =
// run, XDG_STATE_HOME = state, HOME = home) pointed into it.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/IsolatedEnvironment.h"

namespace tessera::testing {

class ScratchFolder {
  public:
    // Ends with '/'.
    std::string root() const { return environment_.root() + "/"; }
    std::string path(const std::string& relative) const { return root() + relative; }

    // Changes a variable for this test only.
    void setEnv(const std::string& name, const std::optional<std::string>& value) {
        environment_.set(name, value);
    }

    std::string write(const std::string& relative, const std::string& bytes) const {
        const std::string full = path(relative);
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }

    static std::string read(const std::string& fullPath) {
        std::ifstream in(fullPath, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Names in a folder, for checking that no temporary file is left behind.
    static std::vector<std::string> entries(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    test::IsolatedEnvironment environment_;
};

}  // namespace tessera::testing
