#include "src/gameplay/BoardDrop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace Game {

namespace {

// The grid cell, `spacing` wide, that holds a point across.
int64_t CellKey(int64_t x, int64_t z) {
  return (x << 32) ^ (z & 0xffffffff);
}

int64_t CellOf(float v, float spacing) {
  return static_cast<int64_t>(std::floor(v / spacing));
}

}  // namespace

void BoardDrop::Start(std::vector<Entry> entries, int perFrame) {
  _pending.assign(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
  _perFrame = perFrame;
}

std::vector<BoardDrop::Entry> BoardDrop::TakeBatch() {
  const size_t count =
      _perFrame > 0 ? std::min(_pending.size(), static_cast<size_t>(_perFrame)) : _pending.size();
  std::vector<Entry> batch;
  batch.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    batch.push_back(std::move(_pending.front()));
    _pending.pop_front();
  }
  return batch;
}

std::vector<engine::Vector3> BoardDrop::Spread(std::vector<engine::Vector3> points, float spacing) {
  if (!(spacing > 0)) return points;
  // Points placed so far, by the grid cell they lie in across: only the 3 x 3 cells around a
  // point can hold one closer than `spacing`.
  std::unordered_map<int64_t, std::vector<size_t>> cells;
  std::vector<float> heights;
  for (size_t i = 0; i < points.size(); ++i) {
    engine::Vector3& p = points[i];
    const int64_t cx = CellOf(p.x, spacing);
    const int64_t cz = CellOf(p.z, spacing);
    heights.clear();
    for (int64_t x = cx - 1; x <= cx + 1; ++x) {
      for (int64_t z = cz - 1; z <= cz + 1; ++z) {
        auto found = cells.find(CellKey(x, z));
        if (found == cells.end()) continue;
        for (size_t j : found->second) {
          const float dx = points[j].x - p.x;
          const float dz = points[j].z - p.z;
          if (dx * dx + dz * dz < spacing * spacing) heights.push_back(points[j].y);
        }
      }
    }
    // The lowest height from the drawn one up that keeps `spacing` from every neighbour:
    // going up through the neighbours from below, each one too close lifts the point to just
    // above it; the first one far enough above ends the search.
    std::sort(heights.begin(), heights.end());
    for (float h : heights) {
      if (h + spacing <= p.y) continue;
      if (h - spacing >= p.y) break;
      p.y = h + spacing;
    }
    cells[CellKey(cx, cz)].push_back(i);
  }
  return points;
}

}  // namespace Game
