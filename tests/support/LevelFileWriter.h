#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

private:
    std::vector<Bytes> chunks_;
};

}  // namespace quarvane::testing
