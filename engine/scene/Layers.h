#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

// The named physics and render layers (numbers 0..31) and masks of them. The table below is
// the one place a layer's name is spelt; the game's constants (C::GameLayer) are read from
// it at compile time.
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

  struct Named {
    int Layer;
    std::string_view Name;
  };
  static constexpr Named Names[] = {
      {Default, "Default"},
      {TransparentFX, "TransparentFX"},
      {IgnoreRaycast, "Ignore Raycast"},
      {Water, "Water"},
      {UI, "UI"},
      {IdleObject, "IdleObject"},
      {DragObject, "DragObject"},
      {Holder, "Holder"},
      {Ground, "Ground"},
      {ScreenOverlay, "ScreenOverlay"},
  };

  // The layer number of a name, or -1 when no layer has that name.
  static constexpr int NameToLayer(std::string_view name) {
    for (const Named& n : Names)
      if (n.Name == name) return n.Layer;
    return -1;
  }
  // The name of a layer number, or "" when none.
  static constexpr std::string_view LayerToName(int layer) {
    for (const Named& n : Names)
      if (n.Layer == layer) return n.Name;
    return {};
  }
  // A bit mask of the named layers; unknown names add nothing.
  static uint32_t GetMask(std::initializer_list<std::string_view> names);
  static constexpr uint32_t Mask(int layer) {
    return layer >= 0 && layer < 32 ? (1u << layer) : 0u;
  }
  static constexpr uint32_t All = 0xFFFFFFFFu;
};

static_assert(
    [] {
      for (const Layers::Named& n : Layers::Names)
        if (n.Layer < 0 || n.Layer > 31 || n.Name.empty() ||
            Layers::NameToLayer(n.Name) != n.Layer || Layers::LayerToName(n.Layer) != n.Name)
          return false;
      return true;
    }(),
    "every named layer lies in 0..31 and has one name, used by no other layer");

}  // namespace engine
