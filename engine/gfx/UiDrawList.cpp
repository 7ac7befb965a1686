/*
 * Builds shared vertex and index arrays plus a command list that splits the indices into runs with
 * the same texture and clip.
 */
#include "engine/gfx/UiDrawList.h"

namespace engine {

void UiDrawList::AddQuad(const std::shared_ptr<Image>& texture, const Vector2 corners[4],
                         const Vector2 uvs[4], Color tint, const UiDrawCommand* clip) {
  bool hasClip = clip && clip->HasClip;
  // Compares with the last command only, which preserves paint order: textures A, B, A make three
  // commands.
  bool merge =
      !Commands.empty() && Commands.back().Texture == texture &&
      Commands.back().HasClip == hasClip &&
      (!hasClip || (Commands.back().ClipX == clip->ClipX && Commands.back().ClipY == clip->ClipY &&
                    Commands.back().ClipWidth == clip->ClipWidth &&
                    Commands.back().ClipHeight == clip->ClipHeight));
  if (!merge) {
    UiDrawCommand cmd;
    cmd.Texture = texture;
    cmd.FirstIndex = static_cast<uint32_t>(Indices.size());
    if (hasClip) {
      cmd.HasClip = true;
      cmd.ClipX = clip->ClipX;
      cmd.ClipY = clip->ClipY;
      cmd.ClipWidth = clip->ClipWidth;
      cmd.ClipHeight = clip->ClipHeight;
    }
    Commands.push_back(cmd);
  }
  // Indices count from the start of the whole list: the second quad has base 4 and adds 4, 5, 6,
  // 4, 6, 7.
  auto base = static_cast<uint32_t>(Vertices.size());
  for (int i = 0; i < 4; ++i) Vertices.push_back({corners[i], uvs[i], tint});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) Indices.push_back(base + i);
  Commands.back().IndexCount += 6;
}

}  // namespace engine
