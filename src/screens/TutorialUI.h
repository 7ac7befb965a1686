#pragma once

#include <vector>

#include "src/ui/UIController.h"

namespace engine {
class PagedScrollView;
class UiImage;
}  // namespace engine

namespace Game {

// The how-to-play guide ("TutorialUI"): a paged scroll view of picture pages with one
// indicator per page (white for the page shown, grey for the others), next and previous
// buttons and a close button. Swipes, indicators and the two arrows move the view; close
// plays the hide animation and the screen is released at its end. Opened from the pause
// and settings screens; made when shown, destroyed when released; main thread only.
class TutorialUI : public Velmoth::Common::UI::UIController {
  VELMOTH_COMPONENT(TutorialUI)
 public:
  static constexpr const char* Name = "TutorialUI";

  // "pageScroll", "indicators".
  void Fields(engine::FieldVisitor& v) override;
  void Handlers(engine::HandlerRegistry& registry) override;
  void Start() override;

  // Repaints the indicators; bound to the scroll view's page change.
  void OnPageChanged();
  // Moves the view to `page` (clamped to the pages there are).
  void TouchIndicators(int page);
  void TouchedNext();
  void TouchedPrevious();
  void TouchedClose();

  int CurrentPage() const;
  int PageCount() const;
  engine::PagedScrollView* PageScroll() const { return _pageScroll; }

 private:
  void Paint(int page);

  engine::PagedScrollView* _pageScroll = nullptr;
  std::vector<engine::UiImage*> _indicators;
};

}  // namespace Game
