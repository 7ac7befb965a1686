#pragma once

#include <string>
#include <string_view>

#include "engine/core/Clock.h"
#include "engine/core/Result.h"

namespace Game {

// The one written form of saved dates, "MM/dd/yyyy HH:mm:ss" (two-digit month, day, hour
// of a 24-hour clock, minutes and seconds, four-digit year, leading zeros), read and
// written here by hand so the device's regional settings never change it. Dates are UTC
// moments; the text carries no zone. Any thread.
class DateText {
 public:
  static constexpr std::string_view Form = "MM/dd/yyyy HH:mm:ss";

  // The moment in the form above; a fraction of a second is dropped (rounded towards the
  // earlier second, also before 1970).
  static std::string Format(engine::TimePoint utc);

  // The moment the text names. Anything but exactly the form above (other separators,
  // missing zeros, spaces around it), a field out of range (month 13, 30 February, hour
  // 24) or a moment the clock cannot hold (about 1678 to 2262) is an error quoting the text.
  static engine::Result<engine::TimePoint> Parse(std::string_view text);
};

}  // namespace Game
