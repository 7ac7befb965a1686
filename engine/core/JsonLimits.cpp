/*
 * Tracks bracket depth in one pass, using two flags to skip string contents, where a backslash
 * makes the next character plain.
 */
#include "engine/core/JsonLimits.h"

#include <algorithm>

namespace engine {

size_t JsonNestingDepth(std::string_view text) {
  size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        deepest = std::max(deepest, ++depth);
        break;
      case ']':
      case '}':
        // Ignoring an unmatched closer keeps the unsigned depth from wrapping: "]][" gives 1.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

}  // namespace engine
