/*
 * Scans a proc-style folder and, for each numeric entry, collects the names a process rule can
 * match. Those are the comm file's text, the file name of the first cmdline argument, and the file
 * name of any later argument ending in ".exe" in any letter case. Names are deduplicated per
 * process, and processes left with no name are dropped. Files that cannot be read count as empty.
 * A root that cannot be opened gives an empty list, because the error_code overload of
 * directory_iterator is used.
 */
#include "core/apprules/RunningProcesses.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tessera {

namespace {

std::string fileName(const std::string& path) {
    // Both separators count, so "C:\Games\game.exe" and "/opt/game.exe" both give "game.exe".
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool endsWithExe(const std::string& name) {
    // A bare ".exe" has nothing before the suffix and is not taken.
    if (name.size() <= 4) return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".exe";
}

std::string readSmallFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void addName(std::vector<std::string>& names, std::string name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(std::move(name));
    }
}

}  // namespace

std::vector<RunningProcess> readRunningProcesses(const std::string& procRoot) {
    std::vector<RunningProcess> processes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(procRoot, error)) {
        const std::string pid = entry.path().filename().string();
        // Skips entries that are not process ids, such as "self" or "sys".
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit)) continue;
        RunningProcess process;
        std::string comm = readSmallFile(entry.path() / "comm");
        // The comm file ends in a newline, which would otherwise stop exact glob matches.
        if (!comm.empty() && comm.back() == '\n') comm.pop_back();
        addName(process.names, comm);
        const std::string cmdline = readSmallFile(entry.path() / "cmdline");
        std::size_t start = 0;
        // cmdline separates arguments with NUL. For "wine\0C:\G\game.exe\0", the loop adds "wine"
        // as the first argument and "game.exe" for its suffix, then stops past the last NUL.
        for (bool first = true; start < cmdline.size(); first = false) {
            std::size_t end = cmdline.find('\0', start);
            if (end == std::string::npos) end = cmdline.size();
            const std::string argument = cmdline.substr(start, end - start);
            if (first || endsWithExe(argument)) addName(process.names, fileName(argument));
            start = end + 1;
        }
        if (!process.names.empty()) processes.push_back(std::move(process));
    }
    return processes;
}

}  // namespace tessera
