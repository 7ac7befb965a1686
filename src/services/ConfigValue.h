#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace Velmoth::GameOps {

// One raw value of the app configuration file, converted on every read (nothing is cached).
// The conversions do not depend on the process's locale: a decimal number is always read in
// English (United States) notation. A text that does not fit the asked form is an error
// naming the text and the form; the raw text itself is never changed.
class ConfigValue {
 public:
  ConfigValue() = default;
  explicit ConfigValue(std::string raw) : _stringValue(std::move(raw)) {}

  // The raw text as it stood in the file (after the parser's trimming).
  const std::string& StringValue() const { return _stringValue; }
  // "True" or "False" in any letter case, white space around allowed.
  engine::Result<bool> BooleanValue() const;
  // "." as decimal point, optional sign and exponent, "," group separators in the whole
  // part, white space around allowed. Infinity, NaN and values beyond a double fail.
  engine::Result<double> DoubleValue() const;
  // A 64-bit signed integer: white space around, an optional sign, digits only.
  engine::Result<int64_t> LongValue() const;
  // The same as a 32-bit signed integer.
  engine::Result<int32_t> IntValue() const;

 private:
  std::string _stringValue;
};

}  // namespace Velmoth::GameOps
