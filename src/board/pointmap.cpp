#include "board/pointmap.h"

#include <cstddef>
#include <limits>

#include "board/side.h"
#include "board/vectorstate.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelmora {

#if defined(__SSE2__)
namespace {

constexpr double kMin = std::numeric_limits<std::int32_t>::min();
constexpr double kMax = std::numeric_limits<std::int32_t>::max();

// Round for two values: NaN to 0, then clamped, then converted in the default rounding mode,
// halves to even, as Round's sum rounds.
inline __m128i RoundPair(__m128d v) {
  v = _mm_and_pd(v, _mm_cmpord_pd(v, v));
  v = _mm_min_pd(_mm_max_pd(v, _mm_set1_pd(kMin)), _mm_set1_pd(kMax));
  return _mm_cvtpd_epi32(v);
}

}  // namespace

void MapPoints(const Mapping& map, std::span<const BoardPoint> points, PixelPoint* out) {
  ClearUpperVectorState();
  const PointMapping m(map);
  const __m128d scale = _mm_set_pd(m.scaleY, m.scaleX);
  const __m128d offset = _mm_set_pd(m.offsetY, m.offsetX);
  static_assert(sizeof(BoardPoint) == 2 * sizeof(double) && sizeof(PixelPoint) == 8);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const __m128d v = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(&points[i].x), scale), offset);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&out[i]), RoundPair(v));
  }
}

void MapBoxes(const Mapping& map, std::span<const BoardBox> boxes, std::int32_t margin,
              PixelRect* out) {
  ClearUpperVectorState();
  const PointMapping m(map);
  const __m128d scaleX = _mm_set1_pd(m.scaleX), offsetX = _mm_set1_pd(m.offsetX);
  const __m128d scaleY = _mm_set1_pd(m.scaleY), offsetY = _mm_set1_pd(m.offsetY);
  // The margin is added to the rounded whole numbers as doubles, where the sum is exact, and the
  // sum saturates as SatAdd does.
  const __m128d grow = _mm_set_pd(double(margin), -double(margin));
  const __m128d lo = _mm_set1_pd(kMin), hi = _mm_set1_pd(kMax);
  const bool top = map.kind == SideKind::Top;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const BoardBox& b = boxes[i];
    const __m128d xs = _mm_add_pd(_mm_mul_pd(_mm_set_pd(b.x2, b.x1), scaleX), offsetX);
    // The upper edge first: y2 on the top side, y1 on the bottom one.
    const __m128d ys = _mm_add_pd(
        _mm_mul_pd(top ? _mm_set_pd(b.y1, b.y2) : _mm_set_pd(b.y2, b.y1), scaleY), offsetY);
    const auto grown = [&](__m128d v) {
      const __m128d whole = _mm_cvtepi32_pd(RoundPair(v));
      return _mm_cvtpd_epi32(_mm_min_pd(_mm_max_pd(_mm_add_pd(whole, grow), lo), hi));
    };
    const __m128i x = grown(xs), y = grown(ys);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&out[i]), _mm_unpacklo_epi32(x, y));
  }
}

#else

void MapPoints(const Mapping& map, std::span<const BoardPoint> points, PixelPoint* out) {
  const PointMapping m(map);
  for (std::size_t i = 0; i < points.size(); ++i)
    out[i] = {m.RoundedX(points[i].x), m.RoundedY(points[i].y)};
}

void MapBoxes(const Mapping& map, std::span<const BoardBox> boxes, std::int32_t margin,
              PixelRect* out) {
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const BoardBox& b = boxes[i];
    const PixelBox p = MapBox(map, b.x1, b.x2, b.y1, b.y2, margin);
    out[i] = {p.left, p.upper, p.right, p.lower};
  }
}

#endif

}  // namespace zelmora
