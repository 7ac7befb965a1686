/*
 * Turns a resource path into file contents or a parsed template: the path is checked, joined to
 * the root and expanded to candidate files, and the first one present is read. Synchronous and
 * asynchronous loads share these steps; the asynchronous ones read inside a ResourceLoader job and
 * call back from its continuation. Templates add a cache and a set of paths being parsed. Both
 * live with the root in one process-wide state, whose mutex is released before parsing because
 * nested templates come back through LoadTemplate.
 */
#include "engine/resources/Resources.h"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include "engine/core/Assert.h"
#include "engine/core/FileRead.h"
#include "engine/resources/ResourceLoader.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/templates/Instantiator.h"
#include "engine/templates/Template.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

struct ResourceState {
  // Guards the three members below. It is not recursive, so no function may call Root, Cached or
  // ParseTemplate while holding it.
  std::mutex Mutex;
  std::optional<fs::path> Root;
  std::map<std::string, std::shared_ptr<const Template>, std::less<>> Templates;
  // Templates being parsed right now, to catch a template that includes itself.
  std::set<std::string, std::less<>> Parsing;
};

ResourceState& State() {
  static ResourceState state;
  return state;
}

// A resource path as it may appear in a log line: control characters escaped.
std::string Printable(std::string_view path) {
  std::string out;
  for (char c : path) {
    // The cast keeps bytes of 0x80 and above, as in UTF-8 names, from turning negative where char
    // is signed and being escaped too. A newline comes out as \x0a.
    if (static_cast<unsigned char>(c) < 0x20)
      out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
    else
      out += c;
  }
  return out;
}

enum class Kind { Text, Bytes, Template };

// The files a resource path may name, most preferred first; or why there are none.
Result<std::vector<fs::path>> Candidates(std::string_view resourcePath, Kind kind) {
  // Checked before the root is looked up or a path is built, so a refused path never reaches the
  // file system.
  if (Status s = Resources::CheckPath(resourcePath); !s) return Error{s.ErrorMessage()};
  auto root = Resources::Root();
  if (!root) return Error{fmt::format("{}: {}", resourcePath, root.ErrorMessage())};
  fs::path base = *root / fs::path(std::string(resourcePath));
  switch (kind) {
    case Kind::Text:
      // Extensions are appended, not replaced, so a dot in the name survives: "Data/v1.2" gives
      // v1.2.json, v1.2.txt and then v1.2.
      return std::vector<fs::path>{base.string() + ".json", base.string() + ".txt", base};
    case Kind::Template:
      return std::vector<fs::path>{base.string() + ".json"};
    case Kind::Bytes:
      break;
  }
  return std::vector<fs::path>{base};
}

// The unnamed pointer only selects the overload, and with it the size cap, since C++ cannot
// overload on the return type alone. ReadFirst passes a null of the container type it wants.
Result<std::string> ReadCapped(const fs::path& file, std::string*) {
  return ReadTextFile(file, Resources::MaxTextBytes);
}
Result<std::vector<uint8_t>> ReadCapped(const fs::path& file, std::vector<uint8_t>*) {
  return ReadBinaryFile(file, Resources::MaxBytes);
}

// Reads the first candidate that exists and is not a folder; one that is not a regular
// file (a pipe, a device) or is too large is an error, not skipped, so a mistake in the
// assets is reported rather than hidden. Safe on any thread.
template <class Container>
Result<Container> ReadFirst(const std::string& resourcePath, const std::vector<fs::path>& files) {
  for (const fs::path& file : files) {
    std::error_code ec;
    // With an error code these calls do not throw; a file whose existence cannot be determined
    // counts as absent. Skipping folders matters for text, whose last candidate has no extension
    // and may name a folder.
    if (!fs::exists(file, ec) || fs::is_directory(file, ec)) continue;
    auto data = ReadCapped(file, static_cast<Container*>(nullptr));
    if (!data) return Error{fmt::format("{}: {}", resourcePath, data.ErrorMessage())};
    return std::move(*data);
  }
  std::string tried;
  for (const fs::path& file : files) tried += (tried.empty() ? "" : ", ") + file.string();
  return Error{fmt::format("{}: not found (tried {})", resourcePath, tried)};
}

template <class Container>
Result<Container> Load(std::string_view resourcePath, Kind kind) {
  auto files = Candidates(resourcePath, kind);
  if (!files) return Error{files.ErrorMessage()};
  return ReadFirst<Container>(std::string(resourcePath), *files);
}

// Returns null on a miss. The returned pointer shares ownership, so the template outlives a later
// ClearCache or SetRoot.
std::shared_ptr<const Template> Cached(std::string_view resourcePath) {
  ResourceState& s = State();
  std::lock_guard lock(s.Mutex);
  auto it = s.Templates.find(resourcePath);
  return it == s.Templates.end() ? nullptr : it->second;
}

