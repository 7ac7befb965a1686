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
// The store looks at the file through a read-only connection before it writes anything:
// - missing: a new store is built under a temporary name and renamed into place, so the
//   path holds either no file (nothing saved yet) or a complete store, marked with our
//   SQLite application id;
// - ours and current, or unmarked with exactly our table and file version (files from
//   before the mark): used, and an unmarked file is marked;
// - ours but from a newer version, or a file or folder that cannot be written: read;
//   Save fails without touching it, said once in the log when the store opens;
// - damaged (not a database, failing the integrity check, unreadable) or foreign (any
//   other application id, or unmarked with another layout): renamed next to itself with
//   its -wal/-shm/-journal files, as prefs.sqlite.damaged-<UTC time> or .foreign-...,
//   never over an earlier one and never deleted; one error names both paths and a new
//   store starts at the path, so what the player does next is saved.
// Only when nothing can be opened at the path (a folder there, no folder can be made,
// locked by another program) does the store keep its values in memory for the run, with
// one error in the log.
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
  // first failure of a series is logged. Fails too while the store runs in memory only
  // or reads its file only (not logged again: opening said so).
  Status Save();
  // Save for callers with nothing to add on failure: the store has logged it and keeps the
  // changes for the next save, and a store in memory only said so when it opened.
  void SaveOrKeepPending() { (void)Save(); }

  // Frame-loop hooks: going to the background and quitting both save.
  void OnApplicationPause(bool paused);
  void OnApplicationQuit();

  // False when changes cannot reach the file: it could not be used, or it is read only
  // (a newer version's file, a file or folder that cannot be written).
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
  // Set when the file is read but must not be written: why, naming the file.
  std::string _readOnly;
  std::thread::id _owner;
};

}  // namespace engine
