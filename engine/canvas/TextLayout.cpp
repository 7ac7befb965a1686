/*
 * Lays text out as positioned glyphs in a rectangle. Build parses the string once into items, with
 * tags resolved to sizes, colours and icons; LayoutAt then breaks the items into lines, measures
 * them and sets the pens. Best fit repeats only that second step at different sizes, which works
 * because items hold their size as a factor of the base size. Positions count from the rectangle's
 * lower left corner with y upwards, so lines step down by decreasing y.
 */
#include "engine/canvas/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "engine/canvas/Font.h"
#include "engine/canvas/SpriteAsset.h"

namespace engine {
namespace {

struct Item {
  uint32_t Codepoint = 0;
  int Sprite = -1;
  float SizeFactor = 1;
  bool HasColor = false;
  Color Tint = Color::White();
  bool Bold = false;
};

// Decodes one UTF-8 sequence; malformed bytes become U+FFFD so nothing is skipped silently.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = byte(i);
  // The lead byte gives the number of bytes that follow, or -1 if it cannot start a sequence. C3
  // A9 has one: 3 from the lead, shifted by 6 and joined with 0x29, gives U+00E9.
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
    ++i;
    return extra == 0 ? c : 0xFFFD;
  }
  uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    uint8_t n = byte(i + static_cast<size_t>(k));
    if ((n >> 6) != 2) {
      // Only one byte is consumed, so a valid character right after a broken sequence is still
      // read.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (n & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

bool ParseNumber(std::string_view s, float& out) {
  if (s.empty()) return false;
  // strtof needs a terminated string, which a view into a tag is not; the whole copy must be used
  // up, so 12px is refused.
  std::string copy(s);
  char* end = nullptr;
  out = std::strtof(copy.c_str(), &end);
  return end && *end == '\0';
}

// Colours and sizes nest as stacks and bold as a depth, so a closing tag brings back the enclosing
// style; an extra closing tag is swallowed without effect. A tag that is unknown or has a bad
// value stays in the text as typed.
std::vector<Item> Parse(const std::string& text, const TextSettings& st) {
  std::vector<Item> items;
  std::vector<Color> colors;
  std::vector<float> sizes;
  int bold = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (st.RichText && text[i] == '<') {
      size_t close = text.find('>', i);
      if (close != std::string::npos) {
        std::string_view tag(text.data() + i + 1, close - i - 1);
        bool handled = true;
        float number = 0;
        if (tag.starts_with("color=")) {
          auto c = Color::FromHex(tag.substr(6));
          if (c)
            colors.push_back(*c);
          else
            handled = false;
        } else if (tag == "/color") {
          if (!colors.empty()) colors.pop_back();
        } else if (tag == "b") {
          ++bold;
        } else if (tag == "/b") {
          bold = std::max(0, bold - 1);
        } else if (tag.starts_with("size=") && ParseNumber(tag.substr(5), number) && number > 0) {
          sizes.push_back(number);
        } else if (tag == "/size") {
          if (!sizes.empty()) sizes.pop_back();
        } else if (tag.starts_with("sprite=")) {
          std::string_view n = tag.substr(7);
          if (n.ends_with("/")) n.remove_suffix(1);
          if (ParseNumber(n, number) && number >= 0 && number == std::floor(number)) {
            Item item;
            item.Sprite = static_cast<int>(number);
            // A size tag of 18 in 36 text gives 0.5, so when best fit tries 20 that run gets 10.
            // Build has ruled out a FontSize of 0 or less.
            item.SizeFactor = sizes.empty() ? 1 : sizes.back() / st.FontSize;
            items.push_back(item);
          } else {
            handled = false;
          }
        } else {
          handled = false;
        }
        if (handled) {
          i = close + 1;
          continue;
        }
      }
    }
    Item item;
    item.Codepoint = NextCodepoint(text, i);
    item.SizeFactor = sizes.empty() ? 1 : sizes.back() / st.FontSize;
    item.HasColor = !colors.empty();
    if (item.HasColor) item.Tint = colors.back();
    item.Bold = bold > 0;
    items.push_back(item);
  }
  return items;
}

struct Line {
  size_t Begin = 0, End = 0;  // items [Begin, End)
  float Width = 0;            // without trailing spaces
  float MaxSize = 0;
};

// An icon is as tall as the text and keeps its shape: a 32 x 16 sprite at size 20 is 40 wide. An
// index outside the set takes no room.
float SpriteWidth(const TextSettings& st, int index, float size) {
  if (!st.Sprites || index < 0 || index >= static_cast<int>(st.Sprites->Sprites.size())) return 0;
  const auto& s = st.Sprites->Sprites[static_cast<size_t>(index)];
  return s && s->Rect.w > 0 ? size * s->Rect.z / s->Rect.w : size;
}

TextLayout LayoutAt(const std::vector<Item>& items, const TextSettings& st, float fontSize,
                    Vector2 rect) {
  TextLayout out;
  out.FontSize = fontSize;
  Font& font = *st.TextFont;
  std::vector<float> advance(items.size());
  for (size_t k = 0; k < items.size(); ++k) {
    float size = fontSize * items[k].SizeFactor;
    if (items[k].Sprite >= 0)
      advance[k] = SpriteWidth(st, items[k].Sprite, size);
    else if (items[k].Codepoint == '\n')
      advance[k] = 0;
    else
      advance[k] = font.Advance(items[k].Codepoint, size) + (items[k].Bold ? size * 0.04f : 0);
  }
  auto isSpace = [&](size_t k) { return items[k].Sprite < 0 && items[k].Codepoint == ' '; };
  auto measure = [&](Line& line) {
    size_t end = line.End;
    while (end > line.Begin && isSpace(end - 1)) --end;
    line.Width = 0;
    // Starting from fontSize gives empty lines, and lines of smaller text, a full line's height.
    line.MaxSize = fontSize;
    for (size_t k = line.Begin; k < line.End; ++k) {
      if (k < end) line.Width += advance[k];
      line.MaxSize = std::max(line.MaxSize, fontSize * items[k].SizeFactor);
    }
  };

  std::vector<Line> lines;
  Line current;
  float width = 0;
  size_t lastBreak = 0;  // index after the last space of the current line, 0 when none
  for (size_t k = 0; k < items.size(); ++k) {
    if (items[k].Sprite < 0 && items[k].Codepoint == '\n') {
      current.End = k;
      lines.push_back(current);
      current = Line{k + 1, k + 1};
      width = 0;
      lastBreak = 0;
      continue;
    }
    // A space may hang over the edge, and a line takes at least one item however narrow the
    // rectangle. With advances of 10 and a width of 50, "abc def" overflows at e, so the break
    // falls after the space and d moves down, its 10 counted again below.
    if (st.Wrap && !isSpace(k) && k > current.Begin && width + advance[k] > rect.x + 1e-3f) {
      size_t breakAt = lastBreak > current.Begin ? lastBreak : k;
      current.End = breakAt;
      lines.push_back(current);
      current = Line{breakAt, breakAt};
      width = 0;
      for (size_t j = breakAt; j < k; ++j) width += advance[j];
      lastBreak = 0;
    }
    width += advance[k];
    if (isSpace(k)) lastBreak = k + 1;
  }
  current.End = items.size();
  lines.push_back(current);

  float total = 0;
  std::vector<float> heights;
  for (auto& line : lines) {
    measure(line);
    heights.push_back(font.LineHeight(line.MaxSize) * st.LineSpacing);
    total += heights.back();
    out.Extent.x = std::max(out.Extent.x, line.Width);
  }
  // The last line needs no spacing below it.
  if (!heights.empty()) {
    // Two lines of height 40 at spacing 1.5 total 60 + 40 = 100.
    float last = font.LineHeight(lines.back().MaxSize);
    total += last - heights.back();
  }
  Vector2 align = AnchorFraction(st.Alignment);
  // In a height of 100, text 40 high starts at 100 for upper, 70 for middle and 40 for lower
  // alignment.
  float top = rect.y - (rect.y - total) * (1 - align.y);
  float y = top;
  out.Min = Vector2(1e30f);
  out.Max = Vector2(-1e30f);
  int shown = 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    float ascent = font.Ascent(line.MaxSize);
    float descent = font.Descent(line.MaxSize);
    float baseline = y - ascent;
    if (st.Vertical == TextSettings::VerticalOverflow::Truncate && baseline + descent < -1e-3f)
      break;
    ++shown;
    float x = (rect.x - line.Width) * align.x;
    for (size_t k = line.Begin; k < line.End; ++k) {
      TextLayout::Glyph g;
      g.Codepoint = items[k].Codepoint;
      g.SpriteIndex = items[k].Sprite;
      g.Size = fontSize * items[k].SizeFactor;
      g.HasColor = items[k].HasColor;
      g.Tint = items[k].Tint;
      g.Bold = items[k].Bold;
      g.Pen = {x, baseline};
      g.Width = advance[k];
      if (!isSpace(k) && g.Width > 0) {
        out.Min = glm::min(out.Min, Vector2(x, baseline + font.Descent(g.Size)));
        out.Max = glm::max(out.Max, Vector2(x + g.Width, baseline + font.Ascent(g.Size)));
      }
      out.Glyphs.push_back(g);
      x += advance[k];
    }
    y -= heights[l];
  }
  out.LineCount = shown;
  // Lines cut by Truncate still count in total, so best fit sees the overflow.
  out.Extent.y = total;
  if (out.Min.x > out.Max.x) out.Min = out.Max = {0, 0};
  return out;
}

}  // namespace

