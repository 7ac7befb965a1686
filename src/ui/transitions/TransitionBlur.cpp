/*
 * Takes a screenshot of the old screen, shrinks it and shows it through an overlay quad with a
 * growing box blur. Enter creates the quad and requests the picture, which arrives later through a
 * callback into the shared slot _picture. Step advances the time and redraws once the slot is
 * filled, and End empties the slot and removes the effect.
 */
#include "src/ui/transitions/TransitionBlur.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Color.h"
#include "engine/gfx/Image.h"
#include "src/ui/SceneDirector.h"
#include "src/ui/transitions/ScreenOverlayQuad.h"
#include "src/ui/transitions/TransitionEffects.h"

namespace Velmoth::Common {

namespace {

// One pass of a running-sum box blur along rows (step 4) or columns (step 4 * width).
void BoxPass(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, int count, int length,
             size_t lineStride, size_t pixelStride, int radius) {
  for (int line = 0; line < count; ++line) {
    const size_t base = static_cast<size_t>(line) * lineStride;
    for (int c = 0; c < 4; ++c) {
      auto at = [&](int i) {
        // Positions past either end repeat the edge pixel, so each window holds the full 2 *
        // radius + 1 samples and the divisor stays constant.
        i = std::clamp(i, 0, length - 1);
        return static_cast<int>(in[base + static_cast<size_t>(i) * pixelStride + c]);
      };
      int sum = 0;
      for (int i = -radius; i <= radius; ++i) sum += at(i);
      const int width = 2 * radius + 1;
      for (int i = 0; i < length; ++i) {
        out[base + static_cast<size_t>(i) * pixelStride + c] = static_cast<uint8_t>(sum / width);
        // Slides the window by one pixel, so the cost doesn't grow with the radius. With radius 1
        // and the values 0, 30, 60 the sums are 30, 90, 150 and the results 10, 30, 50.
        sum += at(i + radius + 1) - at(i - radius);
      }
    }
  }
}

}  // namespace

std::shared_ptr<engine::Image> TransitionBlur::Blur(const engine::Image& src, int radius) {
  auto out = std::make_shared<engine::Image>(src);
  if (radius <= 0 || src.Width() <= 0 || src.Height() <= 0) return out;
  std::vector<uint8_t> tmp(src.Pixels().size());
  const int w = src.Width(), h = src.Height();
  BoxPass(src.Pixels(), tmp, h, w, static_cast<size_t>(w) * 4, 4, radius);
  // The column pass reads the row pass's result, which together gives a square box. A pass can't
  // work in place, because its sum still subtracts source values behind the write position.
  BoxPass(tmp, out->Pixels(), w, h, 4, static_cast<size_t>(w) * 4, radius);
  out->Touch();
  return out;
}

void TransitionBlur::Enter() {
  _objEffect = CreateOverlayEffect("TransitionBlur", _material);
  if (!_material) return;
  _material->Visible = false;
  _material->Tint = engine::Color::White();
  _picture = std::make_shared<std::shared_ptr<engine::Image>>();
  // Held weakly so that a picture arriving after End finds the slot gone and is dropped.
  std::weak_ptr<std::shared_ptr<engine::Image>> slot = _picture;
  SceneDirector::GetScreenshotTexture([slot](std::shared_ptr<engine::Image> picture) {
    auto s = slot.lock();
    if (!s || !picture) return;
    // Blurred at a quarter of the screen's size: the blur hides the lost detail and each
    // step stays cheap; the overlay stretches it back with filtering.
    auto small = engine::Image::Create(std::max(1, picture->Width() / 4),
                                       std::max(1, picture->Height() / 4));
    const auto& in = picture->Pixels();
    auto& out = small->Pixels();
    for (int y = 0; y < small->Height(); ++y)
      for (int x = 0; x < small->Width(); ++x)
        for (int c = 0; c < 4; ++c) {
          int sum = 0;
          for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < 4; ++dx) {
              // The clamp matters only for pictures under 4 pixels wide or high; it keeps 16
              // samples per output pixel.
              int sx = std::min(x * 4 + dx, picture->Width() - 1);
              int sy = std::min(y * 4 + dy, picture->Height() - 1);
              sum += in[(static_cast<size_t>(sy) * picture->Width() + sx) * 4 + c];
            }
          out[(static_cast<size_t>(y) * small->Width() + x) * 4 + c] =
              static_cast<uint8_t>(sum / 16);
        }
    small->LinearFilter = true;
    *s = std::move(small);
  });
}

bool TransitionBlur::Step(float dt) {
  if (_firstTick) {
    _firstTick = false;
    _elapsed = 0;
  } else {
    _elapsed += dt;
  }
  float t = duration > 0 ? _elapsed / duration : 1.0f;
  // With the default range, half the duration gives 0.25 * 0.01 = 0.0025, which on a picture 480
  // pixels wide is 1.2, rounded to radius 1.
  _blurSize = blurMin + std::min(t * t, 1.0f) * (blurMax - blurMin);
  if (_material && _picture && *_picture) {
    const engine::Image& picture = **_picture;
    int radius = static_cast<int>(std::lround(_blurSize * static_cast<float>(picture.Width())));
    // Blurring again is worthwhile only when the rounded radius changes.
    if (radius != _shownRadius || !_material->Texture) {
      _material->Texture = Blur(picture, radius);
      _shownRadius = radius;
    }
    _material->Visible = true;
  }
  return _elapsed >= duration;
}

void TransitionBlur::End() {
  _picture.reset();
  DestroyOverlayEffect(_objEffect);
  _material = nullptr;
}

}  // namespace Velmoth::Common
