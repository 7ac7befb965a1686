#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Result.h"
#include "engine/prefs/PrefValue.h"

namespace engine {

class PrefsDatabase;

// The game's persistent key-value store of int32, float and string values.
//
// Reads and writes go to memory; Save() writes every changed key and deletion to the
// SQLite file in one transaction, so a killed process loses at most the writes since the
// last Save and never leaves a broken file. Destruction does not save: whoever owns the
// store calls Save, or the OnApplicationPause / OnApplicationQuit hooks.
//
// A file that cannot be opened or is not a database is reported once in the log and left
// untouched; the store then keeps its values in memory for the run.
//
// Main thread only: every member asserts that it runs on the thread that created the
// store. Work arriving on other threads goes through the main-thread queue first.
class Preferences {
 public:
  // The file under the user's data folder: $XDG_DATA_HOME/velmoth/prefs.sqlite, or
  // $HOME/.local/share/velmoth/prefs.sqlite when XDG_DATA_HOME is unset, empty or relative.
  static Result<std::filesystem::path> DefaultPath();

  // Opens DefaultPath(), creating its folder when missing.
  Preferences();
  // Opens (or creates) the given file, creating its folder when missing; tests pass a
  // temporary file.
  explicit Preferences(std::filesystem::path file);
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // The store the game uses, or null when none was set. Set by whoever owns the store
  // (the app at start-up, the headless test fixture); cleared when that store dies.
  static Preferences* Instance();
  static void SetInstance(Preferences* prefs);

  // A value stored under the key with another type reads as the default.
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

  // Replaces the key's value and type; kept in memory until Save.
  void SetInt(std::string_view key, int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes all changes since the last successful Save in one transaction; does nothing
  // when nothing changed. On failure the changes stay pending for the next Save and the
  // first failure of a series is logged. Fails too while the store runs in memory only.
  Status Save();
  // Save for callers with nothing to add on failure: the store has logged it and keeps the
  // changes for the next save, and a store in memory only said so when it opened.
  void SaveOrKeepPending() { (void)Save(); }

  // Frame-loop hooks: going to the background and quitting both save.
  void OnApplicationPause(bool paused);
  void OnApplicationQuit();

  // False when the file could not be used and values live in memory only.
  bool IsPersistent() const { return _db != nullptr; }
  // The file asked for (empty when no default location could be found).
  const std::filesystem::path& File() const { return _file; }
  // True when some change has not been saved yet.
  bool HasUnsavedChanges() const { return _deleteAll || !_dirty.empty(); }

 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  using ValueMap = std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>>;
  using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

  void Open();
  void CheckThread() const;
  void Set(std::string_view key, PrefValue value);
  template <class T>
  const T* Find(std::string_view key) const;

  std::filesystem::path _file;
  std::unique_ptr<PrefsDatabase> _db;
  ValueMap _values;
  KeySet _dirty;
  bool _deleteAll = false;
  bool _saveFailing = false;
  std::thread::id _owner;
};

}  // namespace engine
