/*
 * Keeps preferences in a map in memory and writes the changed ones to a database on Save. Opening
 * fills the map and settles one of three modes: with a database, read only (_readOnly holds the
 * reason), or memory only (neither is set). Setters and deletions change the map at once and note
 * the key in _dirty; Save turns those notes into one commit and clears them only when it succeeds.
 * Getters and setters work the same in each mode, and only Save tells them apart.
 */
#include "engine/prefs/Preferences.h"

#include <bit>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsDatabase.h"
#include "engine/prefs/PrefsFiles.h"

namespace engine {
namespace {

// Not owned: SetInstance only stores the pointer, and the destructor of the registered store
// clears it.
Preferences* s_instance = nullptr;

// An environment folder counts only when set and absolute, as the XDG rules ask.
std::filesystem::path EnvFolder(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return {};
  std::filesystem::path path(value);
  return path.is_absolute() ? path : std::filesystem::path{};
}

// Equal when a reader could not tell them apart: floats compare by their bits, so -0.0
// replaces 0.0 and a NaN rewrite is recognised.
bool SameValue(const PrefValue& a, const PrefValue& b) {
  // The type counts as part of the value, so replacing the int 1 with the float 1.0 is a change to
  // save.
  if (a.index() != b.index()) return false;
  if (const auto* fa = std::get_if<float>(&a)) {
    return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
  }
  return a == b;
}

}  // namespace

Result<std::filesystem::path> Preferences::DefaultPath() {
  std::filesystem::path base = EnvFolder("XDG_DATA_HOME");
  if (base.empty()) {
    const std::filesystem::path home = EnvFolder("HOME");
    if (home.empty()) {
      return Result<std::filesystem::path>::Fail(
          "no data folder for the preferences file: neither XDG_DATA_HOME nor HOME is set");
    }
    base = home / ".local" / "share";
  }
  return base / "velmoth" / "prefs.sqlite";
}

// Without a path, Open is skipped and _file stays empty; the store still works, but Save fails
// once there is something to write.
Preferences::Preferences() : _owner(std::this_thread::get_id()) {
  Result<std::filesystem::path> path = DefaultPath();
  if (!path) {
    Log::Error("{}; preferences are kept in memory for this run", path.ErrorMessage());
    return;
  }
  _file = std::move(*path);
  Open();
}

Preferences::Preferences(std::filesystem::path file)
    : _file(std::move(file)), _owner(std::this_thread::get_id()) {
  Open();
}

// Only the registered store clears the pointer, so destroying a second store leaves the game's one
// in place.
Preferences::~Preferences() {
  if (s_instance == this) s_instance = nullptr;
}

// Each early return leaves _db null, which is what puts the store in memory only mode. A damaged
// or foreign file is moved away first and the path opened a second time.
void Preferences::Open() {
  std::error_code ec;
  const std::filesystem::path folder = _file.parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) {
    Log::Error(
        "preferences file {}: cannot create folder {}: {}; preferences are kept in "
        "memory for this run",
        _file.string(), folder.string(), ec.message());
    return;
  }
  Result<PrefsDatabase::Opened> opened = PrefsDatabase::Open(_file);
  if (opened && (opened->What == PrefsDatabase::Found::Damaged ||
                 opened->What == PrefsDatabase::Found::Foreign)) {
    // Kept for whoever wants to look at it or rescue it, out of the way of new saves.
    const char* label = opened->What == PrefsDatabase::Found::Damaged ? "damaged" : "foreign";
    Result<std::filesystem::path> aside =
        PrefsFiles::MoveAside(_file, label, PrefsFiles::UtcStamp());
    if (!aside) {
      Log::Error(
          "preferences file {} {} and cannot be moved aside ({}); preferences are kept in "
          "memory for this run",
          _file.string(), opened->Reason, aside.ErrorMessage());
      return;
    }
    Log::Error("preferences file {} {}: moved it to {} and started a new store", _file.string(),
               opened->Reason, aside->string());
    // The second try must give a usable store. Anything else becomes a failure instead of another
    // move, so opening cannot loop.
    opened = PrefsDatabase::Open(_file);
    if (opened && opened->What != PrefsDatabase::Found::Store &&
        opened->What != PrefsDatabase::Found::ReadOnly) {
      opened = Result<PrefsDatabase::Opened>::Fail(
          fmt::format("preferences file {}: a new store {}", _file.string(), opened->Reason));
    }
  }
  if (!opened) {
    Log::Error("{}; preferences are kept in memory for this run", opened.ErrorMessage());
    return;
  }
  for (const std::string& warning : opened->Warnings) Log::Warning(warning);
  _values.reserve(opened->Loaded.size());
  for (auto& [key, value] : opened->Loaded)
    _values.insert_or_assign(std::move(key), std::move(value));
  // The values are already loaded here, but _db stays null and _readOnly gives Save its message.
  if (opened->What == PrefsDatabase::Found::ReadOnly) {
    _readOnly = fmt::format("preferences file {} {}", _file.string(), opened->Reason);
    Log::Warning("{}: its values are read, changes are kept in memory and never saved to it",
                 _readOnly);
    return;
  }
  _db = std::move(opened->Database);
}

