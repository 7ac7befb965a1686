/*
 * Drives the how-to-play pages. The scroll view holds the current page and this class keeps no
 * copy: buttons and indicators ask the view to move, and its page change comes back through
 * OnPageChanged to repaint the indicators.
 */
#include "src/screens/TutorialUI.h"

#include "engine/canvas/PagedScrollView.h"
#include "engine/canvas/UiImage.h"
#include "engine/scene/FieldVisitor.h"
#include "src/screens/ScreenTap.h"

namespace Game {

namespace {
constexpr engine::Color kCurrent{1, 1, 1, 1};
constexpr engine::Color kOther{0.5f, 0.5f, 0.5f, 1};
}  // namespace

void TutorialUI::Fields(engine::FieldVisitor& v) {
  v.Ref("pageScroll", _pageScroll);
  v.Ref("indicators", _indicators);
}

void TutorialUI::Handlers(engine::HandlerRegistry& registry) {
  UIController::Handlers(registry);
  registry.Add("OnPageChanged", this, &TutorialUI::OnPageChanged);
  registry.Add("TouchIndicators", this, &TutorialUI::TouchIndicators);
  registry.Add("TouchedNext", this, &TutorialUI::TouchedNext);
  registry.Add("TouchedPrevious", this, &TutorialUI::TouchedPrevious);
  registry.Add("TouchedClose", this, &TutorialUI::TouchedClose);
}

// Paints once at the start, so the indicators are right before any page change has been reported.
void TutorialUI::Start() {
  OnPageChanged();
}

void TutorialUI::OnPageChanged() {
  Paint(CurrentPage());
}

void TutorialUI::Paint(int page) {
  // With three indicators and page 1, the second turns white and the others grey. Empty slots are
  // skipped but still count, so the positions keep matching the pages.
  for (size_t i = 0; i < _indicators.size(); ++i)
    if (_indicators[i]) _indicators[i]->SetColor(static_cast<int>(i) == page ? kCurrent : kOther);
}

void TutorialUI::TouchIndicators(int page) {
  // Tests the closing state directly instead of using TapIfOpen, so an indicator plays no tap
  // sound.
  if (IsClosing() || !_pageScroll) return;
  _pageScroll->SetPage(page);
}

void TutorialUI::TouchedNext() {
  if (!Screens::TapIfOpen(*this) || !_pageScroll) return;
  _pageScroll->NextPage();
}

void TutorialUI::TouchedPrevious() {
  if (!Screens::TapIfOpen(*this) || !_pageScroll) return;
  _pageScroll->PreviousPage();
}

void TutorialUI::TouchedClose() {
  if (!Screens::TapIfOpen(*this)) return;
  Close();
}

// Without a scroll view this is 0, which marks the first indicator as current.
int TutorialUI::CurrentPage() const {
  return _pageScroll ? _pageScroll->CurrentPage() : 0;
}

int TutorialUI::PageCount() const {
  return _pageScroll ? _pageScroll->PageCount() : 0;
}

}  // namespace Game
