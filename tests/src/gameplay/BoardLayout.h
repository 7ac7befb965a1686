#pragma once

#include "src/gameplay/PlayAreaAnchors.h"

namespace gameplay_test {

// Where a portrait play screen of 1080 x 1920 pixels leaves room for the board: walls near
// the screen's edges, the bottom wall above the holder bar, the bar near the bottom.
inline Game::PlayAreaAnchors PortraitAnchors() {
  Game::PlayAreaAnchors a;
  a.BlockUp = {540, 1650};
  a.BlockLeft = {30, 960};
  a.BlockDown = {540, 460};
  a.BlockRight = {1050, 960};
  a.BlockHolder = {540, 230};
  return a;
}

}  // namespace gameplay_test
