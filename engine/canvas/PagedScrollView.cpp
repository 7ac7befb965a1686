/*
 * Shows one page at a time of a strip that slides sideways under the view. Page n is at rest when
 * the content's x is -n times the page width; drags, eases and direct jumps all work by writing
 * that x. OnEndDrag() picks a page and SetPage() moves to it, while ChangePage() raises the events
 * when the number really differs. Update() lays the pages out again before it advances an ease, so
 * pages follow a change of view size or of active children.
 */
#include "engine/canvas/PagedScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/RectTransform.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {

void PagedScrollView::Fields(FieldVisitor& v) {
  v.Ref("content", Content);
  v.Field("snapDuration", SnapDuration);
  v.Field("flickFraction", FlickFraction);
  v.Field("page", _page);
  v.Field("onPageChanged", OnPageChangedHandler);
}

void PagedScrollView::Awake() {
  LayoutPages();
  // Clamps the loaded page number to the pages that exist; a number already in range raises no
  // event.
  SetPage(_page, false);
}

void PagedScrollView::Start() {
  if (_bound) return;
  if (Status s = BindHandlers(); !s) Log::Error("{}", s.ErrorMessage());
}

Status PagedScrollView::BindHandlers() {
  _bound = true;
  _handler = nullptr;
  if (OnPageChangedHandler.empty()) return {};
  auto result = HandlerRegistry::Resolve(*this, "onPageChanged", OnPageChangedHandler);
  if (!result) return Status::Fail(result.ErrorMessage());
  _handler = std::move(result).Value();
  return {};
}

int PagedScrollView::PageCount() const {
  if (!Content) return 0;
  int n = 0;
  // The same test as in LayoutPages(), so page numbers and laid-out positions agree.
  for (Transform* child : Content->GetTransform().Children())
    if (child->Object().ActiveSelf() && child->Object().GetComponent<RectTransform>()) ++n;
  return n;
}

float PagedScrollView::PageWidth() const {
  auto* rt = GetComponent<RectTransform>();
  return rt ? rt->Size().x : 0;
}

void PagedScrollView::LayoutPages() {
  if (!Content) return;
  float width = PageWidth();
  int i = 0;
  for (Transform* child : Content->GetTransform().Children()) {
    auto* page = child->Object().GetComponent<RectTransform>();
    if (!child->Object().ActiveSelf() || !page) continue;
    // Pinned to the left edge and stretched in height, so x is simply the page's left side: at
    // width 400 the pages start at 0, 400 and 800.
    page->AnchorMin = {0, 0};
    page->AnchorMax = {0, 1};
    page->Pivot = {0, 0.5f};
    page->SizeDelta = {width, 0};
    page->AnchoredPosition = {static_cast<float>(i) * width, 0};
    ++i;
  }
  // The content's position is left alone here, because the ease or the drag owns it.
  Content->AnchorMin = {0, 0};
  Content->AnchorMax = {0, 1};
  Content->Pivot = {0, 0.5f};
  Content->SizeDelta = {static_cast<float>(i) * width, 0};
}

void PagedScrollView::ChangePage(int page) {
  if (page == _page) return;
  // Stored before the calls, so a handler that asks for the same page again ends at the test
  // above.
  _page = page;
  if (_handler) _handler(HandlerArg{page});
  OnPageChanged.Invoke(page);
}

void PagedScrollView::SetPage(int page, bool animate) {
  int count = PageCount();
  page = count > 0 ? std::clamp(page, 0, count - 1) : 0;
  // Ends a drag in progress; its further OnDrag() calls are ignored until a new drag begins.
  _dragging = false;
  float target = -static_cast<float>(page) * PageWidth();
  if (Content) {
    if (animate && SnapDuration > 0) {
      _easing = true;
      _easeFrom = Content->AnchoredPosition.x;
      _easeTo = target;
      _easeTime = 0;
    } else {
      _easing = false;
      Content->AnchoredPosition.x = target;
    }
  }
  // The page counts as changed at once, while the ease may still be running.
  ChangePage(page);
}

void PagedScrollView::Update() {
  LayoutPages();
  if (!_easing || !Content) return;
  _easeTime += GetWorld().GetTime().UnscaledDeltaTime;
  float t = std::clamp(_easeTime / SnapDuration, 0.0f, 1.0f);
  // Fast at first, then slowing: halfway through the time, 1 - 0.5 * 0.5 = 0.75 of the distance is
  // done.
  float eased = 1 - (1 - t) * (1 - t);
  Content->AnchoredPosition.x = _easeFrom + (_easeTo - _easeFrom) * eased;
  if (t >= 1) _easing = false;
}

// Measured in the view's own rectangle and not the content's, which moves under the finger and
// would feed back into the result.
float PagedScrollView::LocalX(Vector2 screen) const {
  auto* rt = GetComponent<RectTransform>();
  Vector2 local{0, 0};
  if (rt) rt->ScreenPointToLocal(screen, local);
  return local.x;
}

void PagedScrollView::OnBeginDrag(const PointerEventData& e) {
  if (!Content) return;
  _dragging = true;
  _easing = false;
  // Measured from the press, so the distance before the drag threshold counts too.
  _dragStartLocal = LocalX(e.PressPosition);
  _dragStartContent = -static_cast<float>(_page) * PageWidth();
  OnDrag(e);
}

void PagedScrollView::OnDrag(const PointerEventData& e) {
  if (!_dragging || !Content) return;
  float width = PageWidth();
  // The x of the last page: 3 pages of 400 give -800. Dragged to -900, the content shows at -850.
  float minX = -std::max(0, PageCount() - 1) * width;
  float x = _dragStartContent + LocalX(e.Position) - _dragStartLocal;
  // Past the first or last page the view follows at half speed.
  if (x > 0) x *= 0.5f;
  if (x < minX) x = minX + (x - minX) * 0.5f;
  Content->AnchoredPosition.x = x;
}

void PagedScrollView::OnEndDrag(const PointerEventData& e) {
  if (!_dragging || !Content) return;
  OnDrag(e);
  _dragging = false;
  float width = PageWidth();
  // Without a width there is no page to work out, and the division below would be by zero.
  if (width <= 0) return;
  float x = Content->AnchoredPosition.x;
  int nearest = static_cast<int>(std::lround(-x / width));
  float moved = x - _dragStartContent;
  // A short flick still turns the page. At width 400 and fraction 0.1, leaving page 1 at x = -460
  // rounds to 1, but the 60 moved passes 40, so page 2 is chosen.
  if (nearest == _page && std::abs(moved) >= FlickFraction * width) nearest += moved < 0 ? 1 : -1;
  // Clamping here brings a flick past either end back to the edge page, and an unchanged page
  // still eases back to rest.
  SetPage(nearest, true);
}

}  // namespace engine
