#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace engine {

// One stored preference: the type it was written with decides which getter sees it.
using PrefValue = std::variant<int32_t, float, std::string>;

}  // namespace engine
