#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/canvas/CanvasGroup.h"
#include "src/flow/rules/EconomyRules.h"
#include "src/screens/CheatUI.h"
#include "src/screens/GameOverUI.h"
#include "src/screens/HomeUI.h"
#include "src/screens/LevelCompleteUI.h"
#include "src/screens/MessageUI.h"
#include "src/screens/PauseUI.h"
#include "src/screens/PiggyBankUI.h"
#include "src/screens/PlayScreenComponents.h"
#include "src/screens/PlayUI.h"
#include "src/screens/PurchaseItemUI.h"
#include "src/screens/QuitUI.h"
#include "src/screens/RewardUI.h"
#include "src/screens/SettingUI.h"
#include "src/screens/ShopUI.h"
#include "src/screens/TutorialUI.h"
#include "src/screens/UnlockItemUI.h"
#include "tests/src/screens/ScreensFixture.h"

using Game::ResourceID;
using Game::TypeLose;
using Velmoth::Common::UI::UIController;

namespace {

// How a screen ends after one of its buttons.
enum class Ends {
  HidesAndGoes,   // plays "Hide", then is released and destroyed
  GoesAtOnce,     // released and destroyed in the frame of the touch, no hide
  HidesAndStays,  // plays "Hide" and stays for its caller to release (home's Play)
  Stays,          // the screen stays open and keeps taking touches
};

// Every button of every screen template of the game, each with what one tap writes into
// the journal (the tap sound, then the action; an action that runs once the screen is
// released is marked so) and what a second tap writes: while a screen hides, nothing.
struct ButtonRow {
  const char* screen;
  const char* path;
  std::vector<std::string> journal;
  Ends ends;
  // Taps that come before the one that acts (the hidden cheat spot counts first).
  int taps = 1;
  // What a second tap right after writes, for a screen that stays.
  std::vector<std::string> second = {};
  // Where the button is tapped when it lives in a copy of a row template (`path` names the
  // template's own, which stays hidden).
  const char* live = nullptr;
};

std::vector<ButtonRow> Rows() {
  const int cheatTaps = Game::SettingUI::CheatTapThreshold + 1;
  return {
      {"PauseUI", "Panel/BtnResume", {"tap", "resume, released"}, Ends::HidesAndGoes},
      {"PauseUI", "Panel/BtnRestart", {"tap", "restart, released"}, Ends::HidesAndGoes},
      {"PauseUI", "Panel/BtnHome", {"tap", "home, released"}, Ends::HidesAndGoes},
      {"PauseUI", "Panel/BtnHowtoplay", {"tap", "tutorial, released"}, Ends::HidesAndGoes},
      {"QuitUI", "Panel/BtnYes", {"tap", "yes"}, Ends::HidesAndGoes},
      {"QuitUI", "Panel/BtnNo", {"tap", "no"}, Ends::HidesAndGoes},
      {"MessageUI", "Panel/BtnClose", {"tap", "close"}, Ends::HidesAndGoes},
      // The first close touch only brings the offer (BringButtonsIntoView).
      {"GameOverUI", "Offer/BtnClose", {"tap", "close"}, Ends::HidesAndGoes},
      {"GameOverUI", "Offer/BtnContinue", {"tap", "continue TimerUp"}, Ends::HidesAndGoes},
      {"GameOverUI", "Offer/BtnWatchAd", {"tap", "watchAd"}, Ends::Stays, 1, {"tap", "watchAd"}},
      // A double tap on the reason's Next must not close the screen before the offer shows.
      {"GameOverUI", "FullHolder/BtnNext", {"tap"}, Ends::Stays, 1, {}},
      {"GameOverUI", "TimeUp/BtnNext", {"tap"}, Ends::Stays, 1, {}},
      {"UnlockItemUI", "Panel/BtnOK", {"tap", "ok"}, Ends::HidesAndGoes},
      // The claim is paid when the hide ends, before the release.
      {"RewardUI", "Panel/BtnClaim", {"tap", "claim"}, Ends::HidesAndGoes},
      {"TutorialUI", "Panel/BtnClose", {"tap"}, Ends::HidesAndGoes},
      {"TutorialUI", "Panel/BtnNext", {"tap"}, Ends::Stays, 1, {"tap"}},
      {"TutorialUI", "Panel/BtnPrevious", {"tap"}, Ends::Stays, 1, {"tap"}},
      {"PlayUI", "TopBar/BtnPause", {"tap", "pause"}, Ends::Stays, 1, {"tap", "pause"}},
      {"PlayUI",
       "Footer/Boosters/BtnHint",
       {"tap", "booster Hint"},
       Ends::Stays,
       1,
       {"tap", "booster Hint"}},
      {"PlayUI",
       "Footer/Boosters/BtnTime",
       {"tap", "booster Time"},
       Ends::Stays,
       1,
       {"tap", "booster Time"}},
      {"PlayUI",
       "Footer/Boosters/BtnUndo",
       {"tap", "booster Undo"},
       Ends::Stays,
       1,
       {"tap", "booster Undo"}},
      {"PlayUI", "Footer/BtnExport", {"export"}, Ends::Stays, 1, {"export"}},
      {"HomeUI", "BtnPlay", {"tap", "play"}, Ends::HidesAndStays},
      // Home's side buttons report once: the second tap comes before any screen is up.
      {"HomeUI", "Buttons/BtnShop", {"tap", "shop"}, Ends::Stays},
      {"HomeUI", "Buttons/BtnPiggy", {"tap", "piggy"}, Ends::Stays},
      {"HomeUI", "Buttons/BtnSetting", {"tap", "setting"}, Ends::Stays},
      {"SettingUI", "Panel/BtnClose", {"tap"}, Ends::HidesAndGoes},
      {"SettingUI", "Panel/BtnHowtoPlay", {"tap", "tutorial, released"}, Ends::HidesAndGoes},
      {"SettingUI", "Panel/CheatSpot", {"cheat"}, Ends::HidesAndGoes, cheatTaps},
      {"LevelCompleteUI", "Panel/BtnNext", {"tap", "continue, released"}, Ends::GoesAtOnce},
      {"LevelCompleteUI", "Panel/BtnHome", {"tap", "home, released"}, Ends::GoesAtOnce},
      // One advertisement per screen; its multiplier comes from the bar.
      {"LevelCompleteUI", "Panel/BtnWatchAd", {"tap", "ad"}, Ends::Stays},
      {"PurchaseItemUI", "Panel/BtnClose", {"tap", "close"}, Ends::HidesAndGoes},
      {"PurchaseItemUI", "Panel/BtnBuy", {"tap", "buy Time"}, Ends::HidesAndGoes},
      {"PurchaseItemUI",
       "Panel/BtnWatchAd",
       {"tap", "watchAd"},
       Ends::Stays,
       1,
       {"tap", "watchAd"}},
      {"CheatUI", "Panel/BtnClose", {"tap"}, Ends::HidesAndGoes},
      // The shop stays through its purchases; whether a second one may start is the
      // purchase's rule, not the screen's.
      {"ShopUI", "BtnClose", {"tap"}, Ends::GoesAtOnce},
      {"ShopUI",
       "Scroll/Viewport/Content/SampleNormal/BtnBuy",
       {"tap", "purchase test.coins"},
       Ends::Stays,
       1,
       {"tap", "purchase test.coins"},
       "Scroll/Viewport/Content/test.coins/BtnBuy"},
      {"ShopUI",
       "Scroll/Viewport/Content/SampleNormal/BtnAd",
       {"tap", "purchase ad"},
       Ends::Stays,
       1,
       {"tap", "purchase ad"},
       "Scroll/Viewport/Content/ad/BtnAd"},
      {"ShopUI",
       "Scroll/Viewport/Content/SampleBundle/BtnBuy",
       {"tap", "purchase test.pack"},
       Ends::Stays,
       1,
       {"tap", "purchase test.pack"},
       "Scroll/Viewport/Content/test.pack/BtnBuy"},
      {"ShopUI",
       "Scroll/Viewport/Content/SampleOffer/BtnBuy",
       {"tap", "purchase test.offer"},
       Ends::Stays,
       1,
       {"tap", "purchase test.offer"},
       "Scroll/Viewport/Content/test.offer/BtnBuy"},
      // Break stays for the purchase over it; close runs its action before the hide ends.
      {"PiggyBankUI", "Panel/BtnClose", {"tap", "close"}, Ends::HidesAndGoes},
      {"PiggyBankUI",
       "Panel/BtnBreak",
       {"tap", "break test.piggy_big"},
       Ends::Stays,
       1,
       {"tap", "break test.piggy_big"}},
  };
}

// The entries the shop and piggy rows are shown with: an ad entry, a store entry, a bundle
// and an offer that ends long after the test; two piggy tiers.
Game::IAPData Entry(const char* id, Game::PurchaseType pay, Game::BunbleType kind,
                    std::vector<ResourceID> resources, std::vector<int32_t> values,
                    std::string expire = "") {
  Game::IAPData e;
  e.Name = id;
  e.BundleID = id;
  e.TypePurchase = pay;
  e.TypeBundle = kind;
  e.ResourceIDs = std::move(resources);
  e.Values = std::move(values);
  e.Price = "$1.99";
  e.ExpireDate = std::move(expire);
  return e;
}

// Screens of the game that carry no button at all.
const std::set<std::string> kScreensWithoutButtons = {"LoadingUI", "PiggyCollectUI", "PrepareAdUI"};

class ScreenButtonsTest : public screens_test::ScreensFixture {
 protected:
  ScreenButtonsTest() : economy(*profile) {
    Game::RegisterPlayScreenComponents();
    world.SetScreenSize(1080, 1920);
  }

