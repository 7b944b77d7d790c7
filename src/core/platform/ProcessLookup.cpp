#include "core/platform/ProcessLookup.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <vector>

#include "core/platform/UserFolders.h"

namespace tessera {

namespace {

constexpr std::string_view kDeletedSuffix = " (deleted)";

std::vector<int> processIds() {
    std::vector<int> ids;
    DIR* folder = ::opendir("/proc");
    if (folder == nullptr) return ids;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name(entry->d_name);
        int id = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
        if (error == std::errc{} && end == name.data() + name.size() && id > 0) ids.push_back(id);
    }
    ::closedir(folder);
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string executableFileName(int id) {
    const std::string link = "/proc/" + std::to_string(id) + "/exe";
    char buffer[4096];
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
    std::string_view path(buffer, static_cast<std::size_t>(length));
    if (path.ends_with(kDeletedSuffix)) path.remove_suffix(kDeletedSuffix.size());
    const auto slash = path.rfind('/');
    return std::string(slash == path.npos ? path : path.substr(slash + 1));
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto fold = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return fold(x) == fold(y);
    });
}

}  // namespace

int findProcessByExeName(std::string_view exeName) {
    if (exeName.empty()) return 0;
    const std::vector<int> ids = processIds();
    for (std::size_t i = 1; i < ids.size(); ++i) {
        if (sameIgnoringCase(executableFileName(ids[i]), exeName)) return ids[i];
    }
    return 0;
}

std::string instanceSocketPath(int pid) {
    std::string folder = UserFolders::runtimeDir();
    if (folder.empty()) folder = UserFolders::programData();
    return folder + "tessera-" + std::to_string(pid) + ".sock";
}

}  // namespace tessera
