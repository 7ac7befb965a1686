/*
 * Reads a JSON array of entries into a catalogue and builds their models, either ahead on worker
 * threads or one by one on request. StartLoading parks a future in a process-wide map; Load takes
 * it out and waits for it, or reads the file itself when there is none. Both paths end in Parse,
 * which carries on past bad entries and records them. Entries, models and shadow meshes are
 * parallel vectors under one index, where an empty slot means not built yet.
 */
#include "engine/models/ModelCatalogue.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unordered_set>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Catalogues being read ahead of their Load, by the file's absolute path.
struct Ahead {
  std::mutex Mutex;
  std::map<std::string, std::future<Result<ModelCatalogue>>> Loads;
};
// Created on first use. A load that nobody takes is waited for when the map is destroyed at exit,
// because a future from std::async blocks in its destructor.
Ahead& LoadsAhead() {
  static Ahead ahead;
  return ahead;
}

// Lets two spellings of one file, such as "./a.json" and "a.json", share a key. When the path
// cannot be resolved, the text as given is the key.
std::string AheadKey(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::weakly_canonical(path, error);
  return error ? path : absolute.string();
}

}  // namespace

void ModelCatalogue::StartLoading(const std::string& path) {
  Ahead& ahead = LoadsAhead();
  std::lock_guard lock(ahead.Mutex);
  const std::string key = AheadKey(path);
  if (ahead.Loads.contains(key)) return;
  // Without launch::async the work might be put off until get(). The path is captured by copy
  // because the caller's string may be gone before the thread reads it.
  ahead.Loads.emplace(key, std::async(std::launch::async, [path] {
                        auto loaded = ReadCatalogue(path);
                        if (loaded) loaded->BuildAll();
                        return loaded;
                      }));
}

Result<ModelCatalogue> ModelCatalogue::Load(const std::string& path) {
  std::future<Result<ModelCatalogue>> started;
  {
    // This scope releases the lock before get() below, which can wait for the whole build; other
    // loads can start or be taken meanwhile.
    Ahead& ahead = LoadsAhead();
    std::lock_guard lock(ahead.Mutex);
    if (auto it = ahead.Loads.find(AheadKey(path)); it != ahead.Loads.end()) {
      started = std::move(it->second);
      ahead.Loads.erase(it);
    }
  }
  // A default-constructed future is not valid, which here means that no load was started for this
  // file.
  if (started.valid()) return started.get();
  return ReadCatalogue(path);
}

Result<ModelCatalogue> ModelCatalogue::ReadCatalogue(const std::string& path) {
  auto text = ReadTextFile(path, MaxFileBytes);
  if (!text)
    return Result<ModelCatalogue>::Fail(
        fmt::format("the model catalogue cannot be read: {}", text.ErrorMessage()));
  return Parse(*text, path);
}

Result<ModelCatalogue> ModelCatalogue::Parse(std::string_view text, std::string_view source) {
  // The last argument turns exceptions off, so a syntax error comes back as a discarded value.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded())
    return Result<ModelCatalogue>::Fail(fmt::format("{}: not valid JSON", source));
  if (!j.is_array())
    return Result<ModelCatalogue>::Fail(fmt::format("{}: expected an array of entries", source));
  ModelCatalogue catalogue;
  std::unordered_set<std::string> seen;
  auto problem = [&](std::string line) {
    Log::Error(line);
    catalogue._problems.push_back(std::move(line));
  };
  for (size_t i = 0; i < j.size(); ++i) {
    const nlohmann::json& item = j[i];
    if (!item.is_object()) {
      problem(fmt::format("{}: entry {} is not an object; left out", source, i));
      continue;
    }
    auto id = item.find("id");
    if (id == item.end() || !id->is_string() || !IsValidId(id->get<std::string>())) {
      problem(fmt::format("{}: entry {} has no identifier of the form \"[group]NNN\"; left out",
                          source, i));
      continue;
    }
    Entry entry;
    entry.Id = id->get<std::string>();
    // The identifier counts as seen from here on, even if the entry's recipe fails below; a later
    // entry with the same identifier is then left out too.
    if (!seen.insert(entry.Id).second) {
      problem(fmt::format("{}: entry {} repeats the identifier {}; left out", source, i, entry.Id));
      continue;
    }
    if (auto name = item.find("name"); name != item.end() && name->is_string())
      entry.Name = name->get<std::string>();
    auto recipeJson = item.find("recipe");
    if (recipeJson == item.end()) {
      problem(fmt::format("{}: entry {} ({}) has no 'recipe'; left out", source, i, entry.Id));
      continue;
    }
    Result<ModelRecipe> recipe =
        ModelRecipe::FromJson(*recipeJson, fmt::format("{} {}", source, entry.Id));
    if (!recipe) {
      problem(recipe.ErrorMessage() + "; entry left out");
      continue;
    }
    entry.Recipe = std::move(recipe).Value();
    catalogue._entries.push_back(std::move(entry));
  }
  // Sized after the loop, so entries left out take no slot and the three vectors stay aligned.
  catalogue._models.resize(catalogue._entries.size());
  catalogue._shadowMeshes.resize(catalogue._entries.size());
  return catalogue;
}

