/*
 * Checks how resources are found, read, parsed and instantiated from an assets folder on disk. The
 * fixture writes a small tree of files to a temporary directory and points the static Resources at
 * it; the tests then load by relative path, directly, through callbacks or through request
 * objects, and compare content or error text. Because the root, the template cache and the
 * component journal are shared by the whole process, the fixture sets the root and empties the
 * journal around each test. Asynchronous loads finish only while frames are being run, so those
 * tests pump the host before they look at results.
 */
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/routine/RoutineOwner.h"
#include "engine/scene/World.h"
#include "engine/templates/Instantiator.h"
#include "engine/templates/Template.h"
#include "tests/engine/templates/TestComponents.h"
#include "tests/support/WorldFixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A fresh assets folder under a temporary directory, with a secret file beside it that
// no resource path may reach.
class ResourcesTest : public testing_support::WorldFixture {
 protected:
  ResourcesTest() {
    templates_test::RegisterTestComponents();
    templates_test::Journal().clear();
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal. The result points into the array and is copied into base before the
    // array goes away.
    char pattern[] = "/tmp/velmoth-resources-XXXXXX";
    base = mkdtemp(pattern);
    root = base / "assets";
    Write("Data/shop_data.json", R"({"items": 3})");
    Write("Data/notes.txt", "plain notes");
    Write("Data/raw", "no extension");
    Write("Data/both.json", "json wins");
    Write("Data/both.txt", "txt loses");
    // The explicit length 6 keeps the bytes after the embedded zero. Built from the literal alone,
    // the string would stop after the four bytes of \x89PNG.
    Write("Sprites/icon.png", std::string("\x89PNG\0\x01", 6));
    Write("../secret.json", "secret");
    // Button's target is written relative to Panel itself. Home below includes Panel under the
    // name Close, so the same Icon is reached from Home as Close/Icon, which is what its Mover
    // asks for.
    Write("UI/Panel.json", R"({"name": "Panel", "children": [{"name": "Icon"}],
        "components": [{"type": "Button", "label": "panel", "target": "Icon"}]})");
    Write("UI/Home.json", R"({"name": "Home", "layer": "UI",
        "components": [{"type": "Mover", "target": "Close/Icon"}],
        "children": [{"template": "UI/Panel", "name": "Close"}]})");
    Write("UI/Loop.json", R"({"children": [{"template": "UI/Loop"}]})");
    Write("UI/Broken.json", R"({"name": "Broken", )");
    Resources::SetRoot(root);
  }
  ~ResourcesTest() override {
    // The root outlives the fixture, so it is reset before the folder is deleted; otherwise later
    // users of Resources would be pointed at a directory that no longer exists.
    Resources::SetRoot({});
    std::error_code ec;
    // The overload with an error code is used because an exception leaving a destructor would end
    // the whole test program.
    fs::remove_all(base, ec);
    templates_test::Journal().clear();
  }

  // Writes one file below root, creating its parent folders first. Binary mode keeps the bytes
  // exact, and the temporary stream is closed at the end of the statement, so the file is complete
  // when the call returns.
  void Write(const std::string& relative, const std::string& content) {
    fs::path file = root / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }

  fs::path base;
  fs::path root;
};

enum class Load { Text, Bytes, Template };

// The path is a std::string and not a C string because one row carries a zero byte in the middle.
struct PathCase {
  const char* name;
  std::string path;
  Load kind;
  bool found;
  std::string expect;  // the content when found, else a fragment of the error
};

// Turns the three loaders' results into one string so that a single table can cover them: the
// content, or the root object's name for a template, when ok is set, and the error message
// otherwise. The final return is reached only for a value outside the enum.
std::string LoadAs(Load kind, const std::string& path, bool& ok) {
  switch (kind) {
    case Load::Text: {
      auto r = Resources::LoadText(path);
      ok = r.Ok();
      return ok ? *r : r.ErrorMessage();
    }
    case Load::Bytes: {
      auto r = Resources::LoadBytes(path);
      ok = r.Ok();
      return ok ? std::string(r->begin(), r->end()) : r.ErrorMessage();
    }
    case Load::Template: {
      auto r = Resources::LoadTemplate(path);
      ok = r.Ok();
      return ok ? (*r)->Root().Name : r.ErrorMessage();
    }
  }
  return {};
}

