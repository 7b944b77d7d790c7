#pragma once
// A value of a JSON document with its place in it, so that every refusal names the place
// ("/macros/3/actions/12/delayMs: must be a whole number"). The readers of profiles and
// snapshots take every value through one.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessera {

class JsonPlace {
  public:
    using Json = nlohmann::ordered_json;

    JsonPlace(const Json& value, std::string path) : value_(value), path_(std::move(path)) {}

    const Json& value() const { return value_; }
    const std::string& path() const { return path_; }
    JsonPlace operator[](std::string_view field) const;
    JsonPlace operator[](std::size_t item) const;
    bool has(std::string_view field) const { return value_.contains(std::string(field)); }

    // Sets `error` to "<place>: <message>" and returns false.
    bool fail(const std::string& message, std::string& error) const;
    // An object whose fields are all among `known`, with every field of `required`.
    bool object(std::initializer_list<std::string_view> known,
                std::initializer_list<std::string_view> required, std::string& error) const;
    // An object with exactly these fields.
    bool object(std::initializer_list<std::string_view> fields, std::string& error) const {
        return object(fields, fields, error);
    }
    bool arrayOfAtMost(std::size_t maxItems, std::string& error) const;
    bool arrayOfExactly(std::size_t items, std::string& error) const;
    // A whole number within [low, high].
    std::optional<std::int64_t> number(std::int64_t low, std::int64_t high,
                                       std::string& error) const;
    const std::string* text(std::string& error) const;

  private:
    const Json& value_;
    std::string path_;
};

// Parses a whole document and hands it to `read`. A syntax error is refused saying where
// ("parse error at line 3, column 7: ..."); no exception leaves.
bool readJsonText(std::string_view text,
                  const std::function<bool(const nlohmann::ordered_json&, std::string&)>& read,
                  std::string& error);

}  // namespace tessera
