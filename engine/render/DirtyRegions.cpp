/*
 * Collects the changed pixel boxes of a picture and reduces them to a short list without overlaps,
 * or to a flag saying that everything must be redrawn. Add clamps and stores boxes, then Finish
 * merges them, so Finish comes after the last Add. Once the flag is set, Add ignores further boxes
 * and Finish leaves the list empty.
 */
#include "engine/render/DirtyRegions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

PixelBox PixelBox::Union(const PixelBox& o) const {
  if (Empty()) return o;
  if (o.Empty()) return *this;
  return {std::min(X0, o.X0), std::min(Y0, o.Y0), std::max(X1, o.X1), std::max(Y1, o.Y1)};
}

PixelBox PixelBox::Intersection(const PixelBox& o) const {
  return {std::max(X0, o.X0), std::max(Y0, o.Y0), std::min(X1, o.X1), std::min(Y1, o.Y1)};
}

DirtyRegions::DirtyRegions(int width, int height)
    : _width(std::max(width, 1)), _height(std::max(height, 1)) {}

void DirtyRegions::Add(float x0, float y0, float x1, float y1) {
  if (_whole) return;
  // A box that is not a number anywhere cannot be placed: draw everything rather than
  // leave a stale picture.
  if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) {
    _whole = true;
    return;
  }
  // Clamps before the cast, because converting a float outside the range of int is undefined.
  auto clampX = [&](float v) { return static_cast<int>(std::clamp(v, 0.0f, float(_width))); };
  auto clampY = [&](float v) { return static_cast<int>(std::clamp(v, 0.0f, float(_height))); };
  // Rounds outwards so partly covered pixels count: x from 3.5 to 1.2 becomes 1 to 4.
  PixelBox box{clampX(std::floor(std::min(x0, x1))), clampY(std::floor(std::min(y0, y1))),
               clampX(std::ceil(std::max(x0, x1))), clampY(std::ceil(std::max(y0, y1)))};
  if (!box.Empty()) _boxes.push_back(box);
}

void DirtyRegions::Finish() {
  if (_whole) {
    _boxes.clear();
    return;
  }
  // Merge overlapping boxes until none overlap (a merge can make a box reach a new one).
  for (bool merged = true; merged;) {
    merged = false;
    // Each merge restarts the scan, as the grown box may now reach one already passed. It ends
    // because every merge removes a box.
    for (size_t i = 0; i < _boxes.size() && !merged; ++i)
      for (size_t k = i + 1; k < _boxes.size(); ++k)
        if (_boxes[i].Overlaps(_boxes[k])) {
          _boxes[i] = _boxes[i].Union(_boxes[k]);
          _boxes.erase(_boxes.begin() + static_cast<std::ptrdiff_t>(k));
          merged = true;
          break;
        }
  }
  while (_boxes.size() > static_cast<size_t>(MaxBoxes)) {
    size_t bestI = 0, bestK = 1;
    long long bestWaste = std::numeric_limits<long long>::max();
    for (size_t i = 0; i < _boxes.size(); ++i)
      for (size_t k = i + 1; k < _boxes.size(); ++k) {
        // Pixels the union adds that neither box needs. Two 10x10 boxes side by side with a gap of
        // 2 give 220 - 100 - 100 = 20.
        long long waste = _boxes[i].Union(_boxes[k]).Area() - _boxes[i].Area() - _boxes[k].Area();
        if (waste < bestWaste) {
          bestWaste = waste;
          bestI = i;
          bestK = k;
        }
      }
    _boxes[bestI] = _boxes[bestI].Union(_boxes[bestK]);
    _boxes.erase(_boxes.begin() + static_cast<std::ptrdiff_t>(bestK));
    // The union may now overlap a third box: fold those in as well.
    for (size_t k = 0; k < _boxes.size();) {
      if (k != bestI && _boxes[bestI].Overlaps(_boxes[k])) {
        _boxes[bestI] = _boxes[bestI].Union(_boxes[k]);
        _boxes.erase(_boxes.begin() + static_cast<std::ptrdiff_t>(k));
        // Erasing an earlier element shifts the merged box down by one.
        if (k < bestI) --bestI;
        k = 0;
      } else {
        ++k;
      }
    }
  }
  long long area = 0;
  for (const PixelBox& b : _boxes) area += b.Area();
  // No boxes overlap by now, so the sum counts each pixel once.
  if (static_cast<double>(area) >
      WholeShare * static_cast<double>(_width) * static_cast<double>(_height)) {
    _whole = true;
    _boxes.clear();
  }
}

}  // namespace engine
