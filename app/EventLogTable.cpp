/*
 * Turns JSON log lines into fixed-width text rows, and collects new lines from a log that is still
 * being written. Row parses and checks one line, flattens its data into name=value text and lays
 * out four cells; a line that fails a check goes to BadRow, which fills the same columns.
 * LogFollower knows nothing of the format: between polls it keeps a byte offset, a file identity
 * and the unfinished last line.
 */
#include "app/EventLogTable.h"

#include <sys/stat.h>

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace Game {
namespace {

using json = nlohmann::json;

// Cuts `text` to `width` bytes, never inside a UTF-8 character, marking the cut with "...".
std::string Cell(std::string text, size_t width) {
  // Line breaks and tabs become spaces, so a cell can neither split its row nor shift the columns
  // after it.
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  if (text.size() <= width) return text;
  // Leaves room for the dots, so `width` must be at least 3. At width 12 `end` starts at 9; if
  // byte 9 continues a character begun at byte 8, `end` drops to 8 and that character goes whole.
  size_t end = width - 3;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "...";
}

std::string Padded(std::string text, size_t width) {
  text = Cell(std::move(text), width);
  // Pads by characters, not bytes, so columns after non-ASCII text stay aligned.
  size_t characters = 0;
  for (unsigned char c : text) characters += (c & 0xC0) != 0x80 ? 1 : 0;
  if (characters < width) text.append(width - characters, ' ');
  return text;
}

std::string Value(const json& v) {
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    // Unquoted, a text such as "a b=1" would read as two pairs.
    if (s.empty() || s.find_first_of(" \t=\"") != std::string::npos) return json(s).dump();
    return s;
  }
  return v.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The parameters of a Firebase event: [{"name", "type", "value"}, ...]; a Facebook event's:
// an object.
std::string ParameterList(const json& parameters) {
  std::string out;
  auto add = [&](const std::string& name, const json& value) {
    if (!out.empty()) out += ' ';
    out += name + "=" + Value(value);
  };
  // An element without a text name is shown under "?": [{"name":"level","value":3},7] gives
  // "level=3 ?=7". A missing value prints as null.
  if (parameters.is_array()) {
    for (const json& p : parameters) {
      if (p.is_object() && p.contains("name") && p["name"].is_string())
        add(p["name"].get<std::string>(), p.contains("value") ? p["value"] : json());
      else
        add("?", p);
    }
  } else if (parameters.is_object()) {
    for (const auto& [name, value] : parameters.items()) add(name, value);
  } else if (!parameters.is_null()) {
    add("parameters", parameters);
  }
  return out;
}

// "2026-12-25T08:45:03.120Z" -> "08:45:03.120"; anything else as it is.
std::string TimeCell(const std::string& time) {
  // The size check leaves a text ending in 'T' whole: in "2026-12-25T" the 'T' is at 10 and the
  // size is 11, below 12.
  const size_t t = time.find('T');
  if (t == std::string::npos || time.size() < t + 2) return time;
  std::string clock = time.substr(t + 1);
  if (!clock.empty() && clock.back() == 'Z') clock.pop_back();
  return clock;
}

std::string BadRow(size_t lineNumber, std::string_view why, std::string_view line) {
  return Padded("-", EventLogTable::kTimeWidth) + " " +
         Padded("(bad line)", EventLogTable::kBackEndWidth) + " " +
         Padded(fmt::format("line {}: {}", lineNumber, why), EventLogTable::kEventWidth) + " " +
         Cell(std::string(line), EventLogTable::kParametersWidth);
}

}  // namespace

std::string EventLogTable::Header() {
  return Padded("TIME (UTC)", kTimeWidth) + " " + Padded("BACK END", kBackEndWidth) + " " +
         Padded("EVENT", kEventWidth) + " PARAMETERS";
}

std::string EventLogTable::Row(std::string_view line, size_t lineNumber) {
  // With exceptions turned off, malformed text yields a discarded value instead of a throw.
  json record = json::parse(line, nullptr, false);
  if (record.is_discarded()) return BadRow(lineNumber, "not JSON", line);
  if (!record.is_object()) return BadRow(lineNumber, "not an object", line);
  // The get<std::string>() calls below throw on other types, so these checks come first.
  for (const char* key : {"time", "sdk", "record"})
    if (!record.contains(key) || !record[key].is_string())
      return BadRow(lineNumber, fmt::format("no text \"{}\"", key), line);
  json data = record.contains("data") ? record["data"] : json::object();

  std::string event = record["record"].get<std::string>();
  std::string parameters;
  if (data.is_object()) {
    if (data.contains("name") && data["name"].is_string()) {
      event += " " + data["name"].get<std::string>();
      data.erase("name");
    }
    if (data.contains("parameters")) {
      parameters = ParameterList(data["parameters"]);
      data.erase("parameters");
    }
    // `name` and `parameters` were erased from this copy once used, so what is left is added
    // without repeating them.
    std::string rest = ParameterList(data);
    if (!rest.empty()) parameters += (parameters.empty() ? "" : " ") + rest;
  } else {
    parameters = ParameterList(json::object({{"data", data}}));
  }
  return Padded(TimeCell(record["time"].get<std::string>()), kTimeWidth) + " " +
         Padded(record["sdk"].get<std::string>(), kBackEndWidth) + " " +
         Padded(event, kEventWidth) + " " + Cell(parameters, kParametersWidth);
}

LogFollower::LogFollower(std::filesystem::path file) : _file(std::move(file)) {}

std::vector<std::string> LogFollower::Poll() {
  std::vector<std::string> lines;
  struct stat info {};
  if (::stat(_file.c_str(), &info) != 0) return lines;
  const uint64_t identity = (static_cast<uint64_t>(info.st_dev) << 32) ^ info.st_ino;
  const auto size = static_cast<uint64_t>(info.st_size);
  // `_identity` starts at 0, so the first poll normally resets too, harmlessly.
  if (identity != _identity || size < _offset) {
    // A new file in its place, or one cut short: from its start.
    _identity = identity;
    _offset = 0;
    _partial.clear();
  }
  if (size == _offset) return lines;
  std::ifstream in(_file, std::ios::binary);
  if (!in) return lines;
  in.seekg(static_cast<std::streamoff>(_offset));
  std::string chunk(size - _offset, '\0');
  in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  // A read may come up short; the offset advances only by the bytes received, and the next poll
  // fetches the others.
  chunk.resize(static_cast<size_t>(in.gcount()));
  _offset += chunk.size();
  _partial += chunk;
  size_t start = 0;
  for (size_t end; (end = _partial.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(_partial.substr(start, end - start));
  // Keeps the unfinished tail, which `_offset` already counts: after "one\ntw" the poll returns
  // "one", and "tw" waits for its end.
  _partial.erase(0, start);
  return lines;
}

}  // namespace Game
