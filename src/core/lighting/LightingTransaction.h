#pragma once
// One configuration transaction of lighting writes, described before it is sent: every
// lighting control produces one of these, so what a control writes can be checked without a
// keyboard. Sending frames the writes with CMD_BEGIN_CONFIG ... CMD_END_CONFIG under the
// device link's sequence lock. An empty transaction sends nothing.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tessera {

class DeviceLink;

// What reading a sent transaction's fields back found.
enum class WriteCheck {
    Holds,       // every parameter field written holds the written bytes
    Differs,     // the keyboard holds something else in at least one of them
    Unreadable,  // the fields could not be read back
};

struct AreaWrite {
    enum class Area { Parameters, Colours };
    Area area = Area::Parameters;
    // Parameters: the field offset within the selected profile's record.
    // Colours: the key slot within the selected profile's colour page.
    int position = 0;
    std::vector<std::uint8_t> bytes;

    bool operator==(const AreaWrite&) const = default;
};

class LightingTransaction {
  public:
    LightingTransaction& param(int fieldOffset, std::initializer_list<std::uint8_t> bytes);
    LightingTransaction& param(int fieldOffset, std::vector<std::uint8_t> bytes);
    LightingTransaction& colours(int keySlot, std::vector<std::uint8_t> bytes);

    bool empty() const { return writes_.empty(); }
    const std::vector<AreaWrite>& writes() const { return writes_; }

    // Sends the frame for KeyboardState::selectedProfile. Every write is attempted even when an
    // earlier command failed; the result is 1 or the first failing command's result.
    int send(DeviceLink& link) const;
    // Reads the selected profile's record back and compares the parameter fields written
    // (the last write to a byte counts). Colour writes cannot be read back: the keyboard has
    // no command for it, so they are not part of the check.
    WriteCheck verify(DeviceLink& link) const;
    bool writesColours() const;

  private:
    std::vector<AreaWrite> writes_;
};

}  // namespace tessera
