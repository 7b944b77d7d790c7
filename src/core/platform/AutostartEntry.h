#pragma once
// The per-user autostart entry that starts the program at login with "/Start", so that it
// waits in the tray. It exists only while the user has turned it on: the file is written
// to $XDG_CONFIG_HOME/autostart/ and removed again when turned off.

#include <string>

namespace tessera {

class AutostartEntry {
  public:
    // The desktop-file name, shared with the installed menu entry.
    static constexpr const char* kDesktopId = "org.tessera.Tessera";

    // The entry of the current user (configHome()/autostart/<id>.desktop).
    AutostartEntry();
    explicit AutostartEntry(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    bool enabled() const;
    // Writes the entry for `program` (an absolute path) atomically; false when it cannot be
    // written, with the old file, if any, left as it was.
    bool enable(const std::string& program) const;
    // Removes the entry; true when none is left afterwards.
    bool disable() const;

    // The entry's text. The program path is quoted for the Exec key when it needs it.
    static std::string text(const std::string& program);

  private:
    std::string path_;
};

}  // namespace tessera