TextLayout TextLayout::Build(const std::string& text, const TextSettings& settings,
                             Vector2 rectSize) {
  if (!settings.TextFont || settings.FontSize <= 0) return {};
  auto items = Parse(text, settings);
  if (!settings.BestFit) return LayoutAt(items, settings, settings.FontSize, rectSize);
  int lo = static_cast<int>(std::ceil(std::max(1.0f, settings.MinSize)));
  int hi = static_cast<int>(std::floor(std::max(settings.MinSize, settings.MaxSize)));
  auto fits = [&](const TextLayout& l) {
    return l.Extent.y <= rectSize.y + 1e-3f && l.Extent.x <= rectSize.x + 1e-3f;
  };
  // The smallest size is the fallback, returned even when it does not fit.
  TextLayout best = LayoutAt(items, settings, static_cast<float>(lo), rectSize);
  while (lo < hi) {
    // Rounding up makes lo = mid advance: with 10 and 11 left, rounding down would try 10 forever.
    // From 10 to 72 the first try is 41.
    int mid = (lo + hi + 1) / 2;
    TextLayout l = LayoutAt(items, settings, static_cast<float>(mid), rectSize);
    if (fits(l)) {
      lo = mid;
      best = std::move(l);
    } else {
      hi = mid - 1;
    }
  }
  return best;
}

}  // namespace engine
