#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

// The named physics and render layers (numbers 0..31) and masks of them.
class Layers {
 public:
  static constexpr int Default = 0;
  static constexpr int TransparentFX = 1;
  static constexpr int IgnoreRaycast = 2;
  static constexpr int Water = 4;
  static constexpr int UI = 5;
  static constexpr int IdleObject = 6;
  static constexpr int DragObject = 7;
  static constexpr int Holder = 8;
  static constexpr int Ground = 9;
  static constexpr int ScreenOverlay = 10;

  // The layer number of a name, or -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  // The name of a layer number, or "" when none.
  static std::string_view LayerToName(int layer);
  // A bit mask of the named layers; unknown names add nothing.
  static uint32_t GetMask(std::initializer_list<std::string_view> names);
  static constexpr uint32_t Mask(int layer) {
    return layer >= 0 && layer < 32 ? (1u << layer) : 0u;
  }
  static constexpr uint32_t All = 0xFFFFFFFFu;
};

}  // namespace engine
