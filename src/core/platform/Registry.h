#pragma once
// The per-user registry file ($XDG_CONFIG_HOME/TZ740LUX-MK/registry.ini, default ~/.config):
// one section per key path, typed values ("dword:00000409" for REG_DWORD, anything else a
// REG_SZ string) so that "missing or not a REG_DWORD" keeps its meaning. Read on every call,
// written atomically. Key paths and value names are matched without regard to case. A
// malformed typed value ("dword:zz") is a string; a string that starts like a typed value
// is stored with the prefix "sz:" so that it reads back as the same string.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessera {

class Registry {
  public:
    explicit Registry(std::string filePath);
    static Registry forCurrentUser();

    const std::string& filePath() const { return filePath_; }
    // Empty when missing or not a REG_DWORD.
    std::optional<std::uint32_t> readDword(std::string_view keyPath, std::string_view name) const;
    // Empty when missing or not a REG_SZ.
    std::optional<std::string> readString(std::string_view keyPath, std::string_view name) const;
    bool writeDword(std::string_view keyPath, std::string_view name, std::uint32_t value);
    bool writeString(std::string_view keyPath, std::string_view name, std::string_view value);

  private:
    std::string filePath_;
};

// "Software\TZ740LUX-MK": holds "dwLanguageId".
inline constexpr std::string_view kAppKeyPath = "Software\\TZ740LUX-MK";
inline constexpr std::string_view kAppTitle = "Vantor TZ740LUX-MK Mechanical Keyboard";

// The application's settings store: "Software\Tessera_Corvane\<title>\<section>", REG_SZ
// values; a missing value reads as the caller's default, writing creates what is missing.
class AppSettings {
  public:
    explicit AppSettings(Registry& registry) : registry_(registry) {}
    std::string getString(std::string_view section, std::string_view entry,
                          std::string_view defaultValue) const;
    bool setString(std::string_view section, std::string_view entry, std::string_view value);

  private:
    Registry& registry_;
};

}  // namespace tessera
