#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Bytes.h"

namespace quarvane::testing {

// The fields of a camera record, each written where the level reader looks for it.
struct CameraRecord {
    std::string name;
    std::array<std::int32_t, 3> pos{};
    std::uint8_t flag = 0;
    std::array<std::int32_t, 9> rotation{256, 0, 0, 0, 256, 0, 0, 0, 256};  // entries scaled by 256
    std::array<std::int32_t, 3> vec{};
    std::array<std::int32_t, 4> extra{};
    std::array<std::int16_t, 2> extra16{};
};

// Object record bytes: the name (nine bytes at most, zero-filled) and position at the head, zero
// bytes after it, `size` bytes in all (a size below 21 cuts the head short).
Bytes levelRecord(std::string_view name, std::array<std::int32_t, 3> pos, std::size_t size = 21);
// A 102-byte CAMR record.
Bytes cameraRecord(const CameraRecord& camera);
// A FIGR record naming the figure type and, in bytes 33 to 41, the instance.
Bytes figureRecord(std::string_view type, std::array<std::int32_t, 3> pos, std::string_view instance,
                   std::size_t size = 44);

// A figure's object record with the whole layout of a saved level: the 191-byte head and the tail
// of a FIGR record (or, with `player`, a PLAY record). Fields not listed are zero.
struct FigrRecord {
    struct AvoidSlot {
        std::uint16_t waypoint = 0;
        std::uint16_t radius = 0;
    };

    std::string type = "HERO";
    std::array<std::int32_t, 3> pos{};
    std::uint8_t flags = 1;  // gravity
    std::uint16_t holder = 0;
    std::string hand;        // bytes 24 to 32
    std::string instance;    // bytes 33 to 57
    std::array<std::int32_t, 3> velocity{};
    std::array<std::int32_t, 10> locals{};
    std::array<std::int32_t, 9> matrix{256, 0, 0, 0, 256, 0, 0, 0, 256};  // row after row
    std::uint16_t enemy = 0;
    std::uint16_t motionTask = 0;
    std::uint16_t aiTask = 0;
    bool teeter = false;
    std::string motion;
    Bytes inTrig;  // the trigger bytes; their count is stored before them
    std::string aiName;
    std::int32_t zCap = 0;
    std::vector<std::string> viewCams;
    std::int16_t aiOff = 0;
    std::vector<AvoidSlot> avoid;  // at most eight slots are written
    // The count of used avoid slots as stored: the number of `avoid` slots unless given.
    std::optional<std::uint16_t> avoidCount;
    std::int32_t foot = 0;
    // The PLAY tail (with `player`).
    bool player = false;
    std::uint16_t hookTask = 0;
    std::uint32_t playerClock = 0;
    std::uint16_t playerTarget = 0;
    // Which of the four tail markers (0 to 3, at 191, 210, 244 + L and q + 56) to write the wrong way
    // round, as 75 F9.
    std::optional<int> reversedMarker;
};
Bytes figrRecord(const FigrRecord& figure);
// A 191-byte ITEM record: kind, position, flags and the item's own name (bytes 33 to 57).
Bytes itemRecord(std::string_view kind, std::array<std::int32_t, 3> pos, std::string_view instance = "",
                 std::uint8_t flags = 1);
// A PHYS box: the two corners (bytes 9 and 33) and the state as the last byte (46 bytes).
Bytes physRecord(std::string_view name, std::array<std::int32_t, 3> a, std::array<std::int32_t, 3> b,
                 std::uint8_t state = 0);
// A PHYS box with its flag byte (21) and, at bytes 45 to 53, its surface name; the state is then the
// last byte (55 bytes).
Bytes physRecord(std::string_view name, std::array<std::int32_t, 3> a, std::array<std::int32_t, 3> b,
                 std::uint8_t state, std::uint8_t flags, std::string_view surface);
// An IMAG trigger: the two corners, `once` in bit 0 of byte 21 and the camera at bytes 45 to 53.
Bytes imagRecord(std::string_view name, std::array<std::int32_t, 3> a, std::array<std::int32_t, 3> b, bool once,
                 std::string_view camera);
// A WAYP way point.
Bytes waypRecord(std::string_view name, std::array<std::int32_t, 3> pos);

// Little-endian values and zero-filled text put into record bytes, which grow as needed.
void putS32(Bytes& record, std::size_t offset, std::int32_t value);
void putS16(Bytes& record, std::size_t offset, std::int16_t value);
void putText(Bytes& record, std::size_t offset, std::string_view text, std::size_t width);

// A level file: a version chunk (when asked for) and object records, one chunk each.
class LevelFileWriter {
public:
    LevelFileWriter& version(std::uint32_t number = 1);
    LevelFileWriter& record(std::string_view tag, const Bytes& data);
    LevelFileWriter& camera(const CameraRecord& camera) { return record("CAMR", cameraRecord(camera)); }

    // The records inside one container: FORM by default, or CAT / LIST.
    Bytes file(std::string_view container = "FORM", std::string_view type = "LEVL") const;
    // The FORM file as the game writes it after a change: the last chunk's pad byte left out while
    // the FORM size still counts it. The last chunk must have an odd size.
    Bytes fileWithoutFinalPad(std::string_view type = "LEVL") const;

private:
    std::vector<Bytes> chunks_;
};

}  // namespace quarvane::testing
