/*
 * Finds the data folder by looking for the object catalogue inside it, then publishes the answer
 * to the whole process. The two finders only inspect the disk and report a miss as an empty path,
 * which lets SettleAssetsRoot try one place after another until something is found.
 */
#include "tools/launch/AssetsRoot.h"

#include <fmt/format.h>
#include <cstdlib>
#include <system_error>

#include "engine/resources/Resources.h"

namespace Game {

namespace fs = std::filesystem;

fs::path FindAssetsAbove(const fs::path& start) {
  std::error_code ec;
  fs::path dir = fs::absolute(start, ec);
  if (ec) return {};
  for (;;) {
    fs::path candidate = dir / "assets";
    if (fs::is_regular_file(candidate / "Objects" / "catalogue.json", ec)) return candidate;
    // The parent of "/" is "/" itself, so without this comparison the climb would never end.
    if (!dir.has_parent_path() || dir.parent_path() == dir) return {};
    dir = dir.parent_path();
  }
}

fs::path FindInstalledAssets(const fs::path& exeDir) {
  std::error_code ec;
  const fs::path candidate = exeDir / ".." / "share" / "velmoth" / "assets";
  if (!fs::is_regular_file(candidate / "Objects" / "catalogue.json", ec)) return {};
  fs::path resolved = fs::weakly_canonical(candidate, ec);
  // Resolves the ".." and any links; if that fails, the path is tidied as text only, so
  // /usr/bin/../share becomes /usr/share.
  return ec ? candidate.lexically_normal() : resolved;
}

engine::Result<fs::path> SettleAssetsRoot() {
  using R = engine::Result<fs::path>;
  // A variable that is set but empty counts as unset and leads to the search.
  if (const char* env = std::getenv("VELMOTH_ASSETS"); env && *env) {
    auto root = engine::Resources::Root();
    if (!root) return R::Fail(root.ErrorMessage());
    return root.Value();
  }
  std::error_code exeError, cwdError;
  fs::path exe = fs::read_symlink("/proc/self/exe", exeError);
  fs::path found = exeError ? fs::path() : FindInstalledAssets(exe.parent_path());
  if (found.empty() && !exeError) found = FindAssetsAbove(exe.parent_path());
  if (found.empty()) {
    fs::path cwd = fs::current_path(cwdError);
    if (!cwdError) found = FindAssetsAbove(cwd);
  }
  if (found.empty())
    return R::Fail(fmt::format(
        "no assets folder with Objects/catalogue.json above {} or the working folder; set "
        "VELMOTH_ASSETS",
        exeError ? std::string("the executable") : exe.parent_path().string()));
  engine::Resources::SetRoot(found);
  // The 1 allows overwriting, needed because the variable may exist with an empty value.
  setenv("VELMOTH_ASSETS", found.c_str(), 1);
  return found;
}

}  // namespace Game
