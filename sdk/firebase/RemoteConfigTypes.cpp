/*
 * Gives the remote configuration enums fixed words to print. Each switch names the enumerators it
 * expects and has no default branch, so "Unknown" comes back just for a number cast to the enum
 * that matches none of them, instead of running off the end.
 */
#include "sdk/firebase/RemoteConfigTypes.h"

namespace sdk {

std::string_view ToString(LastFetchStatus status) {
  switch (status) {
    case LastFetchStatus::Success:
      return "Success";
    case LastFetchStatus::Failure:
      return "Failure";
    case LastFetchStatus::Pending:
      return "Pending";
  }
  return "Unknown";
}

std::string_view ToString(FetchFailureReason reason) {
  switch (reason) {
    case FetchFailureReason::Invalid:
      return "Invalid";
    case FetchFailureReason::Throttled:
      return "Throttled";
    case FetchFailureReason::Error:
      return "Error";
  }
  return "Unknown";
}

std::string_view ToString(ValueSource source) {
  switch (source) {
    case ValueSource::Static:
      return "Static";
    case ValueSource::Default:
      return "Default";
    case ValueSource::Remote:
      return "Remote";
  }
  return "Unknown";
}

}  // namespace sdk
