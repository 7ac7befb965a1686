#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// One member of an enumeration as data files may name it.
struct EnumName {
  std::string_view Name;
  int32_t Value;
};

// An enumeration whose members data files may name declares its names next to it, in its
// own namespace (found by argument-dependent lookup):
//
//   inline constexpr engine::EnumName kModeNames[] = {{"Simple", 0}, {"Sliced", 1}};
//   constexpr std::span<const engine::EnumName> EnumNames(Mode) { return kModeNames; }
//
// Template fields of such an enumeration take the member's name as well as its number.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  { EnumNames(e) } -> std::convertible_to<std::span<const EnumName>>;
};

// The value of the member called `name` (exact, case-sensitive), or none.
std::optional<int32_t> EnumValueOf(std::span<const EnumName> names, std::string_view name);
// The member names in their order, comma-separated ("Simple, Sliced"), for error messages.
std::string EnumNameList(std::span<const EnumName> names);

}  // namespace engine
