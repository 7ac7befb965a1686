/*
 * Takes an absolute URL apart from left to right: scheme, then the authority up to the first '/',
 * '?' or '#', then the request target. Parse cuts views out of the caller's text and copies the
 * parts into the result; the first broken rule ends it with an error that quotes the whole URL.
 * Origin joins scheme, host and port again for connecting.
 */
#include "engine/web/WebUrl.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

namespace engine {
namespace {

// The cast matters because std::isalnum is undefined for negative values, which bytes above 0x7f
// have where char is signed.
bool IsHostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

bool IsIpv6Char(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

// Characters a request target may carry as they are; everything else (spaces, controls,
// line breaks that would split the request) must be percent-encoded by the caller.
bool IsTargetChar(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u >= 0x7f) return false;
  return c != '"' && c != '<' && c != '>' && c != '\\' && c != '^' && c != '`' && c != '{' &&
         c != '|' && c != '}';
}

}  // namespace

Result<WebUrl> WebUrl::Parse(std::string_view url) {
  auto fail = [&](std::string_view why) {
    return Result<WebUrl>::Fail(fmt::format("malformed URL '{}': {}", url, why));
  };
  size_t colon = url.find("://");
  if (colon == std::string_view::npos) return fail("no scheme (expected http:// or https://)");
  WebUrl out;
  out.Scheme = std::string(url.substr(0, colon));
  std::transform(out.Scheme.begin(), out.Scheme.end(), out.Scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (out.Scheme != "http" && out.Scheme != "https")
    return fail("only http and https are supported");
  std::string_view rest = url.substr(colon + 3);
  size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  std::string_view target = end == std::string_view::npos ? "" : rest.substr(end);
  if (size_t hash = target.find('#'); hash != std::string_view::npos)
    target = target.substr(0, hash);
  if (authority.find('@') != std::string_view::npos)
    return fail("credentials in the URL are not supported");

  std::string_view portText;
  if (!authority.empty() && authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return fail("unclosed IPv6 address");
    std::string_view inner = authority.substr(1, close - 1);
    if (inner.empty() || !std::all_of(inner.begin(), inner.end(), IsIpv6Char))
      return fail("bad IPv6 address");
    // The brackets stay in Host, so Origin can append ":port" without it blending into the
    // address's own colons.
    out.Host = std::string(authority.substr(0, close + 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return fail("unexpected text after the IPv6 address");
      portText = after.substr(1);
      if (portText.empty()) return fail("empty port");
    }
  } else {
    size_t portColon = authority.find(':');
    std::string_view host = authority.substr(0, portColon);
    if (host.empty()) return fail("no host");
    if (!std::all_of(host.begin(), host.end(), IsHostChar))
      return fail("the host has characters a host name cannot have");
    out.Host = std::string(host);
    if (portColon != std::string_view::npos) {
      portText = authority.substr(portColon + 1);
      if (portText.empty()) return fail("empty port");
    }
  }
  if (!portText.empty()) {
    // At most five digits reach std::stoi, so it cannot overflow; 70000 gets through here and
    // fails the range check below, while 00080 is accepted as 80.
    if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c));
        }))
      return fail("the port is not a number");
    int port = std::stoi(std::string(portText));
    if (port < 1 || port > 65535) return fail("the port is out of range");
    out.Port = static_cast<uint16_t>(port);
  } else {
    out.Port = out.Scheme == "https" ? 443 : 80;
  }
  if (!std::all_of(target.begin(), target.end(), IsTargetChar))
    return fail("the path has characters that must be percent-encoded");
  out.Target = target.empty() ? "/" : std::string(target);
  if (out.Target.front() == '?') out.Target.insert(out.Target.begin(), '/');
  return out;
}

std::string WebUrl::Origin() const {
  return fmt::format("{}://{}:{}", Scheme, Host, Port);
}

}  // namespace engine
