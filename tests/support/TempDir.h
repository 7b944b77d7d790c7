#pragma once
// A unique temporary folder for one test, removed with everything in it at the end.
//
//   tessera::test::TempDir dir;                  // /tmp/tessera-test-XXXXXX
//   std::string profile = dir.file("a.tpf");     // dir.path() + "/a.tpf"
//   std::string sub = dir.folder("cache");       // created, mode 0700

#include <string>

namespace tessera::test {

class TempDir {
  public:
    TempDir();  // fails the current test (ADD_FAILURE) when the folder cannot be made
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of a file in the folder (not created).
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // A sub-folder (and its parents), created with mode 0700.
    std::string folder(const std::string& name) const;

  private:
    std::string path_;
};

// The folder of the running test binary (from /proc/self/exe): the program folder where
// vkbd, libnexlink.so and the data files land.
std::string programFolder();

}  // namespace tessera::test
