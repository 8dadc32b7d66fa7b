#pragma once

// The conversions between degrees and radians that headings, camera views and turns multiply by.
// They are the doubles nearest 180/pi and pi/180, written out so that every caller rounds alike.

namespace quarvane {

inline constexpr double degreesPerRadian = 57.29577951308232;
inline constexpr double radiansPerDegree = 0.017453292519943295;

}  // namespace quarvane
