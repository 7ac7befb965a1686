/*
 * Gives the desktop window its icon and carries its placement from one run to the next. The
 * placement is kept in window.txt beside the preferences file; without a preferences path nothing
 * is loaded or saved. A failed save or a missing icon is logged as a warning and the program goes
 * on.
 */
#include "app/DesktopWindow.h"

#include "engine/core/Log.h"
#include "engine/gfx/Image.h"
#include "engine/platform/Window.h"
#include "engine/prefs/Preferences.h"
#include "engine/resources/Resources.h"

namespace Game {

std::filesystem::path DesktopWindow::PlacementFile() {
  auto prefs = engine::Preferences::DefaultPath();
  if (!prefs) return {};
  return prefs->parent_path() / "window.txt";
}

std::optional<engine::WindowPlacement> DesktopWindow::LoadPlacement() {
  const std::filesystem::path file = PlacementFile();
  if (file.empty()) return std::nullopt;
  return engine::WindowPlacement::Load(file);
}

void DesktopWindow::SavePlacement(const engine::Window& window) {
  // An offscreen run has no window on a desktop, so it must not overwrite the size remembered from
  // a visible one.
  if (window.VideoDriver() == "offscreen") return;
  const std::filesystem::path file = PlacementFile();
  if (file.empty()) return;
  if (auto saved = window.Placement().Save(file); !saved)
    engine::Log::Warning("Window: the size is not remembered: {}", saved.ErrorMessage());
}

void DesktopWindow::SetIcon(engine::Window& window) {
  auto bytes = engine::Resources::LoadBytes("Icons/velmoth.png");
  if (!bytes) {
    engine::Log::Warning("Window: no icon: {}", bytes.ErrorMessage());
    return;
  }
  auto image = engine::Image::Decode(*bytes, "Icons/velmoth.png");
  if (!image) {
    engine::Log::Warning("Window: no icon: {}", image.ErrorMessage());
    return;
  }
  window.SetIcon((*image)->Width(), (*image)->Height(), (*image)->Pixels());
}

}  // namespace Game
