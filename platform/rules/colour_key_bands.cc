#include "platform/rules/colour_key_bands.h"

#include <algorithm>
#include <cstring>

namespace velumo {
namespace {

// How many pixels of the row have the colour `rgb`: one pass with no
// branch, which the compiler runs several pixels at a time.
int count_of_colour(const std::uint32_t* row, int width, std::uint32_t rgb) {
  int count = 0;
  for (int x = 0; x < width; ++x) count += (row[x] & 0xFFFFFFu) == rgb ? 1 : 0;
  return count;
}

// Runs of the pixels whose colour is (`of_colour`) or is not `rgb`.
void runs_of_row(const std::uint32_t* row, int width, std::uint32_t rgb, bool of_colour,
                 std::vector<ShapeRun>& runs) {
  runs.clear();
  // Most rows are all of a kind: a page or a picture without the colour, or
  // the background beside a picture.
  const int of = count_of_colour(row, width, rgb);
  const int wanted_count = of_colour ? of : width - of;
  if (wanted_count == 0) return;
  if (wanted_count == width) {
    runs.push_back({0, width});
    return;
  }
  auto wanted = [&](int x) { return ((row[x] & 0xFFFFFFu) == rgb) == of_colour; };
  int x = 0;
  while (x < width) {
    while (x < width && !wanted(x)) ++x;
    if (x == width) break;
    const int begin = x;
    while (x < width && wanted(x)) ++x;
    runs.push_back({begin, x});
  }
}

// Turns rows of runs, given one after the other from row 0 down, into
// YX-banded rectangles: a row with the same runs as the one above it joins
// that row's band.
class Bands {
 public:
  void add_row(int y, const std::vector<ShapeRun>& row) {
    if (y > 0 && row == band_) {
      for (std::size_t i = band_start_; i < rects_.size(); ++i) ++rects_[i].height;
    } else {
      band_start_ = rects_.size();
      for (const ShapeRun& run : row) rects_.push_back({run.begin, y, run.end - run.begin, 1});
      band_ = row;
    }
  }
  std::vector<ShapeRect> take() { return std::move(rects_); }

 private:
  std::vector<ShapeRect> rects_;
  std::vector<ShapeRun> band_;  // runs of the band now open
  std::size_t band_start_ = 0;
};

std::vector<ShapeRect> banded_shape(const std::uint32_t* pixels, int width, int height, int stride,
                                    std::uint32_t rgb, bool of_colour) {
  Bands bands;
  std::vector<ShapeRun> row;
  rgb &= 0xFFFFFFu;
  for (int y = 0; y < height; ++y) {
    runs_of_row(pixels + static_cast<std::ptrdiff_t>(y) * stride, width, rgb, of_colour, row);
    bands.add_row(y, row);
  }
  return bands.take();
}

bool empty(const ShapeRect& r) { return r.width <= 0 || r.height <= 0; }

// Whether a and b overlap or share an edge.
bool touch(const ShapeRect& a, const ShapeRect& b) {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height &&
         b.y <= a.y + a.height;
}

ShapeRect bounding(const ShapeRect& a, const ShapeRect& b) {
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.width, b.x + b.width);
  const int bottom = std::max(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

// Sorts `runs` and merges those that overlap or touch.
void normalise(std::vector<ShapeRun>& runs) {
  std::sort(runs.begin(), runs.end(),
            [](const ShapeRun& a, const ShapeRun& b) { return a.begin < b.begin; });
  std::size_t kept = 0;
  for (const ShapeRun& run : runs) {
    if (run.begin >= run.end) continue;
    if (kept > 0 && run.begin <= runs[kept - 1].end) {
      runs[kept - 1].end = std::max(runs[kept - 1].end, run.end);
    } else {
      runs[kept++] = run;
    }
  }
  runs.resize(kept);
}

}  // namespace

std::vector<ShapeRect> shape_without_key(const std::uint32_t* pixels, int width, int height,
                                         int stride, std::uint32_t key_rgb) {
  return banded_shape(pixels, width, height, stride, key_rgb, /*of_colour=*/false);
}

std::vector<ShapeRect> shape_of_colour(const std::uint32_t* pixels, int width, int height,
                                       int stride, std::uint32_t rgb) {
  return banded_shape(pixels, width, height, stride, rgb, /*of_colour=*/true);
}

bool all_opaque(const std::uint32_t* pixels, int width, int height, int stride) {
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint32_t all = 0xFF000000u;  // one pass with no branch, as count_of_colour()
    for (int x = 0; x < width; ++x) all &= row[x];
    if (all != 0xFF000000u) return false;
  }
  return true;
}

RowSpan rows_that_differ(const std::uint32_t* a, const std::uint32_t* b, int width, int height,
                         int stride) {
  const auto bytes = static_cast<std::size_t>(std::max(width, 0)) * sizeof(std::uint32_t);
  auto differs = [&](int y) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * stride;
    return std::memcmp(a + at, b + at, bytes) != 0;
  };
  int first = 0;
  while (first < height && !differs(first)) ++first;
  if (first == height) return {0, 0};
  int end = height;
  while (!differs(end - 1)) --end;
  return {first, end};
}

