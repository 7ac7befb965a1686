/*
 * Searches and prints enumeration name tables by walking them in order.
 */
#include "engine/core/EnumNames.h"

namespace engine {

// If a name is listed twice, the first entry wins.
std::optional<int32_t> EnumValueOf(std::span<const EnumName> names, std::string_view name) {
  for (const EnumName& member : names)
    if (member.Name == name) return member.Value;
  return std::nullopt;
}

std::string EnumNameList(std::span<const EnumName> names) {
  std::string list;
  for (const EnumName& member : names) {
    if (!list.empty()) list += ", ";
    list += member.Name;
  }
  return list;
}

}  // namespace engine
