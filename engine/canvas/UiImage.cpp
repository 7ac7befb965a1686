/*
 * Turns a sprite, or a plain rectangle when there is none, into quads and triangles for the mesh
 * builder. Populate takes the laid-out rectangle and picks the stretched, nine-slice or filled
 * path; for the simple and filled types DrawRect may first shrink it to the sprite's proportions.
 * Texture coordinates pass through SpriteUV, which maps sprite pixels counted from the bottom-left
 * into the texture. The fill amount is clamped to 0..1 in Awake and in its setter.
 */
#include "engine/canvas/UiImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/canvas/RectTransform.h"
#include "engine/canvas/SpriteCatalog.h"
#include "engine/canvas/UiMeshBuilder.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/FieldVisitor.h"

namespace engine {
namespace {
constexpr float kTwoPi = 6.283185307179586f;
}

void UiImage::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v.Field("sprite", _spriteName);
  v.Enum("imageType", Type);
  v.Enum("fillMethod", Method);
  v.Field("fillOrigin", FillOrigin);
  v.Field("fillClockwise", FillClockwise);
  v.Field("fillAmount", _fillAmount);
  v.Field("preserveAspect", PreserveAspect);
  v.Field("fillCenter", FillCenter);
}

void UiImage::Awake() {
  // Fields writes the member directly, past the clamp in SetFillAmount, so the range is enforced
  // here.
  _fillAmount = std::clamp(_fillAmount, 0.0f, 1.0f);
  // A sprite set before Awake wins over the name.
  if (!_sprite && !_spriteName.empty()) _sprite = SpriteCatalog::Find(_spriteName);
}

void UiImage::SetSprite(std::shared_ptr<Sprite> sprite) {
  _sprite = std::move(sprite);
  _spriteName = _sprite ? _sprite->Name : std::string();
}

void UiImage::SetSpriteName(const std::string& name) {
  _spriteName = name;
  _sprite = SpriteCatalog::Find(name);
}

void UiImage::SetFillAmount(float amount) {
  _fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

Vector2 UiImage::NaturalSize() const {
  if (!_sprite || _sprite->PixelsPerUnit <= 0) return {0, 0};
  // At 50 pixels per unit a 64-pixel side becomes 64 * (100 / 50) = 128 canvas units.
  return _sprite->Size() * (100.0f / _sprite->PixelsPerUnit);
}

void UiImage::SetNativeSize() {
  auto* rt = Rect();
  if (!rt || !_sprite) return;
  Vector2 size = NaturalSize();
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
}

Vector2 UiImage::SpriteUV(Vector2 px) const {
  if (!_sprite || !_sprite->Texture || _sprite->Texture->Width() <= 0 ||
      _sprite->Texture->Height() <= 0)
    return {px.x, 1.0f - px.y};  // no texture: unit square, v down
  // px is measured from the sprite's bottom-left in pixels; textures count rows from the top.
  float w = static_cast<float>(_sprite->Texture->Width());
  float h = static_cast<float>(_sprite->Texture->Height());
  // Rect holds x, y, width, height with y counted from the top. With y 32 and height 64 in a
  // texture 256 high, the sprite's bottom gives 96 / 256 = 0.375 and its top 32 / 256 = 0.125.
  return {(_sprite->Rect.x + px.x) / w, (_sprite->Rect.y + _sprite->Rect.w - px.y) / h};
}

// UV of a local point p inside the drawn rectangle, for a sprite stretched over it.
Vector2 UiImage::UVAt(const UiRect& rect, Vector2 p) const {
  // The position as a fraction of the rectangle; a side of zero length gives 0 instead of a
  // division by zero.
  Vector2 f{rect.Width > 0 ? (p.x - rect.X) / rect.Width : 0,
            rect.Height > 0 ? (p.y - rect.Y) / rect.Height : 0};
  Vector2 size = _sprite ? _sprite->Size() : Vector2(1);
  return SpriteUV(f * size);
}

UiRect UiImage::DrawRect(const UiRect& rect) const {
  if (!PreserveAspect || !_sprite || _sprite->Rect.z <= 0 || _sprite->Rect.w <= 0) return rect;
  float aspect = _sprite->Rect.z / _sprite->Rect.w;
  UiRect r = rect;
  // A 200 x 100 rectangle with a square sprite has ratio 2 > 1, so the width drops to 100 and X
  // moves by 50 to stay centred.
  if (rect.Width / std::max(rect.Height, 1e-6f) > aspect) {
    r.Width = rect.Height * aspect;
    r.X = rect.X + (rect.Width - r.Width) * 0.5f;
  } else {
    r.Height = rect.Width / aspect;
    r.Y = rect.Y + (rect.Height - r.Height) * 0.5f;
  }
  return r;
}

void UiImage::Populate(UiMeshBuilder& out, const Color& tint) {
  auto* rt = Rect();
  if (!rt) return;
  UiRect rect = rt->LaidOutRect();
  switch (Type) {
    case ImageType::Sliced:
      if (_sprite && _sprite->HasBorder()) {
        PopulateSliced(out, rect, tint);
        return;
      }
      // Without a border there is nothing to slice, so the sprite is stretched over the whole
      // rectangle; PreserveAspect is not applied to this type.
      break;
    case ImageType::Filled:
      PopulateFilled(out, DrawRect(rect), tint);
      return;
    case ImageType::Simple:
      break;
  }
  UiRect r = Type == ImageType::Simple ? DrawRect(rect) : rect;
  out.AddRect(_sprite ? _sprite->Texture : nullptr, r, UVAt(r, r.Min()), UVAt(r, r.Max()), tint);
}

void UiImage::PopulateSliced(UiMeshBuilder& out, const UiRect& rect, const Color& tint) {
  const Sprite& s = *_sprite;
  float unit = s.PixelsPerUnit > 0 ? 100.0f / s.PixelsPerUnit : 1.0f;
  // Borders in local units: left, bottom, right, top; shrunk together when the
  // rectangle is smaller than they are.
  Vector4 b = s.Border * unit;
  // With borders of 20 + 20 in a width of 30, sx is 0.75: each border becomes 15 and the middle
  // column has no width left.
  float sx = (b.x + b.z) > rect.Width && (b.x + b.z) > 0 ? rect.Width / (b.x + b.z) : 1.0f;
  float sy = (b.y + b.w) > rect.Height && (b.y + b.w) > 0 ? rect.Height / (b.y + b.w) : 1.0f;
  float xs[4] = {rect.X, rect.X + b.x * sx, rect.X + rect.Width - b.z * sx, rect.X + rect.Width};
  float ys[4] = {rect.Y, rect.Y + b.y * sy, rect.Y + rect.Height - b.w * sy, rect.Y + rect.Height};
  // The cuts in sprite pixels are not scaled by sx or sy, so a shrunk border still shows its whole
  // artwork.
  float us[4] = {0, s.Border.x, s.Rect.z - s.Border.z, s.Rect.z};
  float vs[4] = {0, s.Border.y, s.Rect.w - s.Border.w, s.Rect.w};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !FillCenter) continue;
      UiRect cell = UiRect::MinMax({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]});
      // AddRect drops cells without area, such as those of a zero border or a collapsed middle.
      out.AddRect(s.Texture, cell, SpriteUV({us[i], vs[j]}), SpriteUV({us[i + 1], vs[j + 1]}),
                  tint);
    }
}

