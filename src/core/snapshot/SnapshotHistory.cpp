/*
 * Keeps a numbered history of snapshot documents in one folder, the highest number being the
 * newest, pruned to kHistoryEntries files. entries lists numbered files newest first, and entry
 * and read count into that list from 1. add writes the text through a PendingEntry, links it under
 * the next free number, syncs the folder and removes entries past the limit. keep calls add only
 * when the snapshot differs from the newest entry, caching that entry's parsed content in a
 * NewestHistoryEntry keyed by a file stamp so an unchanged file is not parsed again. Several
 * processes may add at once: a name is claimed by a link, which fails on a name already taken.
 */
#include "core/snapshot/SnapshotHistory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "core/platform/FileIo.h"
#include "core/platform/UserFolders.h"
#include "core/profiles/WorkingProfile.h"
#include "core/snapshot/KeyboardSnapshot.h"
#include "core/snapshot/SnapshotCapture.h"

namespace tessera {

namespace {

// Entry names are this many digits plus ".json", e.g. "00000042.json".
constexpr std::size_t kNumberDigits = 8;
// Numbers tried past the newest listed one when other processes take them meanwhile.
constexpr int kClaimAttempts = 64;

// The entry number of a file name "00000042.json"; nothing for any other file.
std::optional<unsigned long> numberOf(const std::string& name) {
    // 8 digits plus ".json" gives 13 characters; "42.json" or "00000042.txt" are not entries.
    if (name.size() != kNumberDigits + 5 || name.substr(kNumberDigits) != ".json") {
        return std::nullopt;
    }
    const std::string digits = name.substr(0, kNumberDigits);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // Leading zeros are dropped: "00000042" gives 42. Eight digits always fit, so stoul cannot
    // throw here.
    return std::stoul(digits);
}

std::string nowText() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    // localtime_r fills the caller's struct instead of a shared one.
    localtime_r(&now, &local);
    char text[32];
    // The 19-character "YYYY-MM-DD HH:MM:SS" text fits the buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::optional<std::string> textOfFile(const std::string& path) {
    const auto bytes = readWholeFile(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::string entryFile(const std::string& folder, unsigned long number) {
    std::string name = std::to_string(number);
    // Pads to eight digits: 42 gives "00000042"; a longer number is written unpadded.
    name.insert(0, kNumberDigits - std::min(kNumberDigits, name.size()), '0');
    return folder + name + ".json";
}

// A new entry's whole text, written and flushed to disk but not yet under an entry's name, so
// that no reader ever sees it half-written. Unnamed where the file system allows it, so that a
// killed process leaves nothing behind; otherwise a hidden temporary name.
class PendingEntry {
  public:
    PendingEntry(const std::string& folder, const std::string& text) {
        // The unnamed file can be named later only through its /proc/self/fd path, so O_TMPFILE is
        // tried only when that folder is usable.
        if (::access("/proc/self/fd", X_OK) == 0) {
            fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        }
        // Reached when O_TMPFILE was not tried or the file system refused it.
        if (fd_ < 0) {
            temporary_ = folder + ".entry-" + std::to_string(::getpid()) + "-" +
                         std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".tmp";
            fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            // Cleared so the destructor never unlinks a file this object did not create.
            if (fd_ < 0) temporary_.clear();
        }
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        std::size_t done = 0;
        // Repeats partial writes until all text is out; EINTR retries, and a write of zero bytes
        // counts as EIO.
        while (done < text.size()) {
            const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error_ = n < 0 ? errno : EIO;
                return;
            }
            done += static_cast<std::size_t>(n);
        }
        // Flushed before any name is given, so an entry's name never points at unflushed text.
        if (::fsync(fd_) != 0) {
            error_ = errno;
            return;
        }
        written_ = true;
    }
    ~PendingEntry() {
        if (fd_ >= 0) ::close(fd_);
        // The temporary name always goes; a claimed entry lives on under its linked name, and an
        // unnamed file that was never linked disappears on close.
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
    }
    PendingEntry(const PendingEntry&) = delete;
    PendingEntry& operator=(const PendingEntry&) = delete;

    bool written() const { return written_; }
    // Why it was not written (an errno value: a full disk is ENOSPC).
    int error() const { return error_; }
    // Gives the text the name `file` unless a file of that name exists: a link, never a
    // rename, which would silently replace an entry another process just saved there. False
    // with errno EEXIST when the name is taken.
    bool claim(const std::string& file) const {
        if (temporary_.empty()) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd_);
            // AT_SYMLINK_FOLLOW makes the link point at the open file itself, not at the /proc
            // symbolic link.
            return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file.c_str(), AT_SYMLINK_FOLLOW) == 0;
        }
        return ::link(temporary_.c_str(), file.c_str()) == 0;
    }

  private:
    int fd_ = -1;
    std::string temporary_;
    bool written_ = false;
    int error_ = 0;
};

