/*
 * Carries a JSON value together with its slash-separated path, so that each check can refuse with
 * "<path>: <message>". Indexing builds a child place by appending "/field" or "/index" to the
 * parent's path. The checks test type, fields, sizes and ranges, and report only the first problem
 * they meet, through fail. readJsonText parses once and turns the library's exceptions into an
 * error text, including exceptions thrown from inside the reader.
 */
#include "core/snapshot/JsonPlace.h"

#include <algorithm>
#include <climits>
#include <new>

namespace tessera {

JsonPlace JsonPlace::operator[](std::string_view field) const {
    // at() throws when the field is absent, so callers check with has() or object() first;
    // readJsonText or profileFromJson catch what still escapes. The child holds a reference into
    // the parent's value.
    return {value_.at(std::string(field)), path_ + "/" + std::string(field)};
}

JsonPlace JsonPlace::operator[](std::size_t item) const {
    return {value_.at(item), path_ + "/" + std::to_string(item)};
}

bool JsonPlace::fail(const std::string& message, std::string& error) const {
    // The top place has an empty path and shows as "/", giving for example "/: must be an object";
    // deeper places read like "/macros/3: ...".
    error = (path_.empty() ? std::string("/") : path_) + ": " + message;
    return false;
}

bool JsonPlace::object(std::initializer_list<std::string_view> known,
                       std::initializer_list<std::string_view> required, std::string& error) const {
    // The type is checked first, then the first unknown field in document order, then the first
    // missing required field in list order, so only one problem is ever reported.
    if (!value_.is_object()) return fail("must be an object", error);
    for (const auto& item : value_.items()) {
        if (std::find(known.begin(), known.end(), item.key()) == known.end()) {
            return fail("unknown field \"" + item.key() + "\"", error);
        }
    }
    for (std::string_view field : required) {
        if (!has(field)) return fail("the field \"" + std::string(field) + "\" is missing", error);
    }
    return true;
}

bool JsonPlace::arrayOfAtMost(std::size_t maxItems, std::string& error) const {
    if (!value_.is_array()) return fail("must be an array", error);
    if (value_.size() > maxItems) {
        return fail("holds " + std::to_string(value_.size()) + " items; at most " +
                        std::to_string(maxItems) + " are allowed",
                    error);
    }
    return true;
}

bool JsonPlace::arrayOfExactly(std::size_t items, std::string& error) const {
    if (!value_.is_array()) return fail("must be an array", error);
    if (value_.size() != items) {
        return fail(
            "must hold " + std::to_string(items) + " items, not " + std::to_string(value_.size()),
            error);
    }
    return true;
}

std::optional<std::int64_t> JsonPlace::number(std::int64_t low, std::int64_t high,
                                              std::string& error) const {
    if (!value_.is_number_integer()) {
        fail("must be a whole number", error);
        return std::nullopt;
    }
    // An unsigned value above INT64_MAX cannot be read as int64_t, so it is clamped to INT64_MAX.
    // It then fails any range whose high is lower, and the message still shows the original digits
    // from dump().
    const bool tooLarge = value_.is_number_unsigned() &&
                          value_.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX);
    const std::int64_t number = tooLarge ? INT64_MAX : value_.get<std::int64_t>();
    if (number < low || number > high) {
        fail("is " + value_.dump() + "; it must be " + std::to_string(low) + ".." +
                 std::to_string(high),
             error);
        return std::nullopt;
    }
    return number;
}

const std::string* JsonPlace::text(std::string& error) const {
    if (!value_.is_string()) {
        fail("must be a text", error);
        return nullptr;
    }
    return value_.get_ptr<const std::string*>();
}

bool readJsonText(std::string_view text,
                  const std::function<bool(const nlohmann::ordered_json&, std::string&)>& read,
                  std::string& error) {
    try {
        // The reader runs inside the try, so an at() on a missing field during reading is caught
        // and reported here as well.
        return read(nlohmann::ordered_json::parse(text), error);
    } catch (const nlohmann::ordered_json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 7: ..." without the
        // library's tag.
        const std::string what = e.what();
        const std::size_t tagEnd = what.find("] ");
        // When no "] " is found, the whole message is kept.
        error = tagEnd == std::string::npos ? what : what.substr(tagEnd + 2);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    return false;
}

}  // namespace tessera
