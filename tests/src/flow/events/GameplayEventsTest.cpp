/*
 * Checks what the gameplay events report to analytics by making calls in the play controller's
 * order and reading the lines the recording agents received. The state that ties the calls
 * together is the session record: the helpers and tests raise its counters directly, and the end
 * event reports them. Counters therefore have to be written before TrackGameEnd. The Firebase
 * agent's log is read as well, to see that parameters keep their types on the way there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/analytics/FirebaseAnalyticsAgent.h"
#include "src/flow/events/GameplayEvents.h"
#include "src/flow/rules/ResourceConfigs.h"
#include "tests/src/analytics/AnalyticsFixture.h"

namespace flow_events_test {
namespace {

using Game::ResourceID;
using Strings = std::vector<std::string>;

// The gameplay events over a started analytics manager with a user-acquisition agent, a
// plain one and the real Firebase agent on the Firebase stand-in. Helpers make the calls
// the way the play controller makes them.
class GameplayEventsTest : public analytics_test::AnalyticsFixture {
 protected:
  GameplayEventsTest() {
    // The manager is started before the Firebase agent joins it, and a step runs before the events
    // are made. Clearing the plain agent's calls last lets the tests index its list from their own
    // first event.
    Start();
    manager->AddAgent(std::make_unique<Velmoth::GameOps::FirebaseAnalyticsAgent>(app, *firebase));
    Step();
    events = std::make_unique<Game::GameplayEvents>(*manager, resources);
    plain->calls.clear();
  }

  // LoadLevel: the start event, then the record's level.
  void LoadLevel(int index, const char* source) {
    events->TrackGameStart(index, source);
    // Written after the event, so the level stays in the record even if the start event begins it
    // anew.
    events->GameSession().Level = index;
  }
  // SpendBooster: the record's counter first, then the resource event.
  void SpendBooster(ResourceID id, int stock) {
    Game::TrackGameSessionData& s = events->GameSession();
    // Only these three boosters have a counter; another resource would just send the event.
    // `stock` is the amount before use, so 3 is reported as before 3, after 2.
    if (id == ResourceID::Hint) ++s.HintUsed;
    if (id == ResourceID::Time) ++s.TimeUsed;
    if (id == ResourceID::Undo) ++s.UndoUsed;
    events->TrackResourceEvent("decrease", id, "use_item", stock, stock - 1);
  }

  // The parameters of Firebase's last record of `name`, as "name=type:value".
  Strings FirebaseParameters(const std::string& name) {
    // The log is read only after the dispatcher has drained, or after five seconds with a failure
    // noted; reading earlier could miss the latest event.
    EXPECT_TRUE(firebase->Dispatcher().WaitIdle(std::chrono::seconds(5)));
    Strings out;
    for (const auto& r : log.Recent(sdk::FirebaseAnalytics::kSdkName, "event")) {
      if (r["data"]["name"] != name) continue;
      // Cleared at each match, so the last matching record in the log's order is the one returned.
      // With no match the result is empty.
      out.clear();
      // Strings are taken without their JSON quotes and other values as JSON text, so the number 4
      // reads "level=int:4".
      for (const auto& p : r["data"]["parameters"])
        out.push_back(p["name"].get<std::string>() + "=" + p["type"].get<std::string>() + ":" +
                      (p["value"].is_string() ? p["value"].get<std::string>() : p["value"].dump()));
    }
    return out;
  }

  Game::ResourceConfigs resources{{{ResourceID::Coin, "Coin"},
                                   {ResourceID::Hint, "Hint"},
                                   {ResourceID::Time, "Time"},
                                   {ResourceID::Undo, "Undo"}}};
  std::unique_ptr<Game::GameplayEvents> events;
};

// Two hints (3 to 2, 2 to 1) and one undo (1 to 0) must come out as use_hint 2 and use_undo 1 in
// the end event. The result says no_more_move while the counter of that name stays 0, as the
// result does not raise it.
TEST_F(GameplayEventsTest, ALossByAFullHolderAndAReplayReportTheAttemptThenAFreshStart) {
  LoadLevel(4, "home");
  SpendBooster(ResourceID::Hint, 3);
  SpendBooster(ResourceID::Hint, 2);
  SpendBooster(ResourceID::Undo, 1);
  events->GameSession().StarCollected = 5;  // the game-over screen opens
  events->TrackGameEnd("no_more_move");     // the player closes it to replay
  LoadLevel(4, "game_over");

  EXPECT_EQ(plain->calls,
            (Strings{
                "event game_start(level=int32:4, source=string:home)",
                "event resource_event(flow=string:decrease, name=string:hint, "
                "source=string:use_item, before=int32:3, after=int32:2)",
                "event resource_event(flow=string:decrease, name=string:hint, "
                "source=string:use_item, before=int32:2, after=int32:1)",
                "event resource_event(flow=string:decrease, name=string:undo, "
                "source=string:use_item, before=int32:1, after=int32:0)",
                "event game_end(level=int32:4, result=string:no_more_move, no_more_move=int32:0, "
                "time_up=int32:0, star=int32:5, use_hint=int32:2, use_time=int32:0, "
                "use_undo=int32:1)",
                "event game_start(level=int32:4, source=string:game_over)",
            }));
  // Comparing the whole record catches a counter or star left over from the lost attempt, not just
  // the fields named in the events.
  Game::TrackGameSessionData fresh;
  fresh.Level = 4;
  EXPECT_EQ(events->GameSession(), fresh);
  EXPECT_TRUE(ua->calls.empty());
  // Firebase receives the integers as integers.
  EXPECT_EQ(
      FirebaseParameters("game_end"),
      (Strings{"level=int:4", "result=string:no_more_move", "no_more_move=int:0", "time_up=int:0",
               "star=int:5", "use_hint=int:2", "use_time=int:0", "use_undo=int:1"}));
  // Two start events were sent; the later one, from "game_over", is the one that counts here.
  EXPECT_EQ(FirebaseParameters("game_start"), (Strings{"level=int:4", "source=string:game_over"}));
}

// A revive does not split the attempt: the time booster used before it and the hint used after it
// both appear in the single end event, along with the stars and the one time_up.
TEST_F(GameplayEventsTest, ARevivedAndCompletedLevelReportsTheWholeAttempt) {
  LoadLevel(7, "next_level");
  SpendBooster(ResourceID::Time, 1);
  events->GameSession().StarCollected = 2;
  ++events->GameSession().TimeUp;  // revived after the countdown ran out
  events->TrackResourceEvent("decrease", ResourceID::Coin, "revive_timerup", 500, 400);
  SpendBooster(ResourceID::Hint, 4);
  events->TrackGameEnd("completed");
  EXPECT_EQ(plain->calls.back(),
            "event game_end(level=int32:7, result=string:completed, no_more_move=int32:0, "
            "time_up=int32:1, star=int32:2, use_hint=int32:1, use_time=int32:1, use_undo=int32:0)");
  // Index 2 is the coin payment, after the start event and the time booster.
  EXPECT_EQ(plain->calls[2],
            "event resource_event(flow=string:decrease, name=string:coin, "
            "source=string:revive_timerup, before=int32:500, after=int32:400)");
}

TEST_F(GameplayEventsTest, TutorialEventsAndAShopEntryInItsOrder) {
  events->TrackTutorialStart();
  events->TrackTutorialStep(1);
  events->TrackTutorialStep(2);
  events->TrackTutorialComplete();
  // The third number is the amount added, not the new stock: 10 coins plus 100 are reported as
  // before 10, after 110. The events must come out in the order of this list.
  for (auto [id, before, value] :
       {std::tuple{ResourceID::Coin, 10, 100}, std::tuple{ResourceID::Hint, 1, 2},
        std::tuple{ResourceID::Undo, 0, 3}})
    events->TrackResourceEvent("increase", id, "iap", before, before + value);
  EXPECT_EQ(plain->calls, (Strings{"event tutorial_start", "event tutorial_step(step=int32:1)",
                                   "event tutorial_step(step=int32:2)", "event tutorial_complete",
                                   "event resource_event(flow=string:increase, name=string:coin, "
                                   "source=string:iap, before=int32:10, after=int32:110)",
                                   "event resource_event(flow=string:increase, name=string:hint, "
                                   "source=string:iap, before=int32:1, after=int32:3)",
                                   "event resource_event(flow=string:increase, name=string:undo, "
                                   "source=string:iap, before=int32:0, after=int32:3)"}));
  EXPECT_TRUE(ua->calls.empty());
}

TEST_F(GameplayEventsTest, AResourceIsNamedByItsRecordInLowerCase) {
  Game::ResourceConfigs named{{{ResourceID::Hint, "Magic Hint"}}};
  // A second reporter with its own name table shares the manager, so its event still reaches the
  // plain agent. Only the case of the name changes; the blank stays.
  Game::GameplayEvents other(*manager, named);
  other.TrackResourceEvent("decrease", ResourceID::Hint, "use_item", 2, 1);
  EXPECT_EQ(plain->calls.back(),
            "event resource_event(flow=string:decrease, name=string:magic hint, "
            "source=string:use_item, before=int32:2, after=int32:1)");
}

}  // namespace
}  // namespace flow_events_test
