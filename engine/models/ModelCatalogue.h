#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/models/Model.h"
#include "engine/models/ModelRecipe.h"

namespace engine {

// The ordered list of models a game draws its objects from, read from a JSON file (see
// README.md): each entry has an identifier "[group]NNN", a name and a recipe. The order of
// the file is the catalogue index. A catalogue loaded ahead (StartLoading) has all its
// models built at once on worker threads (a game builds every template at start-up, and a
// board draws from the whole catalogue); otherwise each model is built on first use. Built
// models are kept; the catalogue itself is used from the main thread.
class ModelCatalogue {
 public:
  struct Entry {
    std::string Id;
    std::string Name;
    ModelRecipe Recipe;
  };

  // Reads a catalogue. The whole file fails only when it cannot be read or is not a JSON
  // array; a bad entry is logged (file, index, identifier, key) and left out, so the rest
  // stays usable. `source` names the text in log lines.
  static Result<ModelCatalogue> Load(const std::string& path);
  // Starts reading the catalogue at `path` and building all its models on worker threads
  // now, so that a Load of the same file later (after the window has opened, say) finds
  // them done or nearly so and takes them; only the first such Load does, later ones read
  // the file again. Any thread; a second call for a path already started does nothing.
  static void StartLoading(const std::string& path);
  // The largest catalogue file read (the shipped one is about 40 KB).
  static constexpr size_t MaxFileBytes = 8 * 1024 * 1024;
  static Result<ModelCatalogue> Parse(std::string_view text, std::string_view source);

  size_t Count() const { return _entries.size(); }
  const Entry& At(size_t index) const { return _entries.at(index); }
  const std::vector<Entry>& Entries() const { return _entries; }
  // Catalogue index of an identifier (exact match), or nothing.
  std::optional<size_t> IndexOf(std::string_view id) const;
  // Indices of the entries whose identifier contains "[" + groupKey + "]", in order; the
  // brackets keep group "1" from taking in group "11".
  std::vector<size_t> IndicesInGroup(std::string_view groupKey) const;
  // The built model of an entry. The first call to it or ShadowMeshAt builds every entry's
  // model and shadow mesh, spread over the machine's cores. std::out_of_range past the end.
  const Model& ModelAt(size_t index) const;
  // A coarse version of the entry's mesh for casting shadows, shared by everyone who draws
  // the entry; built with the models.
  const std::shared_ptr<const Mesh>& ShadowMeshAt(size_t index) const;
  // The problems met while loading, one line each (also logged).
  const std::vector<std::string>& Problems() const { return _problems; }

  // "[group]NNN": the number with at least three digits.
  static std::string FormatId(std::string_view groupKey, int number);
  // True when `id` is "[", a non-empty key without brackets, "]" and three or more digits.
  static bool IsValidId(std::string_view id);

 private:
  static Result<ModelCatalogue> ReadCatalogue(const std::string& path);
  void BuildAll() const;
  static std::shared_ptr<const Mesh> BuildShadowMesh(const ModelRecipe& recipe);

  std::vector<Entry> _entries;
  std::vector<std::string> _problems;
  mutable std::vector<std::unique_ptr<Model>> _models;
  mutable std::vector<std::shared_ptr<const Mesh>> _shadowMeshes;
};

}  // namespace engine
