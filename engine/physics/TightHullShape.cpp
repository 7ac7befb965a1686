/*
 * Finds a hull's farthest point along a direction and its world bounds from a cached copy of the
 * scaled points. CachePoints fills three float columns, padded to a multiple of four, and an
 * unpadded list of whole points; the support search and RowRange scan the columns with SSE2 or a
 * plain loop. The cache does not follow later changes, so it has to be filled again after points
 * are added or the local scaling changes. getAabb compares only the point counts, and turns the
 * raw points itself when they differ.
 */
#include "engine/physics/TightHullShape.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

void TightHullShape::CachePoints() {
  int n = getNumPoints();
  // Rounds up to a multiple of four, so 5 points take 8 slots and 8 stay 8; four-wide loads then
  // end exactly at the end of the columns.
  size_t padded = (static_cast<size_t>(n) + 3) & ~size_t{3};
  _x.assign(padded, 0);
  _y.assign(padded, 0);
  _z.assign(padded, 0);
  _points.resize(static_cast<size_t>(n));
  const btVector3* points = getUnscaledPoints();
  for (size_t i = 0; i < padded; ++i) {
    // The tail repeats the first point, which never beats it.
    btVector3 p =
        n > 0 ? points[i < static_cast<size_t>(n) ? i : 0] * getLocalScaling() : btVector3(0, 0, 0);
    if (i < static_cast<size_t>(n)) _points[i] = p;
    _x[i] = p.x();
    _y[i] = p.y();
    _z[i] = p.z();
  }
}

btVector3 TightHullShape::localGetSupportingVertexWithoutMargin(const btVector3& dir) const {
  if (_points.empty()) return btVector3(0, 0, 0);
  size_t count = _x.size();
  size_t best = 0;
#if defined(__SSE2__)
  __m128 dx = _mm_set1_ps(dir.x()), dy = _mm_set1_ps(dir.y()), dz = _mm_set1_ps(dir.z());
  __m128 top = _mm_set1_ps(-FLT_MAX);
  __m128i topIndex = _mm_setzero_si128();
  __m128i index = _mm_setr_epi32(0, 1, 2, 3);
  const __m128i step = _mm_set1_epi32(4);
  for (size_t i = 0; i < count; i += 4) {
    __m128 dot = _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&_x[i]), dx), _mm_mul_ps(_mm_loadu_ps(&_y[i]), dy)),
        _mm_mul_ps(_mm_loadu_ps(&_z[i]), dz));
    // The strict comparison keeps the earlier index when a later point in the same lane is equally
    // far.
    __m128i above = _mm_castps_si128(_mm_cmpgt_ps(dot, top));
    top = _mm_max_ps(top, dot);
    // Lanes set in the mask take the new index and the others keep theirs; SSE2 has no blend
    // instruction, so it is put together from and, andnot and or.
    topIndex = _mm_or_si128(_mm_and_si128(above, index), _mm_andnot_si128(above, topIndex));
    index = _mm_add_epi32(index, step);
  }
  // Swapping neighbours and then halves spreads the largest value to every lane: 3 7 5 1 becomes 7
  // 7 5 5, then 7 7 7 7.
  __m128 m = _mm_max_ps(top, _mm_shuffle_ps(top, top, _MM_SHUFFLE(2, 3, 0, 1)));
  m = _mm_max_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
  // One bit for each lane that reached the maximum. Padding can tie too: with 5 points, slots 5 to
  // 7 repeat point 0, so when that point alone is farthest all four bits are set and the smallest
  // index, 0, is chosen below.
  auto lanes = static_cast<unsigned>(_mm_movemask_ps(_mm_cmpeq_ps(top, m)));
  alignas(16) int32_t indices[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(indices), topIndex);
  best = static_cast<size_t>(indices[__builtin_ctz(lanes)]);
  // Several lanes tie only on symmetric hulls: the first point wins, as in Bullet.
  for (lanes &= lanes - 1; lanes; lanes &= lanes - 1)
    best = std::min(best, static_cast<size_t>(indices[__builtin_ctz(lanes)]));