TEST_F(ResourcesTest, FindsRefusesAndMissesPathsAsDocumented) {
  // Paths to text and templates leave the extension off, while bytes need the full file name. In
  // the NUL row the length 19 is 14 characters of Data/shop_data, the zero byte and 4 characters
  // of .png; a shorter count or none would lose the part after the zero.
  const std::vector<PathCase> rows = {
      {"text from .json", "Data/shop_data", Load::Text, true, R"({"items": 3})"},
      {"text from .txt", "Data/notes", Load::Text, true, "plain notes"},
      {"text without extension", "Data/raw", Load::Text, true, "no extension"},
      {".json before .txt", "Data/both", Load::Text, true, "json wins"},
      {"bytes with extension", "Sprites/icon.png", Load::Bytes, true,
       std::string("\x89PNG\0\x01", 6)},
      {"bytes need the extension", "Sprites/icon", Load::Bytes, false, "not found"},
      {"template from .json", "UI/Panel", Load::Template, true, "Panel"},
      {"missing text", "Data/missing", Load::Text, false, "Data/missing: not found"},
      {"a folder is no file", "Data", Load::Text, false, "not found"},
      {"empty", "", Load::Text, false, "it is empty"},
      {"absolute", "/etc/passwd", Load::Bytes, false, "absolute paths"},
      {"parent folder", "../secret", Load::Text, false, "'..' is not allowed"},
      {"parent folder inside", "Data/../../secret", Load::Text, false, "'..'"},
      {"backslash", "Data\\shop_data", Load::Text, false, "backslashes"},
      {"empty part", "Data//shop_data", Load::Text, false, "empty part"},
      {"trailing slash", "Data/", Load::Text, false, "empty part"},
      {"NUL", std::string("Data/shop_data\0.png", 19), Load::Bytes, false, "NUL"},
      {"template rejected too", "../secret", Load::Template, false, "'..'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    bool ok = false;
    std::string got = LoadAs(row.kind, row.path, ok);
    EXPECT_EQ(ok, row.found) << got;
    if (row.found) {
      EXPECT_EQ(got, row.expect);
    } else {
      // Failed rows give just a fragment, so the rest of the wording can change without breaking
      // the table.
      EXPECT_NE(got.find(row.expect), std::string::npos) << got;
      EXPECT_EQ(got.find("secret\n"), std::string::npos);
      EXPECT_EQ(got.find('\0'), std::string::npos) << "errors are printable";
    }
  }
}

// Reads are capped and take regular files only: a pipe in the assets must not hang a load.
TEST_F(ResourcesTest, PipesAndOversizedFilesAreRefusedNamingTheFile) {
  // Opening a pipe for reading normally blocks until a writer appears, and none ever does here.
  // The .json ending lets the lookup of Data/pipe arrive at it.
  ASSERT_EQ(::mkfifo((root / "Data/pipe.json").c_str(), 0600), 0);
  // One byte past the cap, so the limit is tested right at its edge.
  Write("Data/huge.json", std::string(Resources::MaxTextBytes + 1, ' '));
  struct Row {
    const char* name;
    const char* path;
    const char* expect;
  };
  const Row rows[] = {
      {"pipe", "Data/pipe", "pipe.json: not a regular file"},
      {"over the cap", "Data/huge", "larger than"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto r = Resources::LoadText(row.path);
    ASSERT_FALSE(r.Ok());
    EXPECT_NE(r.ErrorMessage().find(row.expect), std::string::npos) << r.ErrorMessage();
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with the path the caller asked for.
    EXPECT_EQ(r.ErrorMessage().rfind(row.path, 0), 0u) << r.ErrorMessage();
  }
}

TEST_F(ResourcesTest, RootComesFromTheEnvironmentWhenNotSet) {
  const char* saved = getenv("VELMOTH_ASSETS");
  // The value is copied because the setenv calls below may invalidate the pointer from getenv.
  // After that, the pointer serves only to tell unset from empty.
  std::string savedValue = saved ? saved : "";
  setenv("VELMOTH_ASSETS", root.c_str(), 1);
  // An empty root drops the one set by the fixture, which makes the next lookup turn to the
  // environment.
  Resources::SetRoot({});
  auto found = Resources::Root();
  ASSERT_TRUE(found.Ok()) << found.ErrorMessage();
  EXPECT_EQ(*found, root);
  EXPECT_TRUE(Resources::LoadText("Data/notes").Ok());

  setenv("VELMOTH_ASSETS", (base / "nowhere").c_str(), 1);
  // Reset again so that the root found above cannot answer for the new value.
  Resources::SetRoot({});
  auto missing = Resources::LoadText("Data/notes");
  ASSERT_FALSE(missing.Ok());
  EXPECT_NE(missing.ErrorMessage().find("VELMOTH_ASSETS"), std::string::npos);

  // The environment belongs to the whole process. A variable that was unset is removed again and
  // not left behind as an empty string.
  if (saved)
    setenv("VELMOTH_ASSETS", savedValue.c_str(), 1);
  else
    unsetenv("VELMOTH_ASSETS");
}

TEST_F(ResourcesTest, AsyncTextArrivesOnTheMainThreadInALaterFrame) {
  struct Case {
    const char* name;
    std::string path;
    bool found;
  };
  // The rejected path matters as much as the others: an error known at once must still arrive by
  // callback in a later frame, so callers see one order of events.
  for (const Case& row : {Case{"found", "Data/notes", true}, Case{"missing", "Data/nope", false},
                          Case{"rejected", "../secret", false}}) {
    SCOPED_TRACE(row.name);
    uint64_t askedIn = Frame();
    uint64_t arrivedIn = 0;
    std::thread::id arrivedOn;
    std::optional<Result<std::string>> got;
    Resources::LoadTextAsync(row.path, [&](Result<std::string> r) {
      arrivedIn = Frame();
      arrivedOn = std::this_thread::get_id();
      got.emplace(std::move(r));
    });
    // The callback must not run inside LoadTextAsync itself, whatever the outcome.
    EXPECT_FALSE(got.has_value());
    ASSERT_TRUE(host.RunUntilWithin([&] { return got.has_value(); }, std::chrono::seconds(10)));
    EXPECT_GT(arrivedIn, askedIn);
    EXPECT_EQ(arrivedOn, std::this_thread::get_id());
    EXPECT_EQ(got->Ok(), row.found) << got->ErrorMessage();
    if (row.found) {
      // The first star opens the optional, the second the Result inside it.
      EXPECT_EQ(**got, "plain notes");
    }
  }
}

// The path is taken by value because a coroutine keeps its own copy of such parameters across
// waits. The out pointer is not protected that way, so its string must outlive the routine.
Routine LoadInRoutine(std::string path, std::string* out) {
  auto request = Resources::RequestText(std::move(path));
  // g++ 12 mishandles lambdas that copy a shared_ptr inside a co_await expression, so the
  // condition reads the request through a plain pointer.
  auto* pending = request.get();
  // The local request stays in the coroutine's frame while it is suspended, which keeps the plain
  // pointer valid each time the condition is tested.
  co_await Until([pending] { return pending->IsDone(); });
  *out = request->Get() ? *request->Get() : request->Get().ErrorMessage();
}

TEST_F(ResourcesTest, ARoutineCanWaitForALoad) {
  RoutineOwner owner(&world.Routines());
  std::string text;
  RoutineHandle h = owner.StartRoutine(LoadInRoutine("Data/shop_data", &text));
  ASSERT_TRUE(host.RunUntilWithin([&] { return h.IsDone(); }, std::chrono::seconds(10)));
  EXPECT_EQ(text, R"({"items": 3})");
}

TEST_F(ResourcesTest, ATemplateLoadedByPathInstantiatesWithItsNestedParts) {
  SceneObject* holder = world.CreateObject("Holder");
  auto made = Resources::InstantiateTemplate("UI/Home", &holder->GetTransform());
  ASSERT_TRUE(made.Ok()) << made.ErrorMessage();
  SceneObject* home = *made;
  EXPECT_EQ(home->GetTransform().Parent(), &holder->GetTransform());
  Transform* icon = home->GetTransform().Find("Close/Icon");
  ASSERT_NE(icon, nullptr);
  // The Mover belongs to the outer template and its target lies inside the included one, so
  // references have to be resolved across that border. The Button below reaches the same Icon from
  // inside.
  EXPECT_EQ(home->GetComponent<templates_test::Mover>()->Target, &icon->Object());
  auto* button =
      home->GetTransform().Find("Close")->Object().GetComponent<templates_test::Button>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Target, &icon->Object());

  // Cached by path until the cache is cleared.
  auto a = Resources::LoadTemplate("UI/Home");
  auto b = Resources::LoadTemplate("UI/Home");
  ASSERT_TRUE(a.Ok() && b.Ok());
  // These compare pointers, so equality means the same parsed template and not merely equal
  // content.
  EXPECT_EQ(*a, *b);
  Resources::ClearCache();
  auto c = Resources::LoadTemplate("UI/Home");
  ASSERT_TRUE(c.Ok());
  EXPECT_NE(*a, *c);
}

TEST_F(ResourcesTest, BadTemplateFilesGiveAnErrorAndBuildNothing) {
  struct Case {
    const char* name;
    const char* path;
    std::vector<std::string> mentions;
  };
  const std::vector<Case> rows = {
      {"malformed", "UI/Broken", {"UI/Broken: malformed JSON"}},
      {"includes itself", "UI/Loop", {"UI/Loop", "includes itself"}},
      {"missing", "UI/Nope", {"UI/Nope: not found", "UI/Nope.json"}},
  };
  // A failed instantiation must leave no half-built objects, so the count has to stay the same
  // after each row.
  size_t before = world.ObjectCount();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto made = Resources::InstantiateTemplate(row.path, nullptr, &world);
    ASSERT_FALSE(made.Ok());
    for (const auto& m : row.mentions)
      EXPECT_NE(made.ErrorMessage().find(m), std::string::npos) << made.ErrorMessage();
    EXPECT_EQ(world.ObjectCount(), before);
  }
  EXPECT_TRUE(templates_test::Journal().empty());
}

