#pragma once
// Key names looked up once each. The language tables read their file on every lookup, and a
// profile of 100 macros with 2000 actions each names a few keys very many times.

#include <map>
#include <string>

#include "core/keys/KeyTables.h"

namespace tessera {

class LanguageTables;

class KeyNameCache {
  public:
    explicit KeyNameCache(const LanguageTables& lang) : lang_(lang) {}
    const std::string& operator()(KeyCode key);

  private:
    const LanguageTables& lang_;
    std::map<KeyCode, std::string> names_;
};

}  // namespace tessera