#else
  float bestDot = -FLT_MAX;
  for (size_t i = 0; i < count; ++i) {
    float dot = _x[i] * dir.x() + _y[i] * dir.y() + _z[i] * dir.z();
    // Strict here as well, so the first of equally far points wins, as in the SSE2 branch.
    if (dot > bestDot) {
      bestDot = dot;
      best = i;
    }
  }
#endif
  // An index in the padding stands for point 0, which is what the fallback returns.
  return _points[best < _points.size() ? best : 0];
}

void TightHullShape::batchedUnitVectorGetSupportingVertexWithoutMargin(const btVector3* dirs,
                                                                       btVector3* out,
                                                                       int count) const {
  for (int i = 0; i < count; ++i) out[i] = localGetSupportingVertexWithoutMargin(dirs[i]);
}

void TightHullShape::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const {
  const btMatrix3x3& basis = t.getBasis();
  // A hull without points keeps these zeros, so its bounds are the origin widened by the margin.
  btVector3 lo(0, 0, 0), hi(0, 0, 0);
  if (_points.size() == static_cast<size_t>(getNumPoints()) && !_points.empty()) {
    // A turned point's coordinate on a world axis is the matching basis row dotted with the point,
    // so one scan per row gives that axis's range.
    for (int axis = 0; axis < 3; ++axis) {
      float low, high;
      RowRange(basis[axis], low, high);
      lo[axis] = low;
      hi[axis] = high;
    }
  } else if (getNumPoints() > 0) {
    // Points not cached yet: turned one by one.
    const btVector3& scale = getLocalScaling();
    const btVector3* points = getUnscaledPoints();
    lo = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    hi = -lo;
    for (int i = 0; i < getNumPoints(); ++i) {
      btVector3 w = basis * (points[i] * scale);
      lo.setMin(w);
      hi.setMax(w);
    }
  }
  btVector3 margin(getMargin(), getMargin(), getMargin());
  aabbMin = t.getOrigin() + lo - margin;
  aabbMax = t.getOrigin() + hi + margin;
}

// Needs a filled cache: with empty columns the start values would come back, low above high.
void TightHullShape::RowRange(const btVector3& row, float& low, float& high) const {
  // Four points at a time over the columns (the padded tail repeats the first point).
  size_t count = _x.size();
#if defined(__SSE2__)
  __m128 rx = _mm_set1_ps(row.x()), ry = _mm_set1_ps(row.y()), rz = _mm_set1_ps(row.z());
  __m128 top = _mm_set1_ps(-FLT_MAX), bottom = _mm_set1_ps(FLT_MAX);
  for (size_t i = 0; i < count; i += 4) {
    __m128 dot = _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&_x[i]), rx), _mm_mul_ps(_mm_loadu_ps(&_y[i]), ry)),
        _mm_mul_ps(_mm_loadu_ps(&_z[i]), rz));
    top = _mm_max_ps(top, dot);
    bottom = _mm_min_ps(bottom, dot);
  }
  // Each lane has tracked only its own quarter of the points, so the four results are folded into
  // one here.
  alignas(16) float tops[4], bottoms[4];
  _mm_store_ps(tops, top);
  _mm_store_ps(bottoms, bottom);
  high = std::max(std::max(tops[0], tops[1]), std::max(tops[2], tops[3]));
  low = std::min(std::min(bottoms[0], bottoms[1]), std::min(bottoms[2], bottoms[3]));
#else
  high = -FLT_MAX;
  low = FLT_MAX;
  for (size_t i = 0; i < count; ++i) {
    float dot = _x[i] * row.x() + _y[i] * row.y() + _z[i] * row.z();
    high = std::max(high, dot);
    low = std::min(low, dot);
  }
#endif
}

}  // namespace engine
