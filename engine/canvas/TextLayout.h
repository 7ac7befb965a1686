#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/canvas/TextAnchor.h"
#include "engine/core/Color.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Math.h"

namespace engine {

class Font;
class SpriteAsset;

// How a text is set: the font, its size in canvas units, where the block sits in its
// rectangle, whether long lines wrap at spaces (a word longer than the line breaks
// anywhere), whether lines that do not fit below are dropped (Truncate), the line
// spacing factor, and best fit (the largest whole size from MinSize to MaxSize that fits).
// Rich text: <color=#RRGGBB[AA]>...</color>, <b>...</b>, <size=N>...</size>, and
// <sprite=N> (also <sprite=N/>) for icon N of the sprite asset; other tags stay as text.
struct TextSettings {
  enum class VerticalOverflow : int32_t { Overflow = 0, Truncate = 1 };

  std::shared_ptr<Font> TextFont;
  const SpriteAsset* Sprites = nullptr;
  float FontSize = 36;
  TextAnchor Alignment = TextAnchor::UpperLeft;
  bool Wrap = true;
  VerticalOverflow Vertical = VerticalOverflow::Overflow;
  float LineSpacing = 1;
  bool RichText = true;
  bool BestFit = false;
  float MinSize = 10;
  float MaxSize = 72;
};

// Lays a text out in a rectangle of the given size (canvas units), origin at its
// bottom-left. Each glyph gets its pen position on the baseline.
struct TextLayout {
  struct Glyph {
    uint32_t Codepoint = 0;
    int SpriteIndex = -1;  // >= 0: an inline icon instead of a character
    float Size = 0;
    bool HasColor = false;
    Color Tint = Color::White();
    bool Bold = false;
    Vector2 Pen{0, 0};
    float Width = 0;  // advance
  };
  std::vector<Glyph> Glyphs;
  int LineCount = 0;
  float FontSize = 0;            // after best fit
  Vector2 Extent{0, 0};          // widest line, total height
  Vector2 Min{0, 0}, Max{0, 0};  // bounds of the drawn glyph boxes

  static TextLayout Build(const std::string& text, const TextSettings& settings, Vector2 rectSize);
};

// The member names templates may write for this enumeration (engine/core/EnumNames.h).
inline constexpr EnumName kVerticalOverflowNames[] = {{"Overflow", 0}, {"Truncate", 1}};
constexpr std::span<const EnumName> EnumNames(TextSettings::VerticalOverflow) {
  return kVerticalOverflowNames;
}

}  // namespace engine