std::optional<size_t> ModelCatalogue::IndexOf(std::string_view id) const {
  for (size_t i = 0; i < _entries.size(); ++i)
    if (_entries[i].Id == id) return i;
  return std::nullopt;
}

std::vector<size_t> ModelCatalogue::IndicesInGroup(std::string_view groupKey) const {
  const std::string key = fmt::format("[{}]", groupKey);
  std::vector<size_t> out;
  for (size_t i = 0; i < _entries.size(); ++i)
    if (_entries[i].Id.find(key) != std::string::npos) out.push_back(i);
  return out;
}

void ModelCatalogue::BuildAll() const {
  // Each entry is built by one worker into its own slots; recipes are read-only.
  std::atomic<size_t> next{0};
  auto work = [&] {
    // The atomic counter hands each index to one worker, which is why the slots need no lock.
    for (size_t i = next++; i < _entries.size(); i = next++) {
      if (!_models[i]) _models[i] = std::make_unique<Model>(BuildModel(_entries[i].Recipe));
      if (!_shadowMeshes[i]) _shadowMeshes[i] = BuildShadowMesh(_entries[i].Recipe);
    }
  };
  // hardware_concurrency may return 0, hence the floor of 1. With 8 cores and 3 entries this gives
  // 3: two new threads and the calling one.
  const size_t threads =
      std::min<size_t>(std::max(std::thread::hardware_concurrency(), 1u), _entries.size());
  std::vector<std::thread> workers;
  for (size_t t = 1; t < threads; ++t) workers.emplace_back(work);
  work();
  for (auto& w : workers) w.join();
}

std::shared_ptr<const Mesh> ModelCatalogue::BuildShadowMesh(const ModelRecipe& recipe) {
  // The hull of a shadow caster is never used, so it is kept tiny.
  return std::make_shared<const Mesh>(BuildModel(recipe, 4, ModelDetail::ShadowCaster()).Mesh);
}

// A catalogue loaded ahead (StartLoading) comes with every model built; otherwise each is
// built when first asked for, so a caller that needs a few pays for those few.
const Model& ModelCatalogue::ModelAt(size_t index) const {
  if (index >= _entries.size()) throw std::out_of_range("ModelCatalogue::ModelAt");
  // The slot owns the model through a pointer, so the returned reference survives a move of the
  // catalogue.
  std::unique_ptr<Model>& slot = _models[index];
  if (!slot) slot = std::make_unique<Model>(BuildModel(_entries[index].Recipe));
  return *slot;
}

const std::shared_ptr<const Mesh>& ModelCatalogue::ShadowMeshAt(size_t index) const {
  if (index >= _entries.size()) throw std::out_of_range("ModelCatalogue::ShadowMeshAt");
  std::shared_ptr<const Mesh>& slot = _shadowMeshes[index];
  if (!slot) slot = BuildShadowMesh(_entries[index].Recipe);
  return slot;
}

std::string ModelCatalogue::FormatId(std::string_view groupKey, int number) {
  // Group "1" with number 7 gives "[1]007"; number 1234 keeps its four digits.
  return fmt::format("[{}]{:03}", groupKey, number);
}

bool ModelCatalogue::IsValidId(std::string_view id) {
  // The shortest valid form, such as "[1]003", has six characters.
  if (id.size() < 6 || id.front() != '[') return false;
  size_t close = id.find(']');
  if (close == std::string_view::npos || close < 2) return false;
  if (id.substr(1, close - 1).find('[') != std::string_view::npos) return false;
  std::string_view digits = id.substr(close + 1);
  if (digits.size() < 3) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace engine
