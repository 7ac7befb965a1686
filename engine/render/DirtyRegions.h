#pragma once

#include <vector>

namespace engine {

// A rectangle of whole pixels of the render target, [X0, X1) × [Y0, Y1), origin bottom-left
// as GL counts them.
struct PixelBox {
  int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;

  bool Empty() const { return X1 <= X0 || Y1 <= Y0; }
  long long Area() const { return Empty() ? 0 : static_cast<long long>(X1 - X0) * (Y1 - Y0); }
  bool Overlaps(const PixelBox& o) const {
    return X0 < o.X1 && o.X0 < X1 && Y0 < o.Y1 && o.Y0 < Y1;
  }
  PixelBox Union(const PixelBox& o) const;
  PixelBox Intersection(const PixelBox& o) const;
};

// The parts of a kept scene image a frame must draw again: the screen boxes of what moved,
// came, went or changed look, where it was and where it is. Boxes are clipped to the
// target; overlapping boxes merge (drawing a pixel twice in one frame costs twice), and
// when more than MaxBoxes are left the two whose union wastes least merge until they fit,
// since each box costs a pass of its own. Once they cover too much of the target the
// caller draws it whole (Whole()). Plain CPU data, one frame's worth.
class DirtyRegions {
 public:
  static constexpr int MaxBoxes = 6;
  // Boxes covering more than this share of the target draw it whole instead.
  static constexpr double WholeShare = 0.55;

  DirtyRegions(int width, int height);

  // Marks a box, in pixels, grown outwards to whole pixels and clipped to the target.
  void Add(float x0, float y0, float x1, float y1);
  void AddWhole() { _whole = true; }

  // Merges the boxes as described above; call once after the last Add.
  void Finish();

  bool Whole() const { return _whole; }
  bool Empty() const { return !_whole && _boxes.empty(); }
  // The boxes to draw (after Finish; empty when Whole()).
  const std::vector<PixelBox>& Boxes() const { return _boxes; }

 private:
  int _width, _height;
  bool _whole = false;
  std::vector<PixelBox> _boxes;
};

}  // namespace engine
