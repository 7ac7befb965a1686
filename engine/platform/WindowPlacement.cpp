/*
 * Turns a window's size and place into `key=value` text and back, and decides whether a remembered
 * one can still be used. Load reads a small file and hands its text to Parse, which checks the
 * form only; Save writes the text of Serialize through a temporary file. Range and screen checks
 * wait until Validated, so a placement that parsed may still have an absurd size. Callers should
 * pass a loaded placement through Validated before opening a window with it.
 */
#include "engine/platform/WindowPlacement.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace engine {
namespace {

// Beyond any display made; a bigger number is a damaged file.
constexpr int kMaxSide = 16384;

// The number must fill the whole text: from_chars stops at the first character it cannot use, so
// "540px" fails the end test, while an empty text, a leading space or plus sign, or a value too
// big for int fails with an error code. A minus sign is accepted, which x and y need on displays
// left of or above the origin.
std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool SizeInRange(const WindowPlacement& p) {
  return p.Width >= WindowPlacement::MinSide && p.Height >= WindowPlacement::MinSide &&
         p.Width <= kMaxSide && p.Height <= kMaxSide;
}

// The length of the window's top edge that `display` shows.
int VisibleTopEdge(const WindowPlacement& p, const DesktopRect& display) {
  // X and Y are read without a check, so the caller must have made sure that both are set.
  const long long top = *p.Y;
  if (top < display.Y || top >= static_cast<long long>(display.Y) + display.Height) return 0;
  const long long left = std::max<long long>(*p.X, display.X);
  // The sums are made in long long because x comes from the file unchecked: one near the int limit
  // plus the width would overflow.
  const long long right = std::min<long long>(static_cast<long long>(*p.X) + p.Width,
                                              static_cast<long long>(display.X) + display.Width);
  return right > left ? static_cast<int>(std::min<long long>(right - left, kMaxSide)) : 0;
}

}  // namespace

std::optional<WindowPlacement> WindowPlacement::Parse(std::string_view text) {
  std::optional<int> width, height, x, y;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // A last line without a newline is still read; emptying the text afterwards ends the loop.
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, eq);
    const std::optional<int> value = WholeNumber(line.substr(eq + 1));
    if (!value) return std::nullopt;
    std::optional<int>* slot = key == "width"    ? &width
                               : key == "height" ? &height
                               : key == "x"      ? &x
                               : key == "y"      ? &y
                                                 : nullptr;
    // An unknown key has no slot and a repeated one finds its slot filled; either rejects the
    // whole text rather than guessing which value counts.
    if (!slot || slot->has_value()) return std::nullopt;
    *slot = value;
  }
  // Lines may come in any order, so completeness can only be judged here: "width=540",
  // "height=960" and "x=10" without a y is refused.
  if (!width || !height || x.has_value() != y.has_value()) return std::nullopt;
  WindowPlacement p;
  p.Width = *width;
  p.Height = *height;
  p.X = x;
  p.Y = y;
  return p;
}

std::string WindowPlacement::Serialize() const {
  std::string text = fmt::format("width={}\nheight={}\n", Width, Height);
  if (X && Y) text += fmt::format("x={}\ny={}\n", *X, *Y);
  return text;
}

std::optional<WindowPlacement> WindowPlacement::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // A placement is a few dozen bytes; a big file is not one.
  std::string text(4096, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A full buffer means the file has 4096 bytes or more, so it is refused instead of parsing a
  // cut-off beginning.
  if (in.gcount() == static_cast<std::streamsize>(text.size())) return std::nullopt;
  text.resize(static_cast<size_t>(in.gcount()));
  return Parse(text);
}

Status WindowPlacement::Save(const std::filesystem::path& file) const {
  std::error_code ec;
  // A bare file name has no parent to create; ec then stays clear and the next test passes.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec)
    return Status::Fail(
        fmt::format("cannot make {}: {}", file.parent_path().string(), ec.message()));
  std::filesystem::path temp = file;
  temp += ".tmp";
  {
    // The inner scope closes the stream before the rename, and the flush brings a write error to
    // light while the old file is still untouched.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << Serialize();
    out.flush();
    if (!out) return Status::Fail(fmt::format("cannot write {}", temp.string()));
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return Status::Fail(fmt::format("cannot replace {}", file.string()));
  }
  return {};
}

WindowPlacement WindowPlacement::Validated(const std::optional<WindowPlacement>& saved,
                                           const std::vector<DesktopRect>& displays) {
  if (!saved || !SizeInRange(*saved)) return {};
  WindowPlacement p = *saved;
  if (displays.empty()) {
    p.X.reset();
    p.Y.reset();
    return p;
  }
  // One display must hold both sides: a 1000 × 900 window does not fit a pair of 1920 × 800 and
  // 800 × 1280 displays, though each side fits one of them.
  const bool fits = std::any_of(displays.begin(), displays.end(), [&](const DesktopRect& d) {
    return p.Width <= d.Width && p.Height <= d.Height;
  });
  if (!fits) return {};
  if (!p.X || !p.Y) return p;
  const bool reachable = std::any_of(displays.begin(), displays.end(), [&](const DesktopRect& d) {
    // With a display from x 0 to 1920 and a 540 wide window, x = -476 shows 64 points and is kept,
    // while x = -500 shows 40 and gives the default. Parts on two displays are not added up.
    return VisibleTopEdge(p, d) >= std::min(MinVisible, p.Width);
  });
  return reachable ? p : WindowPlacement{};
}

}  // namespace engine
