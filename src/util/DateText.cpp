#include "src/util/DateText.h"

#include <chrono>
#include <cstdint>

#include <fmt/format.h>

namespace Game {
namespace {

using std::chrono::days;
using std::chrono::seconds;

// The field of `width` digits at `pos`, or -1 when any of them is not a digit.
int Digits(std::string_view text, size_t pos, size_t width) {
  int value = 0;
  for (size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

engine::Result<engine::TimePoint> Refuse(std::string_view text, std::string_view why) {
  // Saved data may hold anything; quote at most a line's worth of it.
  constexpr size_t kShown = 40;
  std::string shown(text.substr(0, kShown));
  if (text.size() > kShown) shown += "...";
  return engine::Result<engine::TimePoint>::Fail(
      fmt::format("\"{}\" is not a date in the form {}: {}", shown, DateText::Form, why));
}

}  // namespace

std::string DateText::Format(engine::TimePoint utc) {
  const auto second = std::chrono::floor<seconds>(utc);
  const auto day = std::chrono::floor<days>(second);
  const std::chrono::year_month_day date(day);
  const std::chrono::hh_mm_ss<seconds> time(second - day);
  return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()), static_cast<int>(date.year()),
                     time.hours().count(), time.minutes().count(), time.seconds().count());
}

engine::Result<engine::TimePoint> DateText::Parse(std::string_view text) {
  //                     0123456789012345678
  // The form's layout: "MM/dd/yyyy HH:mm:ss".
  if (text.size() != Form.size()) return Refuse(text, "wrong length");
  if (text[2] != '/' || text[5] != '/' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
    return Refuse(text, "wrong separators");
  const int month = Digits(text, 0, 2);
  const int day = Digits(text, 3, 2);
  const int year = Digits(text, 6, 4);
  const int hour = Digits(text, 11, 2);
  const int minute = Digits(text, 14, 2);
  const int second = Digits(text, 17, 2);
  if (month < 0 || day < 0 || year < 0 || hour < 0 || minute < 0 || second < 0)
    return Refuse(text, "a field is not all digits");
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok()) return Refuse(text, "no such day");
  if (hour > 23 || minute > 59 || second > 59) return Refuse(text, "no such time of day");

  // Whole seconds since 1970 fit an int64 for any four-digit year; the clock's own ticks
  // do not, so check the range before converting.
  const int64_t sinceEpoch =
      static_cast<int64_t>(std::chrono::sys_days(date).time_since_epoch().count()) * 86400 +
      hour * 3600 + minute * 60 + second;
  using Duration = engine::TimePoint::duration;
  const int64_t limit = std::chrono::duration_cast<seconds>(Duration::max()).count();
  if (sinceEpoch > limit || sinceEpoch < -limit) return Refuse(text, "outside the clock's range");
  return engine::TimePoint(std::chrono::duration_cast<Duration>(seconds(sinceEpoch)));
}

}  // namespace Game
