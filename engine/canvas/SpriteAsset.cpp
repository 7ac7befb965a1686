/*
 * Keeps named icon sets in one map that lives as long as the process, and builds such sets by
 * cutting an image into equal cells. A set from FromGrid can be found only after Add registers it,
 * and Find shares ownership with the map, so a set in use outlives Clear.
 */
#include "engine/canvas/SpriteAsset.h"

#include <map>

namespace engine {
namespace {
std::map<std::string, std::shared_ptr<SpriteAsset>, std::less<>>& Assets() {
  static std::map<std::string, std::shared_ptr<SpriteAsset>, std::less<>> assets;
  return assets;
}
}  // namespace

std::shared_ptr<SpriteAsset> SpriteAsset::FromGrid(std::string name, std::shared_ptr<Image> image,
                                                   int columns, int rows) {
  auto asset = std::make_shared<SpriteAsset>();
  asset->Name = std::move(name);
  if (!image || columns <= 0 || rows <= 0) return asset;
  float w = static_cast<float>(image->Width()) / static_cast<float>(columns);
  float h = static_cast<float>(image->Height()) / static_cast<float>(rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      auto s = std::make_shared<Sprite>();
      // Numbered across, then down: with 4 columns, row 1, column 2 is sprite 6.
      s->Name = asset->Name + "_" + std::to_string(r * columns + c);
      s->Texture = image;
      s->Rect = {static_cast<float>(c) * w, static_cast<float>(r) * h, w, h};
      asset->Sprites.push_back(s);
    }
  return asset;
}

void SpriteAsset::Add(std::shared_ptr<SpriteAsset> asset) {
  // A set with the same Name replaces the earlier one; null is ignored.
  if (asset) Assets()[asset->Name] = std::move(asset);
}

std::shared_ptr<SpriteAsset> SpriteAsset::Find(std::string_view name) {
  auto& assets = Assets();
  auto it = assets.find(name.empty() ? std::string_view("Default") : name);
  return it == assets.end() ? nullptr : it->second;
}

void SpriteAsset::Clear() {
  Assets().clear();
}

}  // namespace engine