// Parses template text and caches the result; main thread (it reads the registry and
// loads nested templates).
Result<std::shared_ptr<const Template>> ParseTemplate(const std::string& resourcePath,
                                                      const std::string& text) {
  ResourceState& s = State();
  {
    std::lock_guard lock(s.Mutex);
    // If A includes B and B includes A, the set holds A and B when A arrives again, and that load
    // ends here. The cache cannot catch this, because A is stored only once its parse has
    // succeeded.
    if (s.Parsing.count(resourcePath))
      return Error{fmt::format("{}: the template includes itself", resourcePath)};
    s.Parsing.insert(resourcePath);
  }
  // Runs unlocked: the callback re-enters LoadTemplate, which takes the same mutex and would
  // deadlock.
  auto parsed = Template::Parse(
      text, resourcePath, [](std::string_view nested) { return Resources::LoadTemplate(nested); });
  std::lock_guard lock(s.Mutex);
  s.Parsing.erase(resourcePath);
  // Only successes are stored, so a template that failed is read and parsed afresh on the next
  // request.
  if (parsed) s.Templates[resourcePath] = *parsed;
  return parsed;
}

World& TargetWorld(World* world) {
  if (!world) world = World::Current();
  VELMOTH_ASSERT(world != nullptr, "asynchronous resource loads need a world");
  return *world;
}

// Reports an error found before any job was queued. Going through Deliver keeps the callback from
// running inside the caller's own call, just as on success. T has to be named by the caller, as
// the message does not determine it.
template <class T, class Callback>
void Fail(World& world, Callback done, std::string message) {
  world.System<ResourceLoader>().Deliver(
      [done = std::move(done), message = std::move(message)] { done(Result<T>(Error{message})); });
}

}  // namespace

void Resources::SetRoot(fs::path root) {
  ResourceState& s = State();
  std::lock_guard lock(s.Mutex);
  if (root.empty())
    s.Root.reset();
  else
    s.Root = std::move(root);
  // Cache keys are resource paths without the root, so entries from the old root would otherwise
  // answer for files under the new one.
  s.Templates.clear();
}

Result<fs::path> Resources::Root() {
  ResourceState& s = State();
  std::lock_guard lock(s.Mutex);
  // A root once found is kept, so later changes to the environment variable have no effect until
  // SetRoot gets an empty path. Failures are not kept, and the next call searches again.
  if (s.Root) return *s.Root;
  std::error_code ec;
  // An empty variable counts as unset, but one naming something other than a folder is an error
  // and does not fall back to the search below.
  if (const char* env = std::getenv("VELMOTH_ASSETS"); env && *env) {
    if (!fs::is_directory(env, ec))
      return Error{fmt::format("VELMOTH_ASSETS names '{}', which is not a folder", env)};
    s.Root = fs::path(env);
    return *s.Root;
  }
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // For /opt/game/bin/app this tries /opt/game/bin/assets, /opt/game/assets, /opt/assets and
    // /assets.
    for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
      if (fs::is_directory(dir / "assets", ec)) {
        s.Root = dir / "assets";
        return *s.Root;
      }
      // The parent of "/" is "/" itself, so without this check the loop would never end.
      if (dir == dir.parent_path()) break;
    }
  }
  return Error{fmt::format(
      "no assets folder: VELMOTH_ASSETS is not set and no 'assets' folder is next to {} or "
      "above it",
      ec ? std::string("the executable") : exe.string())};
}

Status Resources::CheckPath(std::string_view path) {
  auto reject = [&](std::string_view why) {
    return Status::Fail(fmt::format("'{}': rejected resource path: {}", Printable(path), why));
  };
  if (path.empty()) return reject("it is empty");
  // A NUL would cut the name short once it is passed to the system as a C string.
  if (path.find('\0') != std::string_view::npos) return reject("it holds a NUL character");
  if (path.find('\\') != std::string_view::npos) return reject("backslashes are not allowed");
  if (path.front() == '/') return reject("absolute paths are not allowed");
  size_t start = 0;
  // The bound includes path.size() so that a trailing slash is seen: for "a/" the second round
  // starts at 2, gets an empty part and rejects it.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty()) return reject("it has an empty part");
    // Compares the whole part, so a name such as "a..b" is accepted.
    if (part == "..") return reject("'..' is not allowed");
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return {};
}

Result<std::string> Resources::LoadText(std::string_view resourcePath) {
  return Load<std::string>(resourcePath, Kind::Text);
}

Result<std::vector<uint8_t>> Resources::LoadBytes(std::string_view resourcePath) {
  return Load<std::vector<uint8_t>>(resourcePath, Kind::Bytes);
}

