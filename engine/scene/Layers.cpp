/*
 * Folds layer names into one mask by OR-ing each name's bit.
 */
#include "engine/scene/Layers.h"

namespace engine {

uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (auto name : names) mask |= Mask(NameToLayer(name));
  return mask;
}

}  // namespace engine
