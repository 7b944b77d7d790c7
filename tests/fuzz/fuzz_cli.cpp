// tessera-cli's command line: any words, in any order, reach runCli() and end in one of its
// three exit statuses, a failure with its reason on stderr, never in a crash or an uncaught
// exception.
//
// Input: the words after the program's name, separated by NUL bytes.
//
// The run is confined to a private temporary folder: the per-user folders (HOME, XDG_*)
// point into it and the tool runs in a folder of it (the fuzzer itself stays where it was
// started, for its corpus and findings), where two profile files lie ready for the file
// commands (keys.tpf, keys.json). Inputs with an absolute path or ".." are skipped,
// so a file a command writes lands there too; the folder is emptied but for those two after
// every input. No keyboard can be reached: the device library (when built next to this
// target) is told to use the virtual keyboard at a socket that does not exist, so every
// keyboard command fails at once.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliCommand.h"
#include "cli/CliMain.h"
#include "core/platform/FileIo.h"

namespace {

namespace fs = std::filesystem;

// The tool's working folder, and the folder the fuzzer was started in.
std::string workingFolder;
int startFolder = -1;

// The files that lie ready in the working folder, by name, with their contents.
std::map<std::string, std::string> fixtures;

// Runs the tool in its working folder.
int run(const std::vector<std::string>& words, std::string* outText, std::string* errText) {
    std::vector<const char*> argv{"tessera-cli"};
    for (const std::string& word : words) argv.push_back(word.c_str());
    argv.push_back(nullptr);
    std::ostringstream out, err;
    if (chdir(workingFolder.c_str()) != 0) abort();
    const int status =
        tessera::cli::runCli(static_cast<int>(argv.size() - 1), argv.data(), out, err);
    if (fchdir(startFolder) != 0) abort();
    if (outText) *outText = out.str();
    if (errText) *errText = err.str();
    return status;
}

// Everything in the working folder goes but the fixtures, which get their contents back.
void resetWorkingFolder() {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(workingFolder, ignored)) {
        if (!fixtures.count(entry.path().filename().string()))
            fs::remove_all(entry.path(), ignored);
    }
    for (const auto& [name, bytes] : fixtures) {
        const std::string path = workingFolder + "/" + name;
        const auto now = tessera::readWholeFile(path);
        if (!now || std::string(now->begin(), now->end()) != bytes)
            tessera::writeFileAtomically(path, bytes);
    }
}

bool confined(std::string_view word) {
    return !(word.starts_with('/') || word.find("..") != std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string root = (fs::temp_directory_path() / "fuzz-cli-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr) abort();
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                                 "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const std::string folder = root + "/" + variable;
        fs::create_directories(folder);
        setenv(variable, folder.c_str(), 1);
    }
    setenv("NEXLINK_BACKEND", "sim", 1);
    setenv("NEXLINK_SIM_SOCKET", (root + "/no-keyboard/vkbd.sock").c_str(), 1);
    workingFolder = root + "/work";
    fs::create_directories(workingFolder);
    startFolder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (startFolder < 0) abort();

    // The fixtures, made by the tool itself: an empty profile file and its JSON form.
    std::string json;
    if (run({"new", "keys.tpf"}, nullptr, nullptr) != tessera::cli::kExitOk ||
        run({"show", "--json", "keys.tpf"}, &json, nullptr) != tessera::cli::kExitOk)
        abort();
    const auto profile = tessera::readWholeFile(workingFolder + "/keys.tpf");
    if (!profile) abort();
    fixtures["keys.tpf"] = std::string(profile->begin(), profile->end());
    fixtures["keys.json"] = json;
    resetWorkingFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start <= input.size();) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        words.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    if (words.size() > 64) return -1;
    for (const std::string& word : words)
        if (!confined(word)) return -1;

    std::string err;
    const int status = run(words, nullptr, &err);
    resetWorkingFolder();

    switch (status) {
        case tessera::cli::kExitOk:
            break;
        case tessera::cli::kExitFailed:
        case tessera::cli::kExitUsage:
            // Every failure says why.
            if (err.empty()) abort();
            break;
        default:
            abort();
    }
    return 0;
}
