#include "engine/canvas/SpriteFiles.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "engine/canvas/SpriteCatalog.h"
#include "engine/core/Log.h"
#include "engine/gfx/Image.h"
#include "engine/resources/Resources.h"

namespace engine {
namespace {

constexpr std::string_view BorderTable = "Sprites/sprites";

// One border side in pixels, within `extent`; 0 (logged) for anything else.
float BorderSide(const nlohmann::json& border, const char* key, int extent,
                 std::string_view base) {
  auto it = border.find(key);
  if (it == border.end()) return 0.0f;
  const double d = it->is_number() ? it->get<double>() : -1.0;
  if (!(d >= 0 && d <= extent)) {
    Log::Warning("{}: '{}' border '{}' must be a number of pixels from 0 to {}; no border there",
                 BorderTable, base, key, extent);
    return 0.0f;
  }
  return static_cast<float>(d);
}

// The border table, read once after each Install (or on the first Load without one), so
// loading many sprites does not read and parse it again for each.
std::optional<nlohmann::json>& CachedTable() {
  static std::optional<nlohmann::json> table;
  return table;
}

const nlohmann::json& BorderTableJson() {
  auto& table = CachedTable();
  if (table) return *table;
  table = nlohmann::json::object();
  auto text = Resources::LoadText(BorderTable);
  if (!text) return *table;  // no table: no picture stretches
  auto parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_object())
    *table = std::move(parsed);
  else
    Log::Warning("{}: not a JSON object; sprites have no nine-slice borders", BorderTable);
  return *table;
}

void ApplyBorders(Sprite& sprite, std::string_view base, int width, int height) {
  const nlohmann::json& table = BorderTableJson();
  auto entry = table.find(std::string(base));
  if (entry == table.end() || !entry->is_object()) return;
  auto border = entry->find("border");
  if (border == entry->end()) return;
  if (!border->is_object()) {
    Log::Warning("{}: '{}' border must be an object of l, b, r, t", BorderTable, base);
    return;
  }
  sprite.Border = {BorderSide(*border, "l", width, base), BorderSide(*border, "b", height, base),
                   BorderSide(*border, "r", width, base), BorderSide(*border, "t", height, base)};
}

}  // namespace

void SpriteFiles::Install() {
  // The assets (or their root) may have changed since the last install: read it afresh.
  CachedTable().reset();
  SpriteCatalog::SetLoader([](std::string_view name) { return Load(name); });
}

std::shared_ptr<Sprite> SpriteFiles::Load(std::string_view name) {
  const std::string path = std::string(name) + ".png";
  auto bytes = Resources::LoadBytes(path);
  if (!bytes) {
    Log::Warning("SpriteFiles: {}", bytes.ErrorMessage());
    return nullptr;
  }
  auto image = Image::Decode(*bytes, path);
  if (!image) {
    Log::Warning("SpriteFiles: {}", image.ErrorMessage());
    return nullptr;
  }
  auto sprite = Sprite::FromImage(*image, std::string(name));
  const size_t slash = name.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  ApplyBorders(*sprite, base, (*image)->Width(), (*image)->Height());
  return sprite;
}

}  // namespace engine
