#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace sdk {

// The answer shapes of the remote configuration service, as its SDK names them.

// How the last fetch ended: Pending while none has answered (or one answered without an
// outcome).
enum class LastFetchStatus { Success, Failure, Pending };
// Why the last fetch failed; Invalid when it did not fail.
enum class FetchFailureReason { Invalid, Throttled, Error };
// Where a value read came from: nowhere (Static: empty text, 0, false), the registered
// defaults, or the activated remote values.
enum class ValueSource { Static, Default, Remote };

// A default value as the app registers it.
using RemoteDefault = std::variant<bool, int64_t, double, std::string>;

// The service's record of its fetches. Times are UTC milliseconds since 1970; 0 for never.
struct ConfigInfo {
  uint64_t FetchTime = 0;                             // the last successful fetch
  LastFetchStatus Status = LastFetchStatus::Pending;  // of the last fetch
  FetchFailureReason FailureReason = FetchFailureReason::Invalid;
  uint64_t ThrottledEndTime = 0;  // when a throttled app may fetch again
};

// A value as read: its text and where it came from.
struct RemoteValue {
  std::string Text;
  ValueSource Source = ValueSource::Static;
};

std::string_view ToString(LastFetchStatus status);
std::string_view ToString(FetchFailureReason reason);
std::string_view ToString(ValueSource source);

}  // namespace sdk
