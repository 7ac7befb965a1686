#include "src/screens/ScreenSprites.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/canvas/SpriteAsset.h"
#include "engine/canvas/SpriteCatalog.h"
#include "engine/core/Log.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/Sprite.h"
#include "engine/resources/Resources.h"

namespace Game {

namespace {

constexpr std::string_view kPrefix = "Sprites/";

// Border l/b/r/t of `name` in the borders table, each a number of pixels inside the
// picture; anything else is logged and left at 0.
engine::Vector4 Border(const nlohmann::json& table, const std::string& name, int w, int h) {
  auto it = table.find(name);
  if (it == table.end() || !it->is_object()) return {0, 0, 0, 0};
  auto b = it->find("border");
  if (b == it->end() || !b->is_object()) return {0, 0, 0, 0};
  auto read = [&](const char* key, int extent) {
    auto v = b->find(key);
    if (v == b->end()) return 0.0f;
    double d = v->is_number() ? v->get<double>() : -1.0;
    if (!(d >= 0 && d <= extent)) {
      engine::Log::Warning("Sprites/sprites.json: '{}' border '{}' must be 0 to {} pixels; none",
                           name, key, extent);
      return 0.0f;
    }
    return static_cast<float>(d);
  };
  return {read("l", w), read("b", h), read("r", w), read("t", h)};
}

std::shared_ptr<engine::Sprite> LoadSprite(std::string_view resourceName,
                                           const nlohmann::json& borders) {
  if (!resourceName.starts_with(kPrefix)) return nullptr;
  const std::string name(resourceName.substr(kPrefix.size()));
  const std::string path = std::string(kPrefix) + name + ".png";
  auto bytes = engine::Resources::LoadBytes(path);
  if (!bytes) {
    engine::Log::Warning("{}", bytes.ErrorMessage());
    return nullptr;
  }
  auto image = engine::Image::Decode(bytes.Value(), path);
  if (!image) {
    engine::Log::Warning("{}", image.ErrorMessage());
    return nullptr;
  }
  auto sprite = engine::Sprite::FromImage(image.Value(), name);
  sprite->Border = Border(borders, name, image.Value()->Width(), image.Value()->Height());
  return sprite;
}

}  // namespace

void ScreenSprites::Install() {
  auto borders = std::make_shared<nlohmann::json>(nlohmann::json::object());
  if (auto text = engine::Resources::LoadText("Sprites/sprites")) {
    auto table = nlohmann::json::parse(text.Value(), nullptr, false);
    if (table.is_object())
      *borders = std::move(table);
    else
      engine::Log::Warning("Sprites/sprites.json is not a JSON object; no nine-slice borders");
  } else {
    engine::Log::Warning("{}; no nine-slice borders", text.ErrorMessage());
  }
  engine::SpriteCatalog::SetLoader(
      [borders](std::string_view name) { return LoadSprite(name, *borders); });

  auto icons = std::make_shared<engine::SpriteAsset>();
  icons->Name = "Default";
  for (const char* name : {"Sprites/coin", "Sprites/star"})
    if (auto sprite = engine::SpriteCatalog::Find(name)) icons->Sprites.push_back(sprite);
  engine::SpriteAsset::Add(icons);
}

}  // namespace Game