Result<std::shared_ptr<const Template>> Resources::LoadTemplate(std::string_view resourcePath) {
  if (auto cached = Cached(resourcePath)) return cached;
  auto text = Load<std::string>(resourcePath, Kind::Template);
  if (!text) return Error{text.ErrorMessage()};
  return ParseTemplate(std::string(resourcePath), *text);
}

Result<SceneObject*> Resources::InstantiateTemplate(std::string_view resourcePath,
                                                    Transform* parent, World* world) {
  auto t = LoadTemplate(resourcePath);
  if (!t) return Error{t.ErrorMessage()};
  return Instantiator::Instantiate(**t, parent, world);
}

void Resources::ClearCache() {
  ResourceState& s = State();
  std::lock_guard lock(s.Mutex);
  s.Templates.clear();
}

// The path check and root lookup happen here on the calling thread; the job only probes and reads
// the files.
void Resources::LoadTextAsync(std::string resourcePath, TextCallback done, World* world) {
  World& w = TargetWorld(world);
  auto files = Candidates(resourcePath, Kind::Text);
  if (!files) return Fail<std::string>(w, std::move(done), files.ErrorMessage());
  w.System<ResourceLoader>().Run(
      [path = std::move(resourcePath), files = std::move(*files),
       done = std::move(done)]() mutable -> ResourceLoader::Continuation {
        // std::function needs a copyable target, so the result sits behind a shared pointer. That
        // also lets the const lambda below move the text out, which is why the continuation must
        // run no more than once.
        auto result = std::make_shared<Result<std::string>>(ReadFirst<std::string>(path, files));
        return [result, done = std::move(done)] { done(std::move(*result)); };
      });
}

void Resources::LoadBytesAsync(std::string resourcePath, BytesCallback done, World* world) {
  World& w = TargetWorld(world);
  auto files = Candidates(resourcePath, Kind::Bytes);
  if (!files) return Fail<std::vector<uint8_t>>(w, std::move(done), files.ErrorMessage());
  w.System<ResourceLoader>().Run(
      [path = std::move(resourcePath), files = std::move(*files),
       done = std::move(done)]() mutable -> ResourceLoader::Continuation {
        // Shared for the same reason as in LoadTextAsync; here it also spares copying a buffer of
        // up to MaxBytes.
        auto result = std::make_shared<Result<std::vector<uint8_t>>>(
            ReadFirst<std::vector<uint8_t>>(path, files));
        return [result, done = std::move(done)] { done(std::move(*result)); };
      });
}

void Resources::LoadTemplateAsync(std::string resourcePath, TemplateCallback done, World* world) {
  World& w = TargetWorld(world);
  using TemplateResult = Result<std::shared_ptr<const Template>>;
  // A cache hit still goes through Deliver, so callers can rely on the callback coming after this
  // function returns.
  if (auto cached = Cached(resourcePath)) {
    w.System<ResourceLoader>().Deliver(
        [cached, done = std::move(done)] { done(TemplateResult(cached)); });
    return;
  }
  auto files = Candidates(resourcePath, Kind::Template);
  if (!files)
    return Fail<std::shared_ptr<const Template>>(w, std::move(done), files.ErrorMessage());
  w.System<ResourceLoader>().Run(
      [path = std::move(resourcePath), files = std::move(*files),
       done = std::move(done)]() mutable -> ResourceLoader::Continuation {
        // Only the text is fetched on the worker. Parsing waits for the continuation because it
        // reads the registry and may load nested templates synchronously.
        auto text = std::make_shared<Result<std::string>>(ReadFirst<std::string>(path, files));
        return [path = std::move(path), text, done = std::move(done)] {
          if (!*text) return done(TemplateResult(Error{text->ErrorMessage()}));
          // Another load may have parsed it meanwhile.
          if (auto cached = Cached(path)) return done(TemplateResult(cached));
          done(ParseTemplate(path, **text));
        };
      });
}

std::shared_ptr<ResourceRequest<std::string>> Resources::RequestText(std::string resourcePath,
                                                                     World* world) {
  // The callback shares ownership of the request, so completing it stays valid even if the caller
  // has dropped its pointer. If the world dies first, the request never becomes done.
  auto request = std::make_shared<ResourceRequest<std::string>>();
  LoadTextAsync(
      std::move(resourcePath),
      [request](Result<std::string> r) { request->Complete(std::move(r)); }, world);
  return request;
}

std::shared_ptr<ResourceRequest<std::shared_ptr<const Template>>> Resources::RequestTemplate(
    std::string resourcePath, World* world) {
  auto request = std::make_shared<ResourceRequest<std::shared_ptr<const Template>>>();
  // On a cache hit the request is still pending on return, since LoadTemplateAsync delivers even
  // that result later.
  LoadTemplateAsync(
      std::move(resourcePath),
      [request](Result<std::shared_ptr<const Template>> r) { request->Complete(std::move(r)); },
      world);
  return request;
}

}  // namespace engine
