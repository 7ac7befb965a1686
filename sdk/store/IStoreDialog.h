#pragma once

#include <functional>
#include <string>

namespace sdk {

// What the store's confirmation dialog shows.
struct StoreDialogRequest {
  std::string ProductId;
  std::string Title;
  std::string Price;
};

// Where the store draws its confirmation dialog (product, price, Buy, Cancel), handed to it
// from above (the game's canvas); without one the store answers as scripted, headless.
// Show is called on the thread that started the purchase (the game's main thread);
// `answer(buy)` is called back at most once, on that thread too.
class IStoreDialog {
 public:
  virtual ~IStoreDialog() = default;
  virtual void ShowPurchaseDialog(const StoreDialogRequest& request,
                                  std::function<void(bool buy)> answer) = 0;
};

}  // namespace sdk
