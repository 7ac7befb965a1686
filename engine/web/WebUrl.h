#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace engine {

// An absolute http or https URL split into the parts a client connects with.
struct WebUrl {
  std::string Scheme;  // "http" or "https", lower case
  std::string Host;    // name, IPv4 address or bracketed IPv6 address
  uint16_t Port = 0;   // explicit or the scheme's default
  std::string Target;  // path and query, "/" when none; never holds a fragment

  // Parses `url`; anything but a well-formed http(s) URL without credentials is an error
  // naming what is wrong.
  static Result<WebUrl> Parse(std::string_view url);
  // "scheme://host:port", what the client connects to.
  std::string Origin() const;
};

}  // namespace engine
