#pragma once
// Whole-file reads and atomic writes (a temporary file in the same folder, then rename):
// a failed write never leaves a truncated file behind. A save also removes the temporary
// files that earlier saves of the same file left when their process was killed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessera {

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path);
bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);
bool writeFileAtomically(const std::string& path, const std::string& text);
// True for a regular file (or a link to one).
bool fileExists(const std::string& path);
// Creates the folder and its parents; true when it exists afterwards.
bool makeFolders(const std::string& path);
// Creates the folder that holds `filePath`, and its parents; true when it exists afterwards.
bool makeParentFolders(const std::string& filePath);

}  // namespace tessera
