/*
 * Turns a string into textured quads for the canvas. The fields are copied into TextSettings,
 * TextLayout places the glyphs within the laid-out rectangle, and Populate adds quads for those it
 * can draw. The font and icon set are looked up by name when first needed and then kept, so
 * neither is searched for again once found. Layout and Populate build from the same settings and
 * rectangle, which keeps measuring and drawing in step.
 */
#include "engine/canvas/Text.h"

#include "engine/canvas/Canvas.h"

#include <cmath>

#include "engine/canvas/Font.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/SpriteAsset.h"
#include "engine/canvas/UiMeshBuilder.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"

namespace engine {

void Text::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v.Field("text", _text);
  v.Field("font", _fontName);
  v.Field("fontSize", FontSize);
  v.Enum("alignment", Alignment);
  v.Field("wrap", Wrap);
  v.Enum("verticalOverflow", Vertical);
  v.Field("lineSpacing", LineSpacing);
  v.Field("richText", RichText);
  v.Field("bestFit", BestFit);
  v.Field("minSize", MinSize);
  v.Field("maxSize", MaxSize);
  v.Field("spriteAsset", _spriteAssetName);
}

void Text::Awake() {
  GetFont();
  if (!_sprites) _sprites = SpriteAsset::Find(_spriteAssetName);
}

const std::shared_ptr<Font>& Text::GetFont() {
  if (!_font) _font = Font::Get(_fontName);
  return _font;
}

TextSettings Text::Settings() {
  TextSettings s;
  s.TextFont = GetFont();
  // Tried again while null, so an icon set registered after Awake is still picked up.
  if (!_sprites) _sprites = SpriteAsset::Find(_spriteAssetName);
  s.Sprites = _sprites.get();
  s.FontSize = FontSize;
  s.Alignment = Alignment;
  s.Wrap = Wrap;
  s.Vertical = Vertical;
  s.LineSpacing = LineSpacing;
  s.RichText = RichText;
  s.BestFit = BestFit;
  s.MinSize = MinSize;
  s.MaxSize = MaxSize;
  return s;
}

TextLayout Text::Layout() {
  auto* rt = Rect();
  Vector2 size = rt ? rt->LaidOutRect().Size() : Vector2(0);
  return TextLayout::Build(_text, Settings(), size);
}

Vector2 Text::PreferredSize() {
  TextSettings s = Settings();
  // With no rectangle to fit, wrapping would break at width 0 and best fit would shrink to the
  // smallest size, so both are off.
  s.Wrap = false;
  s.BestFit = false;
  s.Vertical = TextSettings::VerticalOverflow::Overflow;
  return TextLayout::Build(_text, s, {0, 0}).Extent;
}

void Text::Populate(UiMeshBuilder& out, const Color& tint) {
  auto* rt = Rect();
  if (!rt || !GetFont() || _text.empty()) return;
  UiRect rect = rt->LaidOutRect();
  TextLayout layout = TextLayout::Build(_text, Settings(), rect.Size());
  // Glyphs are baked at the size they cover on screen: pixels per local unit, measured
  // through the canvas (under a camera, world units are not pixels).
  float scale = std::abs(GetTransform().LossyScale().y);
  if (Canvas* canvas = rt->GetCanvas()) {
    const Vector2 a = canvas->WorldToScreen(GetTransform().TransformPoint({0, 0, 0}));
    const Vector2 b = canvas->WorldToScreen(GetTransform().TransformPoint({0, 1, 0}));
    // The screen length of one local unit: if it spans 1.5 pixels, size 36 text is baked at 54
    // pixels.
    scale = glm::length(b - a);
  }
  Font& font = *_font;
  for (const auto& g : layout.Glyphs) {
    Color color = tint;
    // A colour tag replaces the tint's colour but still fades with its alpha.
    if (g.HasColor) color = {g.Tint.r, g.Tint.g, g.Tint.b, g.Tint.a * tint.a};
    Vector2 pen = rect.Min() + g.Pen;
    if (g.SpriteIndex >= 0) {
      // The index comes from the text, so it may lie beyond the set; such icons are skipped.
      if (!_sprites || g.SpriteIndex >= static_cast<int>(_sprites->Sprites.size())) continue;
      const auto& sprite = _sprites->Sprites[static_cast<size_t>(g.SpriteIndex)];
      if (!sprite || !sprite->Texture) continue;
      float w = static_cast<float>(sprite->Texture->Width());
      float h = static_cast<float>(sprite->Texture->Height());
      UiRect box{pen.x, pen.y + font.Descent(g.Size), g.Width, g.Size};
      // Inline icons keep their own colours; only the alpha follows the text.
      out.AddRect(sprite->Texture, box, {sprite->Rect.x / w, (sprite->Rect.y + sprite->Rect.w) / h},
                  {(sprite->Rect.x + sprite->Rect.z) / w, sprite->Rect.y / h}, {1, 1, 1, tint.a});
      continue;
    }
    if (g.Codepoint == ' ' || g.Codepoint == '\n') continue;
    // Only the baked resolution depends on the canvas; the pen stays in local units. The minimum
    // of 1 covers texts scaled almost to nothing.
    int pixelSize = std::max(1, static_cast<int>(std::lround(g.Size * scale)));
    Font::Glyph glyph = font.GetGlyph(g.Codepoint, g.Size, pixelSize);
    if (!glyph.Visible) continue;
    const auto& atlas = glyph.Atlas;
    // Bold is the same glyph drawn twice, the second shifted by 4% of its size (2 units at size
    // 50), which matches the extra advance TextLayout adds.
    int copies = g.Bold ? 2 : 1;
    for (int c = 0; c < copies; ++c) {
      Vector2 offset{pen.x + static_cast<float>(c) * g.Size * 0.04f, pen.y};
      UiRect box = UiRect::MinMax(offset + glyph.Min, offset + glyph.Max);
      out.AddRect(atlas, box, {glyph.UvMin.x, glyph.UvMax.y}, {glyph.UvMax.x, glyph.UvMin.y},
                  color);
    }
  }
}

}  // namespace engine