TEST_F(ResourcesTest, AsyncTemplateLoadsParseOnTheMainThread) {
  auto request = Resources::RequestTemplate("UI/Home");
  auto broken = Resources::RequestTemplate("UI/Broken");
  ASSERT_TRUE(host.RunUntilWithin([&] { return request->IsDone() && broken->IsDone(); },
                                    std::chrono::seconds(10)));
  ASSERT_TRUE(request->Get().Ok()) << request->Get().ErrorMessage();
  EXPECT_FALSE(broken->Get().Ok());
  // The first star opens the Result, the second follows the pointer to the template.
  auto made = Instantiator::Instantiate(**request->Get(), nullptr, &world);
  EXPECT_TRUE(made.Ok()) << made.ErrorMessage();
  // The synchronous load now finds the same parsed template.
  EXPECT_EQ(*Resources::LoadTemplate("UI/Home"), *request->Get());
}

TEST_F(ResourcesTest, ALoadWhoseWorldDiesNeverCallsBack) {
  bool called = false;
  {
    World other;
    // Twenty loads are started and their world is destroyed straight away, giving results many
    // chances to turn up after it is gone. The frames run afterwards let any late callback show
    // itself.
    for (int i = 0; i < 20; ++i)
      Resources::LoadTextAsync(
          "Data/notes", [&](Result<std::string>) { called = true; }, &other);
  }
  RunFrames(3);
  EXPECT_FALSE(called);
}

}  // namespace