std::string reasonOf(int error) {
    return std::generic_category().message(error);
}

std::optional<NewestHistoryEntry::Stamp> stampOf(const std::string& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    // Path, inode, size and modification time: a file replaced or rewritten under the same name
    // differs in at least one of them.
    return NewestHistoryEntry::Stamp{file, info.st_ino, info.st_size, info.st_mtim};
}

}  // namespace

bool NewestHistoryEntry::Stamp::operator==(const Stamp& other) const {
    return file == other.file && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

SnapshotHistory SnapshotHistory::forCurrentUser() {
    return SnapshotHistory(UserFolders::stateHome() + "tessera/history/");
}

std::vector<std::string> SnapshotHistory::entries() const {
    std::vector<std::pair<unsigned long, std::string>> found;
    std::error_code error;
    // The error_code form yields an empty list for a missing folder instead of throwing.
    for (const auto& item : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = item.path().filename().string();
        if (const auto number = numberOf(name)) found.emplace_back(*number, item.path().string());
    }
    // Pairs compare by number first, so descending order puts the newest entry at the front.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });
    std::vector<std::string> files;
    for (auto& [number, path] : found) files.push_back(std::move(path));
    return files;
}

std::optional<std::string> SnapshotHistory::entry(std::size_t n) const {
    const std::vector<std::string> files = entries();
    // Counted from 1: entry(1) is the newest, and 0 or past the end gives nothing.
    if (n == 0 || n > files.size()) return std::nullopt;
    return files[n - 1];
}

std::string SnapshotHistory::noteOf(const std::string& file) {
    const auto bytes = readWholeFile(file);
    if (!bytes) return "(cannot be read)";
    // Parsed without exceptions; malformed text gives a discarded value, which is not an object.
    const auto document = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!document.is_object() || !document.contains("note") || !document["note"].is_string()) {
        return "(not a snapshot)";
    }
    return document["note"].get<std::string>();
}

bool SnapshotHistory::add(const std::string& document) {
    std::string ignored;
    return add(document, entries(), ignored).has_value();
}

