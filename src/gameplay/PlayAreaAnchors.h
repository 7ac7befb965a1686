#pragma once

#include "engine/core/Math.h"

namespace Game {

// Where the play screen leaves room for the board and the holder: its anchors along the edges
// of the free play area and the holder's anchor, as screen points in pixels (origin
// bottom-left). The play screen fills it from its own anchors; the board fits its walls and
// the holder places itself by casting rays from the gameplay camera through these points.
struct PlayAreaAnchors {
  engine::Vector2 BlockUp{0, 0};
  engine::Vector2 BlockLeft{0, 0};
  engine::Vector2 BlockDown{0, 0};
  engine::Vector2 BlockRight{0, 0};
  engine::Vector2 BlockHolder{0, 0};
};

}  // namespace Game