  // An action that writes `name` into the journal, marked when the screen that runs it is
  // no longer listed by the manager (it runs after the release).
  std::function<void()> Note(std::string name) {
    return [this, name] {
      journal.push_back(manager->IsUILoaded(shown) ? name : name + ", released");
    };
  }

  UIController* Show(const std::string& name) {
    shown = name;
    if (name == "PauseUI") {
      auto* s = manager->ShowUIOnTop<Game::PauseUI>(name);
      if (s) s->Setup(Note("resume"), Note("restart"), Note("home"), Note("tutorial"));
      return s;
    }
    if (name == "QuitUI") {
      auto* s = manager->ShowUIOnTop<Game::QuitUI>(name);
      if (s) s->Setup(Note("yes"), Note("no"));
      return s;
    }
    if (name == "MessageUI") {
      auto* s = manager->ShowUIOnTop<Game::MessageUI>(name);
      if (s) {
        s->Setup("Not enough coin!", "OK");
        s->OnClose = Note("close");
      }
      return s;
    }
    if (name == "GameOverUI") {
      auto* s = manager->ShowUIOnTop<Game::GameOverUI>(name);
      if (s)
        s->Setup(
            loseType, 120, 900, 50, 3, Note("close"),
            [this](TypeLose t) {
              Note(t == TypeLose::TimerUp ? "continue TimerUp" : "continue")();
            },
            Note("watchAd"));
      return s;
    }
    if (name == "UnlockItemUI") {
      auto* s = manager->ShowUIOnTop<Game::UnlockItemUI>(name);
      if (s) s->Setup(ResourceID::Time, Note("ok"));
      return s;
    }
    if (name == "RewardUI") {
      auto* s = manager->ShowUIOnTop<Game::RewardUI>(name);
      if (s) s->Setup({{ResourceID::Coin, 50}}, Note("claim"));
      return s;
    }
    if (name == "TutorialUI") {
      auto* s = manager->ShowUIOnTop<Game::TutorialUI>(name);
      // Mid-guide, so that both arrows have a page to go to.
      if (s) s->TouchIndicators(1);
      return s;
    }
    if (name == "PlayUI") {
      profile->SetCurrentLevel(10);
      for (ResourceID type : {ResourceID::Hint, ResourceID::Time, ResourceID::Undo})
        profile->SetIntroduceBooster(type);
      auto* s = manager->ShowUIOnTop<Game::PlayUI>(name);
      if (!s) return nullptr;
      s->Setup(*profile, economy, Note("pause"),
               [this](ResourceID t) { Note("booster " + std::string(ToString(t)))(); });
      s->OnExportLevel = Note("export");
      s->LoadLevel(10);
      if (engine::Transform* t = s->Object().GetTransform().Find("Footer/BtnExport"))
        t->Object().SetActive(true);
      return s;
    }
    if (name == "HomeUI") {
      auto* s = manager->ShowUIOnTop<Game::HomeUI>(name);
      if (s) s->Setup(1250, 36, 12, Note("play"), Note("shop"), Note("piggy"), Note("setting"));
      return s;
    }
    if (name == "SettingUI") {
      auto* s = manager->ShowUIOnTop<Game::SettingUI>(name);
      if (s) {
        s->Setup(Note("tutorial"));
        s->OnCheat = Note("cheat");
      }
      return s;
    }
    if (name == "LevelCompleteUI") {
      auto* s = manager->ShowUIOnTop<Game::LevelCompleteUI>(name);
      if (s) s->Setup(7, Note("continue"), Note("home"), [this](int) { Note("ad")(); });
      return s;
    }
    if (name == "PurchaseItemUI") {
      auto* s = manager->ShowUIOnTop<Game::PurchaseItemUI>(name);
      if (s)
        s->Setup(
            1250, ResourceID::Time, 3, 400, 50, 3, Note("close"),
            [this](ResourceID t) { Note("buy " + std::string(ToString(t)))(); }, Note("watchAd"));
      return s;
    }
    if (name == "ShopUI") {
      using Game::BunbleType;
      using Game::PurchaseType;
      shopData = {
          Entry("ad", PurchaseType::Ads, BunbleType::Normal, {ResourceID::Coin}, {100}),
          Entry("test.coins", PurchaseType::USD, BunbleType::Normal, {ResourceID::Coin}, {1000}),
          Entry("test.pack", PurchaseType::USD, BunbleType::Bundle,
                {ResourceID::Coin, ResourceID::Hint}, {500, 2})};
      offerData = {Entry("test.offer", PurchaseType::USD, BunbleType::Offer,
                         {ResourceID::Coin, ResourceID::Undo}, {3000, 4}, "12/31/2099 23:59:59")};
      auto* s = manager->ShowUIOnTop<Game::ShopUI>(name);
      if (s)
        s->Setup(
            1250, shopData, offerData,
            [this](const Game::IAPData& e) { Note("purchase " + e.BundleID)(); }, 3);
      return s;
    }
    if (name == "PiggyBankUI") {
      using Game::BunbleType;
      using Game::PurchaseType;
      tiers = {
          Entry("test.piggy", PurchaseType::USD, BunbleType::Normal, {ResourceID::Coin}, {1500}),
          Entry("test.piggy_big", PurchaseType::USD, BunbleType::Normal, {ResourceID::Coin},
                {6000})};
      auto* s = manager->ShowUIOnTop<Game::PiggyBankUI>(name);
      if (s)
        s->Setup(
            6500, tiers, [this](const Game::IAPData& t) { Note("break " + t.BundleID)(); },
            Note("close"));
      return s;
    }
    if (name == "CheatUI") {
      auto* s = manager->ShowUIOnTop<Game::CheatUI>(name);
      if (s) s->Setup();
      return s;
    }
    ADD_FAILURE() << "no such screen in the test: " << name;
    return nullptr;
  }

