/*
 * Reads and writes the application rules file with nlohmann::json. load checks the size with stat
 * before reading, then hands the text to fromJson. fromJson validates every field and refuses the
 * whole file at the first problem, naming the rule by its 1-based position; load then puts the
 * file's path in front of that reason. toJson writes the same shape back with ordered_json, so the
 * keys keep the order rules, fallback, paused. save writes that text with writeFileAtomically
 * after creating the folders, and setAside moves a refused file out of the way first.
 */
#include "core/apprules/AppRulesFile.h"

#include <cstdio>

#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include "core/platform/FileIo.h"
#include "core/platform/UserFolders.h"

namespace tessera {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The reason a rule is refused, empty when it is good.
std::string readRule(const json& item, AppRule& rule) {
    if (!item.is_object()) return "is not an object";
    const bool application = item.contains("application");
    const bool process = item.contains("process");
    // Exactly one of the two keys is required; having both and having neither give the same
    // reason.
    if (application == process) return "needs either \"application\" or \"process\"";
    const json& pattern = item[application ? "application" : "process"];
    if (!pattern.is_string() || pattern.get<std::string>().empty()) {
        return "has an empty or non-text pattern";
    }
    rule.kind = application ? AppRuleKind::Application : AppRuleKind::Process;
    rule.pattern = pattern.get<std::string>();
    if (item.contains("title")) {
        // The title's type is checked before the rule's kind, so a process rule with a numeric
        // title reports the type problem.
        if (!item["title"].is_string()) return "has a title that is not text";
        if (process) return "is a process rule and cannot match a title";
        rule.title = item["title"].get<std::string>();
    }
    // A missing profile defaults to null and so fails the integer check below, which makes the
    // profile required. The range is checked as long long before narrowing to int, so a huge value
    // cannot wrap into 0..2.
    const json& profile = item.value("profile", json());
    if (!profile.is_number_integer() || profile.get<long long>() < 0 ||
        profile.get<long long>() >= kAppRuleProfiles) {
        return "needs a profile 0, 1 or 2";
    }
    rule.target.profile = profile.get<int>();
    // A null mode counts as absent and leaves userMode empty.
    if (item.contains("mode") && !item["mode"].is_null()) {
        const json& mode = item["mode"];
        if (!mode.is_number_integer() || mode.get<long long>() < 0 ||
            mode.get<long long>() >= kAppRuleUserModes) {
            return "has a user mode outside 0..9";
        }
        rule.target.userMode = mode.get<int>();
    }
    return {};
}

// A refusal carries no rule set, only the reason.
AppRulesLoad refused(std::string reason) {
    return {std::nullopt, std::move(reason)};
}

AppRulesLoad tooLarge() {
    // With kMaxBytes at 1 MiB, this reads "is larger than 1024 KiB".
    return refused("is larger than " + std::to_string(AppRulesFile::kMaxBytes / 1024) + " KiB");
}

}  // namespace

std::string AppRulesFile::defaultPath() {
    return UserFolders::configHome() + "tessera/app-rules.json";
}

AppRulesLoad AppRulesFile::fromJson(const std::string& text) {
    // Parsing with exceptions off returns a discarded value on malformed text instead of throwing.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) return refused("is not valid JSON");
    if (!document.is_object()) return refused("is not a JSON object");
    AppRuleSet rules;
    // A missing "rules" key reads as an empty list. So {} is a valid file: no rules, no fallback,
    // not paused.
    const json& list = document.value("rules", json::array());
    if (!list.is_array()) return refused("has \"rules\" that is not a list");
    for (std::size_t i = 0; i < list.size(); ++i) {
        AppRule rule;
        if (std::string problem = readRule(list[i], rule); !problem.empty()) {
            // For example, a third rule without a profile gives "has rule 3, which needs a profile
            // 0, 1 or 2".
            return refused("has rule " + std::to_string(i + 1) + ", which " + problem);
        }
        rules.rules.push_back(std::move(rule));
    }
    const json& fallback = document.value("fallback", json());
    if (!fallback.is_null()) {
        if (!fallback.is_number_integer() || fallback.get<long long>() < 0 ||
            fallback.get<long long>() >= kAppRuleProfiles) {
            return refused("has a fallback that is not a profile 0, 1 or 2 (or null)");
        }
        rules.fallback = fallback.get<int>();
    }
    // An absent "paused" reads as false, but a present non-boolean is refused.
    const json& paused = document.value("paused", json(false));
    if (!paused.is_boolean()) return refused("has \"paused\" that is not true or false");
    rules.paused = paused.get<bool>();
    return {std::move(rules), {}};
}

std::string AppRulesFile::toJson(const AppRuleSet& rules) {
    ordered_json list = ordered_json::array();
    for (const AppRule& rule : rules.rules) {
        ordered_json item;
        // An empty title and an absent mode are left out, which fromJson reads back as the same
        // values, so the text round-trips.
        item[rule.kind == AppRuleKind::Application ? "application" : "process"] = rule.pattern;
        if (!rule.title.empty()) item["title"] = rule.title;
        item["profile"] = rule.target.profile;
        if (rule.target.userMode) item["mode"] = *rule.target.userMode;
        list.push_back(std::move(item));
    }
    ordered_json document;
    document["rules"] = std::move(list);
    // An absent fallback is written as an explicit null, which fromJson reads back as absent.
    document["fallback"] = rules.fallback ? ordered_json(*rules.fallback) : ordered_json();
    document["paused"] = rules.paused;
    // The JSON is indented by two spaces and the file ends with a newline.
    return document.dump(2) + '\n';
}

AppRulesLoad AppRulesFile::load(const std::string& path) {
    struct stat info {};
    // Any stat failure, a missing file included, loads as an empty rule set with no error.
    if (::stat(path.c_str(), &info) != 0) return {AppRuleSet{}, {}};
    // Checked before reading, so an enormous file is never read into memory.
    AppRulesLoad result;
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxBytes) {
        result = tooLarge();
    } else if (const auto bytes = readWholeFile(path)) {
        result = fromJson(std::string(bytes->begin(), bytes->end()));
    } else {
        result = refused("cannot be read");
    }
    // Only refusals get the path, as in "The application rules file
    // /home/u/.config/tessera/app-rules.json is not valid JSON".
    if (!result.rules) result.error = "The application rules file " + path + " " + result.error;
    return result;
}

std::string AppRulesFile::setAside(const std::string& path) {
    const std::string aside = path + ".damaged";
    // An empty result means the rename failed and the file is still at its old path.
    return std::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
}

bool AppRulesFile::save(const std::string& path, const AppRuleSet& rules) {
    // Nothing is written when the folders cannot be made.
    return makeParentFolders(path) && writeFileAtomically(path, toJson(rules));
}

}  // namespace tessera
