#pragma once

#include <memory>
#include <span>
#include <string>

#include "engine/canvas/Graphic.h"
#include "engine/canvas/UiRect.h"
#include "engine/core/EnumNames.h"

namespace engine {

struct Sprite;

// A picture on a canvas (named UiImage to keep clear of engine::Image, the pixel buffer).
// Simple stretches the sprite over the rectangle; Sliced keeps the sprite's borders at
// their natural size (nine-slice); Filled shows a part of it: FillAmount 0..1 of the
// width, the height or the full turn around the centre. Without a sprite it is a plain
// rectangle of its colour. Sprite sizes in canvas units are pixels * 100 / PixelsPerUnit.
class UiImage : public Graphic {
  VELMOTH_COMPONENT(UiImage)
 public:
  enum class ImageType : int32_t { Simple = 0, Sliced = 1, Filled = 2 };
  enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1, Radial360 = 4 };
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
  // Radial360: 0 bottom, 1 right, 2 top, 3 left (where the filled part starts).
  ImageType Type = ImageType::Simple;
  FillMethod Method = FillMethod::Horizontal;
  int32_t FillOrigin = 0;
  bool FillClockwise = true;
  bool PreserveAspect = false;
  bool FillCenter = true;

  void Fields(FieldVisitor& v) override;
  void Awake() override;

  const std::shared_ptr<Sprite>& GetSprite() const { return _sprite; }
  void SetSprite(std::shared_ptr<Sprite> sprite);
  // Looks the sprite up in the SpriteCatalog; an unknown name leaves no sprite.
  void SetSpriteName(const std::string& name);
  float FillAmount() const { return _fillAmount; }
  void SetFillAmount(float amount);

  // The sprite's natural size in canvas units; (0, 0) without a sprite.
  Vector2 NaturalSize() const;
  // Resizes the rectangle to NaturalSize() with the anchors as they are.
  void SetNativeSize();

  void Populate(UiMeshBuilder& out, const Color& tint) override;

 private:
  Vector2 SpriteUV(Vector2 spritePixel) const;
  Vector2 UVAt(const UiRect& rect, Vector2 p) const;
  UiRect DrawRect(const UiRect& rect) const;
  void PopulateSliced(UiMeshBuilder& out, const UiRect& rect, const Color& tint);
  void PopulateFilled(UiMeshBuilder& out, const UiRect& rect, const Color& tint);
  void PopulateRadial(UiMeshBuilder& out, const UiRect& rect, const Color& tint);

  std::shared_ptr<Sprite> _sprite;
  std::string _spriteName;
  float _fillAmount = 1;
};

// The member names templates may write for these enumerations (engine/core/EnumNames.h).
inline constexpr EnumName kImageTypeNames[] = {{"Simple", 0}, {"Sliced", 1}, {"Filled", 2}};
constexpr std::span<const EnumName> EnumNames(UiImage::ImageType) {
  return kImageTypeNames;
}
inline constexpr EnumName kFillMethodNames[] = {
    {"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 4}};
constexpr std::span<const EnumName> EnumNames(UiImage::FillMethod) {
  return kFillMethodNames;
}

}  // namespace engine
