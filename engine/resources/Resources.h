#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/resources/ResourceRequest.h"

namespace engine {

class SceneObject;
class Template;
class Transform;
class World;

// The program's data files by resource path: '/'-separated names under the assets root,
// without extension for text and templates. "Data/shop_data" as text is the first of
// Data/shop_data.json, Data/shop_data.txt and Data/shop_data that exists; as a template,
// "UI/HomeScreen" is UI/HomeScreen.json; bytes take the path as given, extension and all.
//
// The root is the folder named by the environment variable VELMOTH_ASSETS, else the
// first folder named "assets" found next to the executable or in one of the folders
// above it; SetRoot replaces it (tests). A resource path may not be empty, absolute, or
// hold "..", an empty part ("a//b", a trailing '/'), a backslash or a NUL character; such
// a path is refused with an error and nothing is read.
//
// Every error is one line that starts with the resource path. Synchronous text and byte
// loads may run on any thread; templates (which touch the component registry), the
// asynchronous forms and SetRoot are for the main thread. Asynchronous loads read on the
// world's ResourceLoader thread and call back on the main thread at the start of a later
// frame, also when they fail; a callback whose world has died never runs.
class Resources {
 public:
  // Uses `root` as the assets folder from now on and forgets cached templates; an empty
  // path goes back to the search described above.
  static void SetRoot(std::filesystem::path root);
  // The assets folder, or an error saying where it was looked for.
  static Result<std::filesystem::path> Root();
  // Whether `resourcePath` is acceptable (see above).
  static Status CheckPath(std::string_view resourcePath);

  // The largest file read as text (tables, templates, levels) and as bytes (pictures,
  // sounds). A larger file, or one that is not a regular file, fails to load, naming it.
  static constexpr size_t MaxTextBytes = 8 * 1024 * 1024;
  static constexpr size_t MaxBytes = 64 * 1024 * 1024;
  static Result<std::string> LoadText(std::string_view resourcePath);
  static Result<std::vector<uint8_t>> LoadBytes(std::string_view resourcePath);
  // A parsed template, cached by resource path after its first successful load. Nested
  // templates load through here too; a template that includes itself is an error.
  static Result<std::shared_ptr<const Template>> LoadTemplate(std::string_view resourcePath);
  // LoadTemplate, then Instantiator::Instantiate under `parent` (in `world`, else the
  // parent's or the current world).
  static Result<SceneObject*> InstantiateTemplate(std::string_view resourcePath, Transform* parent,
                                                  World* world = nullptr);
  // Forgets every cached template (they stay alive while someone holds them).
  static void ClearCache();

  using TextCallback = std::function<void(Result<std::string>)>;
  using BytesCallback = std::function<void(Result<std::vector<uint8_t>>)>;
  using TemplateCallback = std::function<void(Result<std::shared_ptr<const Template>>)>;
  // `world` defaults to World::Current(). The callback must not outlive what it captures;
  // components that may die first should prefer the Request forms.
  static void LoadTextAsync(std::string resourcePath, TextCallback done, World* world = nullptr);
  static void LoadBytesAsync(std::string resourcePath, BytesCallback done, World* world = nullptr);
  // Reads the file on the loader thread and parses it on the main thread.
  static void LoadTemplateAsync(std::string resourcePath, TemplateCallback done,
                                World* world = nullptr);

  // The same loads as requests a routine can wait on (see ResourceRequest).
  static std::shared_ptr<ResourceRequest<std::string>> RequestText(std::string resourcePath,
                                                                   World* world = nullptr);
  static std::shared_ptr<ResourceRequest<std::shared_ptr<const Template>>> RequestTemplate(
      std::string resourcePath, World* world = nullptr);
};

}  // namespace engine
