#pragma once
// A temporary folder for one test, removed afterwards, with the per-user folders
// (XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR, XDG_STATE_HOME, HOME) pointed into it
// so that no test touches the real user's files. The previous values come back at the end.

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessera::testing {

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessera-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern + "/";
        for (const char* name : {"data", "config", "runtime", "state", "home"}) {
            std::filesystem::create_directories(root_ + name);
        }
        ::chmod((root_ + "runtime").c_str(), 0700);
        setEnv("XDG_DATA_HOME", root_ + "data");
        setEnv("XDG_CONFIG_HOME", root_ + "config");
        setEnv("XDG_RUNTIME_DIR", root_ + "runtime");
        setEnv("XDG_STATE_HOME", root_ + "state");
        setEnv("HOME", root_ + "home");
    }
    ~ScratchFolder() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Ends with '/'.
    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + relative; }

    // Changes a variable for this test only.
    void setEnv(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* old = ::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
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
    std::string root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace tessera::testing