void UiImage::PopulateFilled(UiMeshBuilder& out, const UiRect& rect, const Color& tint) {
  if (_fillAmount <= 0) return;
  if (Method == FillMethod::Radial360) {
    PopulateRadial(out, rect, tint);
    return;
  }
  UiRect r = rect;
  if (Method == FillMethod::Horizontal) {
    r.Width = rect.Width * _fillAmount;
    // Origin 1 anchors the part at the far edge: width 200 at amount 0.25 gives a strip 50 wide
    // starting 150 in.
    if (FillOrigin == 1) r.X = rect.X + rect.Width - r.Width;
  } else {
    r.Height = rect.Height * _fillAmount;
    if (FillOrigin == 1) r.Y = rect.Y + rect.Height - r.Height;
  }
  // Coordinates are taken against the full rectangle, so the fill uncovers the sprite rather than
  // squeezing it; that strip spans 0.75 to 1 of the sprite's width.
  out.AddRect(_sprite ? _sprite->Texture : nullptr, r, UVAt(rect, r.Min()), UVAt(rect, r.Max()),
              tint);
}

void UiImage::PopulateRadial(UiMeshBuilder& out, const UiRect& rect, const Color& tint) {
  Vector2 c = rect.Center();
  float hw = rect.Width * 0.5f, hh = rect.Height * 0.5f;
  if (hw <= 0 || hh <= 0) return;
  static const float kOriginAngle[4] = {-kTwoPi / 4, 0, kTwoPi / 4, kTwoPi / 2};
  float start = kOriginAngle[std::clamp(FillOrigin, 0, 3)];
  // Local y points up, so growing angles turn counter-clockwise and clockwise needs the minus
  // sign.
  float dir = FillClockwise ? -1.0f : 1.0f;
  float span = _fillAmount * kTwoPi;

  // Split the sweep where it passes a corner, so every piece lies along one edge and is
  // an exact triangle from the centre.
  std::vector<float> cuts{0.0f, span};
  for (Vector2 corner : {Vector2(hw, hh), Vector2(-hw, hh), Vector2(-hw, -hh), Vector2(hw, -hh)}) {
    float a = std::atan2(corner.y, corner.x);
    // Distance swept from the start to this corner. In a square filled clockwise from the top, the
    // top-right corner gives -(45 - 90) = 45 degrees; at amount 0.25 the cuts are 0, 45 and 90,
    // hence two triangles.
    float s = std::fmod(dir * (a - start), kTwoPi);
    // fmod keeps the sign of its input, so corners behind the start are moved into the 0 to
    // full-turn range.
    if (s < 0) s += kTwoPi;
    if (s > 0 && s < span) cuts.push_back(s);
  }
  std::sort(cuts.begin(), cuts.end());
  auto boundary = [&](float s) {
    float a = start + dir * s;
    Vector2 d{std::cos(a), std::sin(a)};
    // Follows the ray to whichever edge it meets first; the huge value rules out edges the ray
    // runs parallel to.
    float t = std::min(std::abs(d.x) > 1e-7f ? hw / std::abs(d.x) : 1e30f,
                       std::abs(d.y) > 1e-7f ? hh / std::abs(d.y) : 1e30f);
    return c + d * t;
  };
  auto texture = _sprite ? _sprite->Texture : nullptr;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    // Skips slivers, as when the sweep ends almost exactly on a corner.
    if (cuts[i + 1] - cuts[i] <= 1e-7f) continue;
    Vector2 p[3] = {c, boundary(cuts[i]), boundary(cuts[i + 1])};
    Vector2 uv[3] = {UVAt(rect, p[0]), UVAt(rect, p[1]), UVAt(rect, p[2])};
    out.AddTriangle(texture, p, uv, tint);
  }
}

}  // namespace engine
