#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "src/levels/authoring/LevelConfigData.h"

namespace Game {

class LevelManager;

// The authoring export: composes the hand-made levels 2 to 80 from the level mix
// ("Data/level_configs") and the source level list ("Data/levels") with the identifiers of
// the manager's object catalogue, and writes them as level texts. Only the export tool and
// its tests use it; the running game reads the written texts through AssetLevelList.
//
// Life cycle: made over a LevelManager (which must outlive it) for one export run. Main
// thread only. Picks and shuffles use the process-wide engine::Random and the shuffle's
// clock seed, so a fixed seed and clock repeat an export exactly.
class LevelImporter {
 public:
  explicit LevelImporter(LevelManager& manager);

  // ImportLevels with the text assets "Data/level_configs" and "Data/levels"; a file that
  // cannot be read is returned as the error, before anything is written.
  engine::Status ImportLevels(const std::filesystem::path& outputFolder);
  // Writes each level n of 2..80 as "level_{n}.json" into `outputFolder` (replacing earlier
  // files), then has the manager generate level 82. Texts that do not parse are returned
  // before anything is written; a level missing from the source list, or a file that
  // cannot be written, is returned (joined with "; ") after the levels that could be built
  // are written. Errors are returned, not logged: the caller reports them. Progress goes to
  // the log at info level, boards that come out short or as tutorials as warnings.
  engine::Status ImportLevels(std::string_view levelConfigsText, std::string_view levelsText,
                              const std::filesystem::path& outputFolder,
                              std::string_view configsSource = "Data/level_configs",
                              std::string_view levelsSource = "Data/levels");

  // One board of the export from a group mix: per group, its share of `totalCount`
  // identifiers from the group's templates, preferring those in `reuseIDs` (which loses
  // the ones found). May be shorter than `totalCount` when a group runs out.
  std::vector<std::string> CreatePoolIDs(const LevelConfigData& configData, int totalCount,
                                         std::vector<std::string>& reuseIDs) const;

 private:
  LevelManager& _manager;
};

}  // namespace Game
