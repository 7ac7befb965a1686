#include "engine/scene/Layers.h"

#include <array>
#include <utility>

namespace engine {
namespace {
constexpr std::array<std::pair<int, std::string_view>, 10> kLayers{{
    {Layers::Default, "Default"},
    {Layers::TransparentFX, "TransparentFX"},
    {Layers::IgnoreRaycast, "Ignore Raycast"},
    {Layers::Water, "Water"},
    {Layers::UI, "UI"},
    {Layers::IdleObject, "IdleObject"},
    {Layers::DragObject, "DragObject"},
    {Layers::Holder, "Holder"},
    {Layers::Ground, "Ground"},
    {Layers::ScreenOverlay, "ScreenOverlay"},
}};
}  // namespace

int Layers::NameToLayer(std::string_view name) {
  for (auto& [n, s] : kLayers)
    if (s == name) return n;
  return -1;
}

std::string_view Layers::LayerToName(int layer) {
  for (auto& [n, s] : kLayers)
    if (n == layer) return s;
  return {};
}

uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (auto name : names) mask |= Mask(NameToLayer(name));
  return mask;
}

}  // namespace engine
