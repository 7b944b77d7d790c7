#pragma once
// The outcome of loading a skin's pictures. A skin that cannot be loaded ends the program
// (exit code 0); the caller decides, and prints `reason` so a user at a terminal knows why.

#include <QString>

namespace tessera {

struct SkinLoadResult {
    bool ok = true;
    QString reason;

    explicit operator bool() const { return ok; }
    static SkinLoadResult success() { return {}; }
    static SkinLoadResult failure(QString why) { return {false, std::move(why)}; }
};

}  // namespace tessera