  void BringButtonsIntoView(UIController* screen, const std::string& path) {
    if (dynamic_cast<Game::GameOverUI*>(screen) && path.starts_with("Offer/")) {
      Tap(screen, loseType == TypeLose::TimerUp ? "TimeUp/BtnNext" : "FullHolder/BtnNext");
      RunSeconds(Game::GameOverUI::StepInterval);
    } else if (dynamic_cast<Game::UnlockItemUI*>(screen)) {
      RunSeconds(Game::UnlockItemUI::ShowOkDelay + 0.1f);
    }
  }

  // Whatever the last row left open goes before the next.
  void ReleaseEverything() {
    manager->ReleaseAllUIInstances(0);
    RunFrames(2);
  }

  Game::EconomyRules economy;
  std::vector<Game::IAPData> shopData, offerData, tiers;
  std::string shown;
  TypeLose loseType = TypeLose::TimerUp;
};

TEST_F(ScreenButtonsTest, EveryButtonRunsItsActionOnceInItsOrderAndASecondTapDuringTheHideNothing) {
  for (const ButtonRow& row : Rows()) {
    SCOPED_TRACE(std::string(row.screen) + " " + row.path);
    loseType =
        std::string(row.path).starts_with("FullHolder/") ? TypeLose::FullHolder : TypeLose::TimerUp;
    UIController* screen = Show(row.screen);
    ASSERT_NE(screen, nullptr);
    const engine::ObjectId id = screen->Object().Id();
    RunFrames(20);  // past the show animation
    BringButtonsIntoView(screen, row.path);
    TakeJournal();

    const std::string at = row.live ? row.live : row.path;
    for (int i = 0; i < row.taps; ++i) Tap(screen, at);
    switch (row.ends) {
      case Ends::HidesAndGoes:
      case Ends::HidesAndStays:
        EXPECT_TRUE(screen->IsClosing());
        EXPECT_FALSE(screen->GetComponent<engine::CanvasGroup>()->Interactable);
        // A second tap during the hide, and the handler reached directly; the screen's
        // other buttons reached directly as well.
        Tap(screen, at);
        CallHandler(screen, at);
        for (const ButtonRow& other : Rows())
          if (std::string(other.screen) == row.screen && other.path != row.path)
            CallHandler(screen, other.live ? other.live : other.path);
        RunSeconds(0.5f);
        EXPECT_EQ(TakeJournal(), row.journal);
        EXPECT_EQ(world.IsAlive(id), row.ends == Ends::HidesAndStays);
        break;
      case Ends::GoesAtOnce:
        EXPECT_EQ(TakeJournal(), row.journal);
        EXPECT_FALSE(world.IsAlive(id));
        EXPECT_FALSE(manager->IsUILoaded(row.screen));
        break;
      case Ends::Stays:
        RunSeconds(0.5f);  // an action may come a moment later (the level-complete ad)
        EXPECT_EQ(TakeJournal(), row.journal);
        Tap(screen, at);
        RunSeconds(0.5f);
        EXPECT_EQ(TakeJournal(), row.second) << "second tap";
        ASSERT_TRUE(world.IsAlive(id));
        EXPECT_FALSE(screen->IsClosing());
        break;
    }
    ReleaseEverything();
  }
}

TEST_F(ScreenButtonsTest, AScreenReleasedAtOnceRunsOneActionForTwoTouchesInTheSameFrame) {
  for (const std::string path : {"Panel/BtnNext", "Panel/BtnHome"}) {
    SCOPED_TRACE(path);
    UIController* screen = Show("LevelCompleteUI");
    ASSERT_NE(screen, nullptr);
    RunFrames(20);
    TakeJournal();
    // Both handlers as the buttons hold them, reached twice within one frame.
    auto handler = [&](const std::string& at) {
      auto* button = Find(screen, at)->GetComponent<engine::Button>();
      auto resolved = engine::HandlerRegistry::Resolve(*button, "onClick", button->OnClickHandler);
      EXPECT_TRUE(resolved.Ok()) << resolved.ErrorMessage();
      return resolved.Ok() ? resolved.Value() : engine::Handler{};
    };
    const auto touched = handler(path);
    const auto other = handler(path == "Panel/BtnNext" ? "Panel/BtnHome" : "Panel/BtnNext");
    ASSERT_TRUE(touched && other);
    touched({});
    touched({});
    other({});
    RunFrames(5);
    EXPECT_EQ(TakeJournal(),
              (std::vector<std::string>{
                  "tap", path == "Panel/BtnNext" ? "continue, released" : "home, released"}));
    ReleaseEverything();
  }
}

// The table above must list every button of every shipped screen template.
TEST_F(ScreenButtonsTest, TheTableCoversEveryButtonOfEveryScreenTemplate) {
  std::set<std::string> listed;
  for (const ButtonRow& row : Rows()) listed.insert(std::string(row.screen) + ":" + row.path);
  std::set<std::string> screensSeen;
  const auto folder = std::filesystem::path(VELMOTH_SOURCE_DIR) / "assets" / "UI";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().stem().string();
    if (name == "SampleScreen") continue;  // the framework's own example, no game screen
    screensSeen.insert(name);
    std::ifstream in(entry.path());
    const nlohmann::json root = nlohmann::json::parse(in);
    int buttons = 0;
    std::function<void(const nlohmann::json&, const std::string&)> walk =
        [&](const nlohmann::json& node, const std::string& path) {
          for (const auto& c : node.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "Button") {
              ++buttons;
              EXPECT_TRUE(listed.contains(name + ":" + path)) << name << " " << path;
            }
          for (const auto& child : node.value("children", nlohmann::json::array()))
            walk(child,
                 path.empty() ? child.value("name", "") : path + "/" + child.value("name", ""));
        };
    walk(root, "");
    EXPECT_EQ(buttons == 0, kScreensWithoutButtons.contains(name)) << name;
  }
  for (const char* name :
       {"HomeUI", "PlayUI", "PauseUI", "QuitUI", "SettingUI", "MessageUI", "LevelCompleteUI",
        "GameOverUI", "UnlockItemUI", "PurchaseItemUI", "PiggyCollectUI", "RewardUI", "PrepareAdUI",
        "TutorialUI", "CheatUI", "LoadingUI", "ShopUI", "PiggyBankUI"})
    EXPECT_TRUE(screensSeen.contains(name)) << name << " has no template";
}

}  // namespace
