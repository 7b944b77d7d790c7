/*
 * Memoizes keyName per key code, so each code reaches the language tables once per cache.
 */
#include "core/keys/KeyNameCache.h"

#include "core/keys/KeyNames.h"

namespace tessera {

const std::string& KeyNameCache::operator()(KeyCode key) {
    auto found = names_.find(key);
    if (found == names_.end()) found = names_.emplace(key, keyName(lang_, key)).first;
    return found->second;
}

}  // namespace tessera
