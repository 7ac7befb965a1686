/*
 * Paints level report rows as a bar chart into an image in memory, which Write then saves as a
 * PNG. Draw lays out the plot area, paints the grid and axes, then goes through the rows from left
 * to right. Canvas turns bars, digits and markers alike into filled rectangles. Later shapes paint
 * over earlier ones, so the order of the calls decides what stays visible.
 */
#include "src/autoplay/DifficultyChart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/gfx/Image.h"

namespace Game {
namespace {

using engine::Color;

constexpr Color kGrid{0.85f, 0.85f, 0.85f, 1};
constexpr Color kAxis{0.2f, 0.2f, 0.2f, 1};
constexpr Color kSafe{0.30f, 0.69f, 0.31f, 1};
constexpr Color kHelped{1.0f, 0.60f, 0.0f, 1};
constexpr Color kLost{0.90f, 0.22f, 0.21f, 1};
constexpr Color kSpike{0.80f, 0.0f, 0.80f, 1};
constexpr Color kGenerated{0.13f, 0.40f, 0.85f, 1};

// Digits 0-9 and '%' in a 3 x 5 pixel font, one row a number, bit 2 the left column.
constexpr std::array<std::array<int, 5>, 11> kGlyphs{{
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 1, 1, 1},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
    {5, 1, 2, 4, 5},
}};

// Keeps a reference, so the image must outlive the canvas.
class Canvas {
 public:
  explicit Canvas(engine::Image& image) : _image(image) {}

  // x1 and y1 are exclusive. The rectangle is clipped to the image, so callers may pass
  // coordinates past its edges.
  void Fill(int x0, int y0, int x1, int y1, Color c) {
    for (int y = std::max(0, y0); y < std::min(_image.Height(), y1); ++y)
      for (int x = std::max(0, x0); x < std::min(_image.Width(), x1); ++x) _image.SetPixel(x, y, c);
  }
  // A number (digits and '%') with its top left at (x, y), each font pixel `scale` wide.
  void Text(int x, int y, const std::string& text, int scale, Color c) {
    for (char ch : text) {
      const int glyph = ch == '%' ? 10 : ch - '0';
      if (glyph < 0 || glyph > 10) {
        // An unknown character leaves a gap as wide as a digit: three columns and one of spacing.
        x += 4 * scale;
        continue;
      }
      // 4 >> col tests the left column first: a row value of 6 (binary 110) paints the left and
      // middle columns.
      for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
          if (kGlyphs[static_cast<size_t>(glyph)][static_cast<size_t>(row)] & (4 >> col))
            Fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, c);
      x += 4 * scale;
    }
  }
  // A triangle pointing down with its tip at (x, y).
  void Marker(int x, int y, int size, Color c) {
    // Each row up is two pixels wider: size 6 runs from 1 pixel at the tip to 11 at the top.
    for (int row = 0; row < size; ++row) Fill(x - row, y - row, x + row + 1, y - row + 1, c);
  }

 private:
  engine::Image& _image;
};

}  // namespace

std::shared_ptr<engine::Image> DifficultyChart::Draw(const std::vector<LevelReport::Row>& rows,
                                                     int width, int height) {
  auto image = engine::Image::Create(width, height, Color::White());
  Canvas canvas(*image);
  const int left = 60, right = width - 20, top = 30, bottom = height - 40;
  const int plotH = bottom - top;
  // y grows downwards, so a larger share gives a smaller y: at height 420, 0.5 gives 380 - 175 =
  // 205.
  auto yOf = [&](float share) {
    return bottom - static_cast<int>(std::lround(std::clamp(share, 0.0f, 1.0f) * plotH));
  };
  for (int q = 0; q <= 4; ++q) {
    const int y = yOf(static_cast<float>(q) / 4);
    canvas.Fill(left, y, right, y + 1, q == 0 ? kAxis : kGrid);
    const std::string label = std::to_string(q * 25) + "%";
    // A character takes 8 pixels at scale 2, so "100%" starts at 60 - 8 - 32 = 20 and ends just
    // short of the axis.
    canvas.Text(left - 8 - static_cast<int>(label.size()) * 8, y - 5, label, 2, kAxis);
  }
  canvas.Fill(left, top, left + 1, bottom, kAxis);
  // Leaves an empty chart and keeps the division below from a zero row count.
  if (rows.empty()) return image;

  const float step = static_cast<float>(right - left) / static_cast<float>(rows.size());
  const int barW = std::max(1, static_cast<int>(step * 0.75f));
  for (size_t i = 0; i < rows.size(); ++i) {
    const LevelReport::Row& r = rows[i];
    const int x0 = left + 2 + static_cast<int>(std::lround(step * static_cast<float>(i)));
    const int mid = x0 + barW / 2;
    if (r.Generated && (i == 0 || !rows[i - 1].Generated))
      canvas.Fill(x0 - 2, top, x0, bottom, kGenerated);
    // Losses are tested first, so orange means every run was won but not every one safely, such as
    // 3 wins with 2 safe in 3 runs.
    const Color colour = r.Wins < r.Runs ? kLost : r.SafeWins < r.Runs ? kHelped : kSafe;
    // Without a countdown there is no share to show; 2 % still leaves a stub that carries the
    // colour.
    const float used = r.Duration > 0 ? r.Used : 0.02f;
    canvas.Fill(x0, yOf(used), x0 + barW, bottom, colour);
    const int dotY = yOf(r.WinRate());
    canvas.Fill(mid - 2, dotY - 2, mid + 3, dotY + 3, Color::Black());
    if (r.Spike) canvas.Marker(mid, yOf(used) - 4, 6, kSpike);
    // Up to 20 rows all get a label; beyond that, only level numbers divisible by ten.
    if (r.Level % 10 == 0 || rows.size() <= 20) {
      const std::string label = std::to_string(r.Level);
      canvas.Fill(mid, bottom, mid + 1, bottom + 4, kAxis);
      canvas.Text(mid - static_cast<int>(label.size()) * 4, bottom + 8, label, 2, kAxis);
    }
  }
  return image;
}

bool DifficultyChart::Write(const std::vector<LevelReport::Row>& rows, const std::string& path) {
  return Draw(rows)->SavePng(path);
}

}  // namespace Game
