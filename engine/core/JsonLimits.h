#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// How deep data files may nest arrays and objects. Parsing is iterative, but copying and
// destroying parsed values, and every reader that walks them, recurse once per level: a
// bound keeps a hostile file from overflowing the stack. Templates nest objects at most 64
// deep (two levels each), with room for their fields.
inline constexpr size_t MaxJsonDepth = 256;

// The deepest nesting of '[' and '{' in a JSON text, outside strings. Linear in the text
// and allocation-free, so it runs before the text is parsed. Malformed text gives some
// depth; the parser reports what is wrong with it.
size_t JsonNestingDepth(std::string_view text);

}  // namespace engine
