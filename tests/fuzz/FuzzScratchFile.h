#pragma once
// The one file a fuzz target rewrites for each input, in a private folder made once per run.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace tessera::fuzz {

// `<folder>/<fileName>` in a new folder named after `folderPrefix`; a memory-backed folder
// where there is one, since every write syncs to disk.
inline std::string makeScratchFile(const char* folderPrefix, const char* fileName) {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / (std::string(folderPrefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    return pattern + "/" + fileName;
}

// Replaces the file's contents with the input.
inline void writeInput(const std::string& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace tessera::fuzz
