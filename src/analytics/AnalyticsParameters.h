#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Velmoth::GameOps {

// A boxed event parameter value as the game hands it over: none, a boolean, an integer, a
// real number or a text. Each agent turns it into its back end's own types.
using AnalyticsValue =
    std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string>;

// An event's parameters, in the order they were added; the order is what the back ends
// receive.
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

}  // namespace Velmoth::GameOps
