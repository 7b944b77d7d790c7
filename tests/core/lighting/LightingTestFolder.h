/*
 * Gives each test its own directory under the system temp path, made by mkdtemp from a six-X
 * pattern, and deletes the whole tree in the destructor while ignoring errors. The write and read
 * methods take names relative to that directory. If mkdtemp fails, the path stays empty, so
 * nothing is removed and names resolve against the working directory.
 */
#pragma once
// A fresh temporary folder for one test, removed with everything in it afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tessera {

class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tessera-lighting-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern + "/";
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }  // ends with '/'

    void write(const std::string& name, const std::string& text) const {
        // Creating the parent directories first lets a name carry subfolders, such as
        // program/Skins/.
        std::filesystem::create_directories(std::filesystem::path(path_ + name).parent_path());
        std::ofstream(path_ + name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path_ + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::string path_;
};

}  // namespace tessera