Preferences* Preferences::Instance() {
  return s_instance;
}
void Preferences::SetInstance(Preferences* prefs) {
  s_instance = prefs;
}

void Preferences::CheckThread() const {
  VELMOTH_ASSERT(std::this_thread::get_id() == _owner,
                 "Preferences used off the thread that created it");
}

// Gives null both for a missing key and for a value of another type, since get_if yields null when
// the variant holds something else. The pointer leads into the map, so the getters copy from it at
// once.
template <class T>
const T* Preferences::Find(std::string_view key) const {
  CheckThread();
  auto it = _values.find(key);
  return it == _values.end() ? nullptr : std::get_if<T>(&it->second);
}

int32_t Preferences::GetInt(std::string_view key, int32_t defaultValue) const {
  const int32_t* v = Find<int32_t>(key);
  return v != nullptr ? *v : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
  const float* v = Find<float>(key);
  return v != nullptr ? *v : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
  const std::string* v = Find<std::string>(key);
  return v != nullptr ? *v : std::string(defaultValue);
}

void Preferences::SetInt(std::string_view key, int32_t value) {
  Set(key, value);
}
void Preferences::SetFloat(std::string_view key, float value) {
  Set(key, value);
}
void Preferences::SetString(std::string_view key, std::string_view value) {
  // The text is copied into a string of its own, because the store outlives the caller's view.
  Set(key, std::string(value));
}

void Preferences::Set(std::string_view key, PrefValue value) {
  CheckThread();
  auto it = _values.find(key);
  if (it != _values.end()) {
    // Rewriting the same value (the game does so on every profile write) costs no save.
    if (SameValue(it->second, value)) return;
    it->second = std::move(value);
  } else {
    it = _values.emplace(std::string(key), std::move(value)).first;
  }
  // Only the key is noted, not the value: setting a key to 1, 2 and then 3 before a save leaves
  // one entry, and Save reads the 3 from the map.
  _dirty.insert(it->first);
}

bool Preferences::HasKey(std::string_view key) const {
  CheckThread();
  return _values.find(key) != _values.end();
}

void Preferences::DeleteKey(std::string_view key) {
  CheckThread();
  auto it = _values.find(key);
  if (it == _values.end()) return;
  // The key is noted before the erase, which destroys the string that it->first refers to. Noted
  // but absent from the map is how Save recognises a deletion.
  _dirty.insert(it->first);
  _values.erase(it);
}

void Preferences::DeleteAll() {
  CheckThread();
  _values.clear();
  // Earlier notes are moot once everything goes. Keys set afterwards are noted again, so a save
  // can carry both the wipe and new values.
  _dirty.clear();
  _deleteAll = true;
}

// Changes survive a failure because _dirty and _deleteAll are cleared only after the commit
// succeeded. When nothing is pending it succeeds in any mode, even without a database.
Status Preferences::Save() {
  CheckThread();
  if (!HasUnsavedChanges()) return {};
  // Said once when the store opened; every save fails the same way.
  if (!_readOnly.empty()) return Status::Fail(_readOnly + "; nothing was saved");
  if (!_db) return Status::Fail("preferences are kept in memory only; nothing was saved");

  // The changes hold pointers into _dirty and _values rather than copies, so neither may be
  // altered until Commit has returned. A null value stands for a deleted key.
  std::vector<PrefsDatabase::Change> changes;
  changes.reserve(_dirty.size());
  for (const std::string& key : _dirty) {
    auto it = _values.find(key);
    changes.push_back({&key, it == _values.end() ? nullptr : &it->second});
  }
  Status status = _db->Commit(_deleteAll, changes);
  if (!status) {
    // The flag limits the log to the first failure of a series, and the next success logs once and
    // resets it. The caller gets the status each time.
    if (!_saveFailing) Log::Error("{}; changes are kept for the next save", status.ErrorMessage());
    _saveFailing = true;
    return status;
  }
  if (_saveFailing) Log::Info("preferences file {}: saved again", _file.string());
  _saveFailing = false;
  _dirty.clear();
  _deleteAll = false;
  return {};
}

void Preferences::OnApplicationPause(bool paused) {
  // On a phone the app may be killed at any time once in the background.
  if (paused) SaveOrKeepPending();
}

// Cheap after a pause that saved everything: with no change since then, Save returns before it
// touches the database.
void Preferences::OnApplicationQuit() {
  SaveOrKeepPending();
}

}  // namespace engine
