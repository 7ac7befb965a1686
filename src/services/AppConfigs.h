#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "src/services/ConfigValue.h"

namespace Velmoth::GameOps {

// The app configuration file "app_configs": sections of key = value lines, read once by the
// app host at its creation. Line format, in order of the checks: a line whose first or last
// character is a space or tab is trimmed at both ends; empty lines and lines starting with
// ";" are skipped; "[name]" opens a section; any other line is split at its first "=" into
// a key (trailing blanks removed) and a value (leading blanks removed), and the value keeps
// any further "=" and ";". Line numbers count every physical line from 1.
//
// Three faults stop the parse, each logged as an error with its line number: a header
// without its closing "]" and a line without "=" discard every section that parse read; a
// key line before any header happens before anything is stored. Names are compared exactly.
// Main thread (or any single thread); no locking.
class AppConfigs {
 public:
  // The three format errors, with {} for the 1-based line number.
  static constexpr const char* kExpectBracket = "Parse configs failed at line {}. Expect ']'!";
  static constexpr const char* kSectionNotFound =
      "Parse configs failed at line {}. Section not found!";
  static constexpr const char* kKeyValueNotFound =
      "Parse configs failed at line {}. Key and value not found!";

  AppConfigs() = default;

  // Parses `bytes` (UTF-8; a UTF-8 or UTF-16 byte-order mark selects the encoding; lines end
  // with LF, CR or CR LF) into the sections, replacing what was there. A format error is
  // logged here and returned (the caller need not log it again); nothing of the failed
  // parse is kept, and the sections stay as they were before the call (none, for the host's
  // one load). A key or section header met a second time keeps the first entry, with a
  // warning.
  engine::Status Load(std::string_view bytes);
  // The same, read from a file (a regular file of at most 1 MiB); a file that cannot be
  // read is logged and returned, and changes nothing.
  engine::Status Load(const std::filesystem::path& file);

  // The value under `key` in `section` (key first). A missing section or key is an error
  // naming both; it is not logged here.
  engine::Result<ConfigValue> GetValue(std::string_view key, std::string_view section) const;

  bool HasSection(std::string_view section) const;
  size_t SectionCount() const { return _sections.size(); }

 private:
  using Section = std::map<std::string, ConfigValue, std::less<>>;
  std::map<std::string, Section, std::less<>> _sections;
};

}  // namespace Velmoth::GameOps
