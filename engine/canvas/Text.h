#pragma once

#include <memory>
#include <string>

#include "engine/canvas/Graphic.h"
#include "engine/canvas/TextLayout.h"

namespace engine {

class Font;
class SpriteAsset;

// A text on a canvas, laid out in its rectangle (see TextSettings for wrapping,
// overflow, best fit and the rich-text tags). The font is named by "font" (a file under
// assets/Fonts/ or a path; the default font when empty or missing) and inline icons come
// from the SpriteAsset named by "spriteAsset". Glyphs are drawn from the font's atlas at
// the pixel size the canvas shows the text at.
class Text : public Graphic {
  VELMOTH_COMPONENT(Text)
 public:
  float FontSize = 36;
  TextAnchor Alignment = TextAnchor::UpperLeft;
  bool Wrap = true;
  TextSettings::VerticalOverflow Vertical = TextSettings::VerticalOverflow::Overflow;
  float LineSpacing = 1;
  bool RichText = true;
  bool BestFit = false;
  float MinSize = 10;
  float MaxSize = 72;

  void Fields(FieldVisitor& v) override;
  void Awake() override;

  const std::string& GetText() const { return _text; }
  void SetText(std::string text) { _text = std::move(text); }
  void SetFont(std::shared_ptr<Font> font) { _font = std::move(font); }
  const std::shared_ptr<Font>& GetFont();
  void SetSpriteAsset(std::shared_ptr<SpriteAsset> asset) { _sprites = std::move(asset); }

  // Lays the text out in the current rectangle.
  TextLayout Layout();
  // The size the text needs on one line per paragraph (no wrapping), in canvas units.
  Vector2 PreferredSize();

  void Populate(UiMeshBuilder& out, const Color& tint) override;

 private:
  TextSettings Settings();

  std::string _text;
  std::string _fontName;
  std::string _spriteAssetName;
  std::shared_ptr<Font> _font;
  std::shared_ptr<SpriteAsset> _sprites;
};

}  // namespace engine
