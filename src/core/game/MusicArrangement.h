#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quarvane {

// The music device. An optional arrangement without a value means no music.
enum class MusicArrangement { generalMIDI, adlib };

// Every arrangement, in the order of their raw texts.
inline constexpr std::array<MusicArrangement, 2> allMusicArrangements{MusicArrangement::generalMIDI,
                                                                      MusicArrangement::adlib};

// "generalMIDI" or "adlib".
std::string_view rawValue(MusicArrangement arrangement);

// The arrangement whose raw text is `raw` exactly; any other text gives no value.
std::optional<MusicArrangement> musicArrangement(std::string_view raw);

} // namespace quarvane
