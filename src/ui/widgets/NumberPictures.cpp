/*
 * Builds digit picture names from characters, so '7' gives "Sprites/number_7"; Digits collects
 * them in index order.
 */
#include "src/ui/widgets/NumberPictures.h"

namespace Game {

std::vector<std::string> NumberPictures::Digits() {
  std::vector<std::string> names;
  for (char c = '0'; c <= '9'; ++c) names.push_back(ForCharacter(c));
  return names;
}

std::string NumberPictures::ForCharacter(char c) {
  if (c < '0' || c > '9') return {};
  return std::string("Sprites/number_") + c;
}

}  // namespace Game