std::optional<std::string> SnapshotHistory::add(const std::string& document,
                                                const std::vector<std::string>& files,
                                                std::string& problem) {
    // One past the newest listed number: front "00000042.json" gives 43, an empty list 1. `files`
    // must come from entries(), whose names numberOf always accepts.
    unsigned long next = 1;
    if (!files.empty()) {
        next = *numberOf(std::filesystem::path(files.front()).filename().string()) + 1;
    }
    if (!makeFolders(folder_)) {
        problem = "the folder cannot be created";
        return std::nullopt;
    }
    std::optional<std::string> saved;
    {
        // In its own block so the descriptor is closed and any temporary name removed before the
        // folder is synced and pruned.
        const PendingEntry pending(folder_, document);
        if (!pending.written()) {
            problem = reasonOf(pending.error());
            return std::nullopt;
        }
        // Another process may have saved entries since `files` was listed: their numbers
        // are taken, the next free one is ours.
        for (int attempt = 0; attempt < kClaimAttempts && !saved; ++attempt, ++next) {
            const std::string file = entryFile(folder_, next);
            // A taken number (EEXIST) moves on to the next one; any other error ends the save.
            // After kClaimAttempts taken numbers the loop gives up.
            if (pending.claim(file)) {
                saved = file;
            } else if (errno != EEXIST) {
                problem = reasonOf(errno);
                return std::nullopt;
            }
        }
    }
    if (!saved) {
        problem = "every entry number tried was taken by other processes";
        return std::nullopt;
    }
    // Make the new name durable; a failure here no longer loses anything.
    const int folderFd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is skipped: the entry is already saved.
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    // Listed again: entries other processes saved meanwhile count among the newest.
    const std::vector<std::string> now = entries();
    std::error_code error;
    // Everything past the newest kHistoryEntries goes, entries other processes saved included;
    // removal errors are ignored.
    for (std::size_t i = kHistoryEntries; i < now.size(); ++i) {
        std::filesystem::remove(now[i], error);
    }
    return saved;
}

bool SnapshotHistory::keep(const LanguageTables& lang, const KeyboardSnapshot& snapshot,
                           const std::string& what, std::string& problem) {
    // A fresh cache, so this form parses the newest entry on every call.
    NewestHistoryEntry newest;
    return keep(lang, snapshot, what, newest, problem);
}

bool SnapshotHistory::keep(const LanguageTables& lang, const KeyboardSnapshot& snapshot,
                           const std::string& what, NewestHistoryEntry& newest,
                           std::string& problem) {
    const std::vector<std::string> files = entries();
    // Stamped before it is read: a file replaced meanwhile differs from the stamp next time.
    const auto stamp = files.empty() ? std::nullopt : stampOf(files.front());
    // The cache is reread when there is no entry or the stamp changed; it is reset first so a
    // failed read leaves no stale stamp behind.
    if (!stamp || stamp != newest.stamp) {
        newest.stamp.reset();
        WorkingProfile keys;
        std::string ignored;
        // An unreadable newest entry leaves the stamp empty, so the snapshot is then always added.
        if (stamp && readFile(stamp->file, lang, newest.snapshot, keys, ignored)) {
            newest.stamp = stamp;
        }
    }
    // Equal to the newest entry: nothing is written and the call succeeds.
    if (newest.stamp && sameState(newest.snapshot, snapshot, snapshotSlotNames(lang))) {
        return true;
    }
    // The note is "before: ", then `what`, then the local time.
    const auto file =
        add(snapshotDocument(lang, snapshot, "before: " + what + ", " + nowText()), files, problem);
    if (!file) return false;
    // The cache now describes the new file, so a following keep with the same snapshot writes
    // nothing unless another process has saved a newer entry.
    newest.stamp = stampOf(*file);
    newest.snapshot = snapshot;
    return true;
}

bool SnapshotHistory::read(std::size_t n, const LanguageTables& lang, KeyboardSnapshot& snapshot,
                           WorkingProfile& keys, std::string& error) const {
    const auto file = entry(n);
    if (!file) {
        error = "the history has no entry " + std::to_string(n);
        return false;
    }
    return readFile(*file, lang, snapshot, keys, error);
}

bool SnapshotHistory::readFile(const std::string& file, const LanguageTables& lang,
                               KeyboardSnapshot& snapshot, WorkingProfile& keys,
                               std::string& error) {
    const auto text = textOfFile(file);
    if (!text) {
        error = "cannot read " + file;
        return false;
    }
    if (!snapshotFromText(*text, snapshotSlotNames(lang), snapshot, keys, error)) {
        // The file path goes before the parser's message so the caller knows which entry failed.
        error = file + ": " + error;
        return false;
    }
    return true;
}

}  // namespace tessera
