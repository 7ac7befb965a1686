/*
 * Reads an INI-like text of [section] headers and key=value lines into a map of sections and
 * answers lookups from it. The file overload of Load only reads the bytes and passes them to the
 * other one, which decodes them to UTF-8, walks the lines and stops at the first malformed one.
 * The result is built aside and replaces _sections only on success, so a failed load leaves the
 * earlier values readable. Lookups return a failed Result, not a default, when the section or key
 * is absent.
 */
#include "src/services/AppConfigs.h"

#include <fmt/format.h>

#include <cstdint>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"

namespace Velmoth::GameOps {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Each branch puts the length in the lead byte and six bits in every following byte: U+20AC takes
// the third one and becomes E2 82 AC. The caller must pass a valid code point, as surrogates are
// not checked here.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-16 text (after its byte-order mark) as UTF-8; a lone surrogate or an odd last byte
// becomes U+FFFD, so no input is refused for its encoding alone.
std::string FromUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() / 2);
  // Reads the two bytes at i and i + 1, so callers must check that both exist.
  auto unit = [&](size_t i) {
    auto hi = static_cast<uint8_t>(bytes[bigEndian ? i : i + 1]);
    auto lo = static_cast<uint8_t>(bytes[bigEndian ? i + 1 : i]);
    return static_cast<uint32_t>((hi << 8) | lo);
  };
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    uint32_t u = unit(i);
    // A high surrogate needs a whole second unit behind it; i + 3 is that unit's last byte.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      uint32_t next = unit(i + 2);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
        // Skips the low half; the loop's own step skips the high one.
        i += 2;
        continue;
      }
    }
    // Only the unpaired unit is replaced; the unit after it is read normally on the next pass.
    AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
  }
  if (i < bytes.size()) AppendUtf8(out, 0xFFFD);
  return out;
}

// The byte-order mark chooses the encoding and is removed; left in, it would hide the '[' of a
// first-line header. Text without a mark is passed on unchanged as UTF-8.
std::string Decoded(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return FromUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return FromUtf16(bytes.substr(2), true);
  return std::string(bytes);
}

// Splits at LF, CR or CR LF; calls `line` for each physical line, numbered from 1, until it
// returns false. A last line without an end counts; an end at the very end adds no line.
template <class LineFn>
void ForEachLine(std::string_view text, LineFn&& line) {
  // Blank lines are counted too, so the numbers in messages match those of a text editor.
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    std::string_view current =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line(++number, current)) return;
    if (end == std::string_view::npos) return;
    // CR LF is stepped over as one end: in "a\r\nb" the end is found at 1 and the next line starts
    // at 3.
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
}

std::string_view TrimBoth(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

engine::Status AppConfigs::Load(std::string_view bytes) {
  const std::string text = Decoded(bytes);
  std::map<std::string, Section, std::less<>> sections;
  // Points into the map; std::map does not move its elements, so the pointer stays valid while
  // further sections are added.
  Section* current = nullptr;
  std::string error;

  ForEachLine(text, [&](int number, std::string_view line) {
    if (line.empty()) return true;
    // Trimming starts only when a space or tab is at either end, but then also strips vertical
    // tabs and form feeds there.
    if (line.front() == ' ' || line.front() == '\t' || line.back() == ' ' || line.back() == '\t') {
      line = TrimBoth(line);
      if (line.empty()) return true;
    }
    // Only a leading ';' makes a comment; one further along belongs to the value.
    if (line.front() == ';') return true;
    if (line.front() == '[') {
      // The size check refuses a lone "["; "[]" passes and opens a section with an empty name.
      if (line.size() < 2 || line.back() != ']') {
        error = fmt::format(kExpectBracket, number);
        return false;
      }
      std::string name(line.substr(1, line.size() - 2));
      // For a repeated name try_emplace returns the existing section, so later keys are added to
      // it.
      auto [it, added] = sections.try_emplace(name);
      if (!added)
        engine::Log::Warning(
            "app_configs line {}: section [{}] opened again; its keys join the first one", number,
            name);
      current = &it->second;
      return true;
    }
    if (current == nullptr) {
      error = fmt::format(kSectionNotFound, number);
      return false;
    }
    // Only the first '=' separates: "a=b=c" gives key "a" and value "b=c". An empty value is
    // accepted.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      error = fmt::format(kKeyValueNotFound, number);
      return false;
    }
    std::string_view key = line.substr(0, eq);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
    std::string_view value = line.substr(eq + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    if (key.empty()) {
      engine::Log::Warning("app_configs line {}: a value without a key is skipped", number);
      return true;
    }
    // try_emplace leaves an existing key untouched, which is why the first value wins.
    auto [it, added] = current->try_emplace(std::string(key), ConfigValue(std::string(value)));
    if (!added)
      engine::Log::Warning("app_configs line {}: key {} is set again; the first value is kept",
                           number, key);
    return true;
  });

  // A non-empty error is the only sign that the walk was stopped by a bad line.
  if (!error.empty()) {
    engine::Log::Error(error);
    return engine::Status::Fail(std::move(error));
  }
  _sections = std::move(sections);
  return {};
}

engine::Status AppConfigs::Load(const std::filesystem::path& file) {
  // The size limit bounds how much is read; a failed read returns here and keeps the sections
  // already loaded.
  auto text = engine::ReadTextFile(file, engine::MiB);
  if (!text) {
    engine::Log::Error("app_configs: {}", text.ErrorMessage());
    return engine::Status::Fail(text.ErrorMessage());
  }
  return Load(std::string_view(*text));
}

// A missing section and a missing key fail with different messages, so the caller's log shows
// which one was absent.
engine::Result<ConfigValue> AppConfigs::GetValue(std::string_view key,
                                                 std::string_view section) const {
  auto s = _sections.find(section);
  if (s == _sections.end())
    return engine::Result<ConfigValue>::Fail(
        fmt::format("app_configs: no section [{}] (looking for key {})", section, key));
  auto v = s->second.find(key);
  if (v == s->second.end())
    return engine::Result<ConfigValue>::Fail(
        fmt::format("app_configs: no key {} in section [{}]", key, section));
  return v->second;
}

bool AppConfigs::HasSection(std::string_view section) const {
  return _sections.find(section) != _sections.end();
}

}  // namespace Velmoth::GameOps