ShapeRows::ShapeRows(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      rows_(static_cast<std::size_t>(height_)) {}

bool ShapeRows::replace(ShapeRect area, const std::vector<ShapeRect>& rects) {
  const ShapeRect inside = clip_to(area, width_, height_);
  if (empty(inside)) return false;
  const int left = inside.x, right = inside.x + inside.width;
  // The runs of `rects` in each row of the area, in the whole's columns:
  // row y's are fresh[first[y] .. first[y + 1]), counted first and then
  // placed, so that no row needs a list of its own.
  std::vector<int> first(static_cast<std::size_t>(inside.height) + 1, 0);
  struct Placed {
    int begin, end, top, bottom;
  };
  std::vector<Placed> placed;
  placed.reserve(rects.size());
  for (const ShapeRect& r : rects) {
    const ShapeRect at = clip_to({area.x + r.x, area.y + r.y, r.width, r.height}, width_, height_);
    const Placed p{std::max(at.x, left), std::min(at.x + at.width, right),
                   std::max(at.y, inside.y), std::min(at.y + at.height, inside.y + inside.height)};
    if (p.begin >= p.end || p.top >= p.bottom) continue;
    placed.push_back(p);
    for (int y = p.top; y < p.bottom; ++y) ++first[static_cast<std::size_t>(y - inside.y) + 1];
  }
  for (std::size_t y = 1; y < first.size(); ++y) first[y] += first[y - 1];
  std::vector<ShapeRun> fresh(static_cast<std::size_t>(first.back()));
  {
    std::vector<int> next(first.begin(), first.end() - 1);
    for (const Placed& p : placed) {
      for (int y = p.top; y < p.bottom; ++y)
        fresh[static_cast<std::size_t>(next[static_cast<std::size_t>(y - inside.y)]++)] = {p.begin,
                                                                                           p.end};
    }
  }
  bool changed = false;
  std::vector<ShapeRun> row;
  for (int y = inside.y; y < inside.y + inside.height; ++y) {
    std::vector<ShapeRun>& kept = rows_[static_cast<std::size_t>(y)];
    const auto i = static_cast<std::size_t>(y - inside.y);
    row.assign(fresh.begin() + first[i], fresh.begin() + first[i + 1]);
    // What the row keeps beyond the area, cut at its edges.
    for (const ShapeRun& run : kept) {
      if (run.begin < left) row.push_back({run.begin, std::min(run.end, left)});
      if (run.end > right) row.push_back({std::max(run.begin, right), run.end});
    }
    normalise(row);
    if (row == kept) continue;
    kept = row;
    changed = true;
  }
  return changed;
}

std::vector<ShapeRect> ShapeRows::rects() const {
  Bands bands;
  for (int y = 0; y < height_; ++y) bands.add_row(y, rows_[static_cast<std::size_t>(y)]);
  return bands.take();
}

ShapeRect clip_to(ShapeRect rect, int width, int height) {
  const int left = std::max(rect.x, 0), top = std::max(rect.y, 0);
  const int right = std::min(rect.x + rect.width, width);
  const int bottom = std::min(rect.y + rect.height, height);
  if (left >= right || top >= bottom) return {0, 0, 0, 0};
  return {left, top, right - left, bottom - top};
}

void add_damage(std::vector<ShapeRect>& areas, ShapeRect rect, std::size_t most) {
  if (empty(rect)) return;
  bool merged = true;
  while (merged) {
    merged = false;
    for (auto it = areas.begin(); it != areas.end(); ++it) {
      if (!touch(*it, rect)) continue;
      rect = bounding(*it, rect);
      areas.erase(it);
      merged = true;
      break;
    }
  }
  areas.push_back(rect);
  if (areas.size() <= most) return;
  ShapeRect all = areas.front();
  for (const ShapeRect& area : areas) all = bounding(all, area);
  areas.assign(1, all);
}

void ShapePace::searched(bool changed, Duration since_last) {
  // Searches that follow each other at the pace come from pages that kept
  // drawing; a longer gap means they were still, and what they draw now is
  // likely new.
  const bool kept_drawing = since_last <= wait_ + kQuickest;
  wait_ = changed || !kept_drawing ? kQuickest : std::min(wait_ * 2, kSlowest);
}

}  // namespace velumo
