#include "core/snapshot/SnapshotHistory.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/platform/FileIo.h"
#include "core/platform/UserFolders.h"

namespace tessera {

namespace {

constexpr std::size_t kNumberDigits = 8;

// The entry number of a file name "00000042.json"; nothing for any other file.
std::optional<unsigned long> numberOf(const std::string& name) {
    if (name.size() != kNumberDigits + 5 || name.substr(kNumberDigits) != ".json") {
        return std::nullopt;
    }
    const std::string digits = name.substr(0, kNumberDigits);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoul(digits);
}

}  // namespace

SnapshotHistory SnapshotHistory::forCurrentUser() {
    return SnapshotHistory(UserFolders::stateHome() + "tessera/history/");
}

std::vector<std::string> SnapshotHistory::entries() const {
    std::vector<std::pair<unsigned long, std::string>> found;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = item.path().filename().string();
        if (const auto number = numberOf(name)) found.emplace_back(*number, item.path().string());
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });
    std::vector<std::string> files;
    for (auto& [number, path] : found) files.push_back(std::move(path));
    return files;
}

std::optional<std::string> SnapshotHistory::entry(std::size_t n) const {
    const std::vector<std::string> files = entries();
    if (n == 0 || n > files.size()) return std::nullopt;
    return files[n - 1];
}

bool SnapshotHistory::add(const std::string& document) {
    std::vector<std::string> files = entries();
    unsigned long next = 1;
    if (!files.empty()) {
        next = *numberOf(std::filesystem::path(files.front()).filename().string()) + 1;
    }
    std::string name = std::to_string(next);
    name.insert(0, kNumberDigits - std::min(kNumberDigits, name.size()), '0');
    if (!makeFolders(folder_) || !writeFileAtomically(folder_ + name + ".json", document)) {
        return false;
    }
    // The new entry is not in `files`: keep kHistoryEntries - 1 of the older ones.
    std::error_code error;
    for (std::size_t i = kHistoryEntries - 1; i < files.size(); ++i) {
        std::filesystem::remove(files[i], error);
    }
    return true;
}

}  // namespace tessera
