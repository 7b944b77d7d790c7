/*
 * Maps POSIX locale names to Windows language ids through a fixed table of bare-language and
 * language_territory names. languageIdOfLocale first normalises a name to the table's "ll_TT"
 * form. It then tries the full name before the bare language. systemLanguageId feeds it the first
 * non-empty locale variable and falls back to 0x0409.
 */
#include "core/lang/LocaleLanguage.h"

#include <cstdlib>
#include <string>

namespace tessera {

namespace {

struct LocaleId {
    std::string_view name;  // "ll_TT", or "ll" for the language's primary id
    std::uint32_t id;
};

// The bare language comes first in each group: it is the id for an unlisted territory.
constexpr LocaleId kLocaleIds[] = {
    {"en", 0x0409},    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009},
    {"en_NZ", 0x1409}, {"en_IE", 0x1809}, {"en_ZA", 0x1C09}, {"en_JM", 0x2009}, {"en_BZ", 0x2809},
    {"en_TT", 0x2C09}, {"en_ZW", 0x3009}, {"en_PH", 0x3409}, {"en_IN", 0x4009}, {"en_MY", 0x4409},
    {"en_SG", 0x4809}, {"fr", 0x040C},    {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C},
    {"fr_CH", 0x100C}, {"fr_LU", 0x140C}, {"fr_MC", 0x180C}, {"fr_RE", 0x200C}, {"fr_CD", 0x240C},
    {"fr_SN", 0x280C}, {"fr_CM", 0x2C0C}, {"fr_CI", 0x300C}, {"fr_ML", 0x340C}, {"fr_MA", 0x380C},
    {"fr_HT", 0x3C0C}, {"zh", 0x0804},    {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04},
    {"zh_SG", 0x1004}, {"zh_MO", 0x1404}, {"de", 0x0407},    {"de_DE", 0x0407}, {"de_CH", 0x0807},
    {"de_AT", 0x0C07}, {"de_LU", 0x1007}, {"de_LI", 0x1407}, {"es", 0x0C0A},    {"es_ES", 0x0C0A},
    {"es_MX", 0x080A}, {"es_CO", 0x240A}, {"es_AR", 0x2C0A}, {"es_CL", 0x340A}, {"es_US", 0x540A},
    {"it", 0x0410},    {"it_IT", 0x0410}, {"it_CH", 0x0810}, {"pt", 0x0816},    {"pt_PT", 0x0816},
    {"pt_BR", 0x0416}, {"nl", 0x0413},    {"nl_NL", 0x0413}, {"nl_BE", 0x0813}, {"sv", 0x041D},
    {"sv_SE", 0x041D}, {"sv_FI", 0x081D}, {"ja", 0x0411},    {"ko", 0x0412},    {"ru", 0x0419},
    {"pl", 0x0415},    {"fi", 0x040B},    {"da", 0x0406},    {"nb", 0x0414},    {"nn", 0x0814},
    {"no", 0x0414},    {"cs", 0x0405},    {"sk", 0x041B},    {"hu", 0x040E},    {"tr", 0x041F},
    {"el", 0x0408},    {"he", 0x040D},    {"ar", 0x0401},    {"ar_EG", 0x0C01}, {"th", 0x041E},
    {"vi", 0x042A},    {"uk", 0x0422},    {"id", 0x0421},    {"ro", 0x0418},    {"bg", 0x0402},
    {"hr", 0x041A},    {"sl", 0x0424},    {"et", 0x0425},    {"lv", 0x0426},    {"lt", 0x0427},
    {"ca", 0x0403},    {"hi", 0x0439},    {"ms", 0x043E},    {"fa", 0x0429},    {"sr", 0x241A},
    {"is", 0x040F},
};

// An exact, case-sensitive linear search; 0 for an absent name, which callers take as unknown.
std::uint32_t find(std::string_view name) {
    for (const LocaleId& entry : kLocaleIds) {
        if (entry.name == name) return entry.id;
    }
    return 0;
}

}  // namespace

std::uint32_t languageIdOfLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]; a '-' is taken like '_'.
    const auto end = locale.find_first_of(".@");
    // "sr_RS@latin" and "de_DE.UTF-8" become "sr_RS" and "de_DE". Stripping comes first so that
    // "C.UTF-8" is caught as "C" on the next line.
    if (end != std::string_view::npos) locale = locale.substr(0, end);
    if (locale.empty() || locale == "C" || locale == "POSIX") return 0;
    // With no separator, substr(0, npos) keeps the whole name as the language.
    const auto separator = locale.find_first_of("_-");
    std::string language(locale.substr(0, separator));
    for (char& c : language) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (separator != std::string_view::npos) {
        std::string full = language + "_";
        for (char c : locale.substr(separator + 1)) {
            // Only ASCII letters change case, so "FR-ca" becomes "fr_CA" and finds 0x0C0C.
            full += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        if (const std::uint32_t id = find(full)) return id;
    }
    // An unlisted territory such as "en_XX", or a language with no territory entries such as
    // "ja_JP", falls back to the bare language: "en" gives 0x0409 and "ja" gives 0x0411.
    return find(language);
}

std::uint32_t systemLanguageId() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            const std::uint32_t id = languageIdOfLocale(value);
            // The first non-empty variable decides even when it maps to nothing. For example,
            // LC_ALL="C" with LANG="fr_FR" gives 0x0409, not 0x040C.
            return id != 0 ? id : 0x0409;
        }
    }
    return 0x0409;
}

}  // namespace tessera
