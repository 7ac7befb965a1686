/*
 * Drives an AnalyticsManager through sessions, days, ads, purchases and damaged stored values,
 * then compares what came out with exact text. A test moves the fake clock or raises a host event,
 * the manager reacts, and the two scripted agents record their calls as strings in order;
 * preferences and the Firebase log are read as well. Where a table row calls Fresh(), stored
 * values must be written after it and before the manager is made, because it empties the store.
 * Starting or relaunching replaces the agents and their call lists, while the Firebase log keeps
 * growing through a test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/src/analytics/AnalyticsFixture.h"

namespace analytics_test {
namespace {

using Strings = std::vector<std::string>;
using std::chrono::hours;
using std::chrono::seconds;

// The fixture's local offset is a fixed two hours, so adding multiples of 24 h to the start time
// lands on the same local time, 12:00.
constexpr hours kDay{24};

TEST_F(AnalyticsFixture, FirstStartIsSessionOneOnDayZeroAndSendsNothing) {
  Start();
  EXPECT_EQ(manager->SessionCount(), 1);
  EXPECT_EQ(manager->FirstOpenDate(), StartTime());
  // The date is stored as Unix seconds in text form. NowUnix() can serve as the expected value
  // because the clock has not moved since Start().
  EXPECT_EQ(prefs->GetString(Manager::KEY_FIRST_OPEN_DATE), std::to_string(NowUnix()));
  EXPECT_EQ(manager->RetainedDays(), 0);
  EXPECT_TRUE(ua->calls.empty());
  EXPECT_TRUE(plain->calls.empty());
}

TEST_F(AnalyticsFixture, AReturnCountsAsANewSessionOnlyAfterTheTimeout) {
  struct Row {
    const char* name;
    seconds away;
    int sessions;
  };
  // The limit is inclusive: with a timeout of 30 s, 29 s away stays in session one and exactly 30
  // s opens session two.
  const Row rows[] = {{"10 s", seconds(10), 1},
                      {"29 s", seconds(29), 1},
                      {"30 s", seconds(30), 2},
                      {"2 h", hours(2), 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    Start();
    BackgroundFor(row.away);
    EXPECT_EQ(manager->SessionCount(), row.sessions);
    EXPECT_EQ(prefs->GetInt(Manager::KEY_SESSION_COUNT), row.sessions);
    // A second session may send events of its own, such as the open_2nd_session ones, so silence
    // is checked just for the rows that stay in session one.
    if (row.sessions == 1) {
      EXPECT_TRUE(ua->calls.empty());
      EXPECT_TRUE(plain->calls.empty());
    }
  }
}

TEST_F(AnalyticsFixture, SecondSessionSendsItsDayEventsWithinTwoOrThreeDays) {
  struct Row {
    const char* name;
    hours after;
    Strings events;
  };
  // 30 h is 1.25 days and sends both events, 60 h is 2.5 days and is too late for d1, and 80 h is
  // 3.3 days and too late for both. The 60 h row ends at local midnight, three calendar dates on
  // from 2 March, and still gets d2, so elapsed time decides and not the date.
  const Row rows[] = {
      {"30 h", hours(30), {"event open_2nd_session_d1", "event open_2nd_session_d2"}},
      {"60 h", hours(60), {"event open_2nd_session_d2"}},
      {"80 h", hours(80), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    Start();
    BackgroundFor(row.after);
    EXPECT_EQ(manager->SessionCount(), 2);
    EXPECT_EQ(ua->CallsStartingWith("event open_2nd"), row.events);
    EXPECT_TRUE(plain->CallsStartingWith("event open_2nd").empty());
  }
}

TEST_F(AnalyticsFixture, LoyalUserAtSessionThreeAndStartEventsOnlyAtTenFifteenTwenty) {
  Start();
  // 31 s is just past the timeout, so each return adds one session. The whole loop takes about 16
  // minutes of fake time and stays on the first day; going on to 32 shows that 25 and 30 send no
  // start event.
  for (int session = 2; session <= 32; ++session) {
    BackgroundFor(seconds(31));
    // A fatal check, since one missed session would shift the later ones and bury the cause.
    ASSERT_EQ(manager->SessionCount(), session);
    if (session == 3) {
      EXPECT_EQ(ua->calls.back(), "loyal");
      EXPECT_EQ(plain->calls.back(), "loyal");
    }
  }
  const Strings starts = {"event start_10th_session", "event start_15th_session",
                          "event start_20th_session"};
  for (ScriptedAnalyticsAgent* agent : {ua, plain}) {
    EXPECT_EQ(agent->CallsStartingWith("event start_"), starts);
    // The loyal call must not come again in sessions 4 to 32.
    EXPECT_EQ(agent->CallsStartingWith("loyal").size(), 1u);
  }
}

TEST_F(AnalyticsFixture, RetentionEventsAreSentOnTheirDaysOnceEach) {
  Start();
  // Lets the first report of user properties finish on day 0, so that its four entries come before
  // the RetainedDays ones in the Firebase log.
  Step();
  struct Row {
    const char* name;
    int day;
    Strings events;
  };
  // Day 7 comes twice to show that a repeated date change sends nothing new. Day 29 has no event,
  // yet its day count still goes to Firebase as a property.
  const Row rows[] = {
      {"day 7", 7, {"event retained_user_day_7"}},    {"day 7 again", 7, {}},
      {"day 28", 28, {"event retained_user_day_28"}}, {"day 29", 29, {}},
      {"day 30", 30, {"event retained_user_day_30"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ua->calls.clear();
    // The clock is set to exact multiples of 24 h after the first open, so a day counts as soon as
    // it is complete: 168 h gives 7.
    clock->SetUtc(StartTime() + row.day * kDay);
    // The date change alone is not enough for the test: the following Step() gives the manager's
    // routines a frame to run in.
    app.DateChanged();
    Step();
    EXPECT_EQ(manager->RetainedDays(), row.day);
    EXPECT_EQ(ua->CallsStartingWith("event retained"), row.events);
    EXPECT_TRUE(plain->CallsStartingWith("event retained").empty());
  }
  // Each new day count reached Firebase once as a user property.
  EXPECT_EQ(FirebaseUserProperties(),
            (Strings{"Device=Phone_392_850", "LimitedAdTracking=False", "JoinDate=20260302",
                     "Version=1.4.2", "RetainedDays=7", "RetainedDays=28", "RetainedDays=29",
                     "RetainedDays=30"}));
  // A later run on the same day does not repeat it either.
  ua->calls.clear();
  // The clock is still within day 30. The new manager shares nothing with the old one but the
  // store and the host, so the mark that the day 30 event was sent has to survive in preferences.
  Relaunch(seconds(60));
  EXPECT_TRUE(ua->CallsStartingWith("event retained").empty());
}

TEST_F(AnalyticsFixture, EventsReachTheAgentsOfTheirRoute) {
  Start();
  struct Row {
    const char* name;
    std::function<void(Manager&)> call;
    Strings toUA;
    Strings toPlain;
  };
  // A plain event skips the user-acquisition agent unless the flag asks for both. UA events and
  // revenue go to that agent alone; properties and scene names go to both.
  const Row rows[] = {
      {"event", [](Manager& m) { m.TrackEvent("e"); }, {}, {"event e"}},
      {"event to all", [](Manager& m) { m.TrackEvent("e", true); }, {"event e"}, {"event e"}},
      {"ua event", [](Manager& m) { m.TrackUAEvent("u"); }, {"event u"}, {}},
      {"ua event with parameters",
       [](Manager& m) {
         // The agent records a parameter's type along with its value, so sending the number as
         // another type would fail the row even if the value were equal.
         m.TrackUAEventWithParameters("u", {{"n", int32_t{1}}});
       },
       {"event u(n=int32:1)"},
       {}},
      {"revenue",
       [](Manager& m) { m.LogRevenue(1.5, "USD", "t1", "p1"); },
       {"revenue in_app_purchase 1.5 USD t1 p1"},
       {}},
      {"property",
       [](Manager& m) { m.SetUserProperty("A", "b"); },
       {"property A=b"},
       {"property A=b"}},
      {"scene",
       [](Manager& m) { m.TrackSceneName("Home", "HomeUI"); },
       {"scene Home/HomeUI"},
       {"scene Home/HomeUI"}},
  };
  // One manager serves the whole table, so both call lists are emptied before the call under test.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ua->calls.clear();
    plain->calls.clear();
    row.call(*manager);
    EXPECT_EQ(ua->calls, row.toUA);
    EXPECT_EQ(plain->calls, row.toPlain);
  }
}

TEST_F(AnalyticsFixture, FinishedGamesSendTheirMilestones) {
  Start();
  // Eleven games pass the milestones 1, 2, 3, 5 and 10 and also cover counts that send nothing,
  // such as 4 and 11.
  for (int i = 0; i < 11; ++i) manager->LogFinishedGameCount();
  EXPECT_EQ(manager->MatchCount(), 11);
  EXPECT_EQ(manager->DayMatchCount(), 11);
  // The user-acquisition agent gets all five milestones; the plain agent gets them from the third
  // game on.
  EXPECT_EQ(ua->CallsStartingWith("event finish_"),
            (Strings{"event finish_1st_game_d1", "event finish_2nd_game", "event finish_3rd_game",
                     "event finish_5th_games", "event finish_10th_games"}));
  EXPECT_EQ(
      plain->CallsStartingWith("event finish_"),
      (Strings{"event finish_3rd_game", "event finish_5th_games", "event finish_10th_games"}));

  // The first game after more than a day sends no day-one event; a new local day starts the
  // day's count again.
  Fresh();
  Start();
  // From 12:00 local time on 2 March, 25 h leads to 13:00 on 3 March: past the first 24 hours and
  // on a new local date.
  clock->Advance(hours(25));
  app.DateChanged();
  manager->LogFinishedGameCount();
  EXPECT_TRUE(ua->CallsStartingWith("event finish_").empty());
  EXPECT_EQ(manager->DayMatchCount(), 1);
}

TEST_F(AnalyticsFixture, AnInterstitialWhoseImpressionFollowsItsPaidEventIsCountedOnce) {
  Start();
  // The host's copy of the day counter is 0 for this ad.
  manager->LogBIAdValueInterstitial("admob", "", "unit", "net", 0, 0.02f, "USD", 1);
  // The number is the host's copy plus one, 0 + 1, and not an increment of the manager's own
  // count. That is why the impression for the same ad, which passes 0 again, also arrives at 1.
  // The stored day counter waits for the impression.
  EXPECT_EQ(manager->InterstitialAdNumber(), 1);
  EXPECT_EQ(prefs->GetInt(Manager::KEY_SHOW_INTERSTITIAL_NUMBER_TODAY), 0);
  manager->LogBIAdImpressionInterstitial("admob", "level_end", "unit", "net", 0, 0.02f);
  EXPECT_EQ(manager->InterstitialAdNumber(), 1);
  EXPECT_EQ(prefs->GetInt(Manager::KEY_SHOW_INTERSTITIAL_NUMBER_TODAY), 1);
  // The paid event and the impression each add 0.02 to the running total, hence cum_value_usd 0.04
  // for one ad, while ad_number stays 1.
  EXPECT_EQ(plain->CallsStartingWith("event bi_ad_impression"),
            (Strings{"event bi_ad_impression(ad_platform=string:admob, "
                     "ad_format=string:interstitial, ad_platform_unit_id=string:unit, "
                     "ad_source=string:net, ad_number=int32:1, ad_placement=string:level_end, "
                     "est_value_usd=float:0.02, cum_value_usd=float:0.04)"}));
  EXPECT_EQ(plain->calls.back(), "show_interstitial");
  // The lifetime view count rises with the impression and not with the paid event, so one ad that
  // sent both counts as one view.
  EXPECT_EQ(manager->InterstitialAdViewCount(), 1);
  // The host refreshed its copy when the ad closed: the next ad is number 2.
  manager->LogBIAdClickInterstitial("admob", "", "unit", "net", 1);
  // The host's copy is now 1, so this impression gives 1 + 1 = 2.
  manager->LogBIAdImpressionInterstitial("admob", "", "unit", "net", 1, 0.01f);
  EXPECT_EQ(manager->InterstitialAdNumber(), 2);
  // Rewarded ads count the same way, on their own counter.
  manager->LogBIAdImpressionRewarded("admob", "", "unit", "net", 0, 0.05f);
  // Here the impression comes first and the paid event second, the reverse of the interstitial
  // above; the number is 1 either way, and the completion is reported once.
  manager->LogBIAdValueRewarded("admob", "", "unit", "net", 0, 0.05f, "USD", 1);
  EXPECT_EQ(manager->RewardedAdNumber(), 1);
  EXPECT_EQ(prefs->GetInt(Manager::KEY_SHOW_REWARDED_NUMBER_TODAY), 1);
  EXPECT_EQ(ua->CallsStartingWith("complete_rewarded"), (Strings{"complete_rewarded unit/net"}));
}

TEST_F(AnalyticsFixture, APaidEventInAnotherCurrencyAddsNothingButReportsTheSum) {
  struct Row {
    const char* name;
    const char* currency;
    bool counted;
  };
  // The currency code is compared without regard to case: "usd" adds to the totals as "USD" does.
  const Row rows[] = {{"EUR", "EUR", false}, {"usd", "usd", true}, {"USD", "USD", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    Start();
    manager->LogBIAdValueBanner("admob", "", "unit", "net", 0.5f, row.currency, 2);
    // 0.5 has an exact binary form, so the float comparisons below can ask for equality.
    const float sum = row.counted ? 0.5f : 0.0f;
    EXPECT_EQ(manager->AdCumSumValueUSD(), sum);
    EXPECT_EQ(prefs->GetFloat(Manager::KEY_AD_CUM_SUM_VALUE_USD), sum);
    EXPECT_EQ(prefs->GetFloat(Manager::KEY_BANNER_AD_CUM_VALUE_USD), sum);
    std::string expected = fmt::format(
        "event bi_ad_value(ad_platform=string:admob, ad_format=string:banner, "
        "ad_platform_unit_id=string:unit, ad_source=string:net, ad_number=int32:0, "
        "estimated_value=float:0.5, est_value_currency=string:{}, precision_type=int32:2, "
        "cum_value_usd=float:{}, ad_placement=string:{})",
        row.currency, sum, "");
    // A counted value adds est_value_usd as the last parameter, so it is inserted just before the
    // closing bracket. With EUR the event is still sent, but without it and with a total of 0.
    if (row.counted) expected.insert(expected.size() - 1, ", est_value_usd=float:0.5");
    EXPECT_EQ(plain->calls.back(), expected);
  }
}

TEST_F(AnalyticsFixture, AnImpressionWithANegativeEstimateAddsNothingAndOmitsTheValues) {
  struct Row {
    const char* name;
    float estimate;
    bool counted;
  };
  // Zero is a valid estimate and is reported with its values; a negative one stands for no
  // estimate.
  const Row rows[] = {{"negative", -1.0f, false}, {"zero", 0.0f, true}, {"positive", 0.25f, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    Start();
    prefs->SetFloat(Manager::KEY_AD_CUM_SUM_VALUE_USD, 1.0f);
    Make();  // totals are read at construction
    manager->LogBIAdImpressionBanner("admob", "home", "unit", "net", row.estimate);
    // Starting from the stored 1.0, the rows give 1.0, 1.0 and 1.25. The ad number becomes 1 in
    // every row, since the impression itself counts even without a value.
    const float sum = row.counted ? 1.0f + row.estimate : 1.0f;
    EXPECT_EQ(manager->AdCumSumValueUSD(), sum);
    EXPECT_EQ(prefs->GetFloat(Manager::KEY_AD_CUM_SUM_VALUE_USD), sum);
    EXPECT_EQ(manager->BannerAdNumber(), 1);
    std::string expected =
        "event bi_ad_impression(ad_platform=string:admob, ad_format=string:banner, "
        "ad_platform_unit_id=string:unit, ad_source=string:net, ad_number=int32:1, "
        "ad_placement=string:home)";
    if (row.counted)
      expected.insert(expected.size() - 1, fmt::format(", est_value_usd=float:{}, "
                                                       "cum_value_usd=float:{}",
                                                       row.estimate, sum));
    // Fatal, because the next line reads element 0 and an empty list has none.
    ASSERT_EQ(plain->CallsStartingWith("event bi_ad_impression").size(), 1u);
    EXPECT_EQ(plain->CallsStartingWith("event bi_ad_impression")[0], expected);
    EXPECT_EQ(plain->calls.back(), "show_banner");
  }
}

TEST_F(AnalyticsFixture, InterstitialMilestonesNeedTheirCountWithinTheirDays) {
  struct Row {
    const char* name;
    int viewedBefore;
    double days;
    Strings events;
  };
  // An event needs both its exact count and its time limit. The 30th view is in time at 2.5 days
  // and late at 3.5, the 75th in time at 13.5 and late at 14.5. The 31st view sends nothing, early
  // as it is.
  const Row rows[] = {
      {"30th on day 3", 29, 2.5, {"event view_30_inters_in_3_days"}},
      {"30th on day 4", 29, 3.5, {}},
      {"50th on day 5", 49, 4.5, {"event view_50_inters_in_7_days"}},
      {"75th on day 14", 74, 13.5, {"event view_75_inters_in_14_days"}},
      {"75th on day 15", 74, 14.5, {}},
      {"31st on day 1", 30, 0.5, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    // Stored before Start() so that the manager finds the earlier views. The first open date is
    // then set by Start(), which makes the advance below the age in days.
    prefs->SetInt(Manager::KEY_VIEW_INTERSTITIAL_COUNT, row.viewedBefore);
    Start();
    clock->Advance(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(row.days * 86400)));
    // The manager's own number stands in for the host's copy of the day counter.
    manager->LogBIAdImpressionInterstitial("admob", "", "unit", "net",
                                           manager->InterstitialAdNumber(), 0.01f);
    EXPECT_EQ(manager->InterstitialAdViewCount(), row.viewedBefore + 1);
    EXPECT_EQ(prefs->GetInt(Manager::KEY_VIEW_INTERSTITIAL_COUNT), row.viewedBefore + 1);
    EXPECT_EQ(ua->CallsStartingWith("event view_"), row.events);
  }
}

TEST_F(AnalyticsFixture, BusinessEventTakesTheOrderIdFromAReadableReceipt) {
  // A receipt is JSON inside JSON inside JSON: Payload is a string holding an object, whose json
  // is again a string holding the object with orderId. Hence the three dump() calls.
  const std::string good = nlohmann::json{
      {"Payload", nlohmann::json{{"json", nlohmann::json{{"orderId", "GPA.1234"}}.dump()}}
                      .dump()}}.dump();
  struct Row {
    const char* name;
    std::string receipt;
    const char* promo;
    const char* transaction;
    const char* promoSent;
  };
  // When any layer cannot be read, the transaction id passed by the caller, t-1, is used instead.
  // The last row nests 200000 brackets, which must end in the same fallback as plain bad text.
  const Row rows[] = {
      {"readable", good, "", "GPA.1234", "null"},
      {"not json", "{oops", "SPRING", "t-1", "SPRING"},
      {"payload without json", R"({"Payload":"{\"other\":1}"})", "", "t-1", "null"},
      {"payload not a string", R"({"Payload":5})", "", "t-1", "null"},
      {"nested past any receipt", std::string(200000, '[') + std::string(200000, ']'), "", "t-1",
       "null"},
  };
  Start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ua->calls.clear();
    plain->calls.clear();
    manager->LogBussinessEvent("Coins 100", "coins_100", 1.99, "EUR", row.receipt, "t-1", "ShopUI",
                               row.promo);
    EXPECT_EQ(plain->calls,
              (Strings{fmt::format(
                  "event bi_business_event(currency=string:EUR, product_name=string:Coins 100, "
                  "quantity=int32:1, product_id=string:coins_100, value=double:1.99, "
                  "price=double:1.99, transaction_id=string:{}, "
                  "event_source_screen_class=string:ShopUI, promo_code=string:{})",
                  row.transaction, row.promoSent)}));
    // Revenue carries the same id as the event, so the order id from a readable receipt replaces
    // t-1 in both.
    EXPECT_EQ(
        ua->calls,
        (Strings{fmt::format("revenue in_app_purchase 1.99 EUR {} coins_100", row.transaction)}));
  }
}

TEST_F(AnalyticsFixture, UserPropertiesAreReportedOnceFirebaseIsReady) {
  app.FirebaseReady = false;
  clock->SetUtc(StartTime() + hours(13));  // 23:00 UTC, 01:00 on the next day locally
  Start();
  // Three frames pass with Firebase not ready: the report stays open and sends nothing, rather
  // than giving up or dropping values.
  Steps(3);
  EXPECT_TRUE(FirebaseUserProperties().empty());
  EXPECT_EQ(reported, 0);
  EXPECT_TRUE(manager->IsReportingUserProperties());

  app.FirebaseReady = true;
  Step();
  // JoinDate is the local date, so it reads 3 March although UTC is still on 2 March. Day 0 sends
  // no RetainedDays entry.
  EXPECT_EQ(FirebaseUserProperties(), (Strings{"Device=Phone_392_850", "LimitedAdTracking=False",
                                               "JoinDate=20260303", "Version=1.4.2"}));
  EXPECT_EQ(reported, 1);
  EXPECT_FALSE(manager->IsReportingUserProperties());
  const Manager::UserInfo& info = manager->PlayerInfo();
  EXPECT_EQ(info.Device, "Phone_392_850");
  EXPECT_EQ(info.JoinDate, "20260303");
  EXPECT_EQ(info.Version, "1.4.2");
  EXPECT_FALSE(info.LimitedAdTracking);
  EXPECT_EQ(info.RetainedDays, 0);

  // The next run a day later reports only what changed, and the tracking answer again.
  device.Version = "1.5.0";
  // The device must be changed before Relaunch(), which starts the new manager itself.
  device.answerAtOnce = Velmoth::GameOps::AdvertisingIdAnswer{"", true, ""};
  Relaunch(kDay);
  Steps(2);
  EXPECT_EQ(reported, 1);  // a new manager, a new subscription
  // The log holds both runs: four entries from the first, then three from the second. Device and
  // JoinDate are unchanged and not sent again, though PlayerInfo() still has the device.
  EXPECT_EQ(
      FirebaseUserProperties(),
      (Strings{"Device=Phone_392_850", "LimitedAdTracking=False", "JoinDate=20260303",
               "Version=1.4.2", "LimitedAdTracking=True", "Version=1.5.0", "RetainedDays=1"}));
  EXPECT_TRUE(manager->PlayerInfo().LimitedAdTracking);
  EXPECT_EQ(manager->PlayerInfo().Device, "Phone_392_850");
}

TEST_F(AnalyticsFixture, TheReportDoesNotWaitForEverForTheAdvertisingIdentifier) {
  // Without an immediate answer the request stays open until Answer() is called.
  device.answerAtOnce.reset();
  engine::LogCapture capture;
  Start();
  Step();
  // A new session while the report waits starts no second report.
  BackgroundFor(seconds(31));
  EXPECT_EQ(device.requests, 1);
  // The wait is measured on the routines' clock, which BackgroundFor() does not move, so the 31 s
  // above do not use it up. After about 9 s the report still waits; after about 12 s it has
  // finished without the identifier.
  Steps(9, 1.0);
  EXPECT_EQ(reported, 0);
  Steps(3, 1.0);
  EXPECT_EQ(reported, 1);
  EXPECT_TRUE(capture.Contains("no advertising identifier"));
  EXPECT_EQ(FirebaseUserProperties(),
            (Strings{"Device=Phone_392_850", "JoinDate=20260302", "Version=1.4.2"}));
  // An answer that comes late still reaches Firebase.
  device.Answer({"", false, "no play services"});
  // The answer's flag is false, but it carries an error text, and a failed answer is reported as
  // limited tracking.
  EXPECT_EQ(FirebaseUserProperties().back(), "LimitedAdTracking=True");
  EXPECT_TRUE(manager->PlayerInfo().LimitedAdTracking);
  // The next session runs the report again.
  BackgroundFor(seconds(31));
  Step();
  // The first report is over by now, so the new session may ask again; while it was waiting, the
  // count stayed at 1.
  EXPECT_EQ(device.requests, 2);
}

TEST_F(AnalyticsFixture, DeviceClassFollowsTheScreenAndIsLeftOutWithoutUsableMetrics) {
  struct Row {
    const char* name;
    std::optional<Velmoth::GameOps::DisplayMetrics> metrics;
    std::string device;
  };
  // Pixels are divided by the density and cut to whole numbers, smaller side first: 1080 / 2.75 =
  // 392.7 and 2340 / 2.75 = 850.9 give 392_850. The zero dpi row has the tablet's pixels and
  // density and still gets no device class.
  const Row rows[] = {
      {"phone", Velmoth::GameOps::DisplayMetrics{2.75f, 2340, 1080, 400, 400}, "Phone_392_850"},
      {"tablet", Velmoth::GameOps::DisplayMetrics{2.0f, 1600, 2560, 240, 240}, "Tablet_800_1280"},
      {"no metrics", std::nullopt, ""},
      {"zero dpi", Velmoth::GameOps::DisplayMetrics{2.0f, 1600, 2560, 0, 0}, ""},
      {"zero density", Velmoth::GameOps::DisplayMetrics{0.0f, 1600, 2560, 240, 240}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    device.Metrics = row.metrics;
    Start();
    Step();
    EXPECT_EQ(manager->PlayerInfo().Device, row.device);
    EXPECT_EQ(prefs->GetString(Manager::KEY_USER_PROPERTY_DEVICE_TYPE), row.device);
    // A missing device class must not hold up the report; it completes without that property.
    EXPECT_EQ(reported, 1);
  }
}

TEST_F(AnalyticsFixture, StoredValuesThatDoNotParseAreLoggedAndCountAsZero) {
  struct Row {
    const char* name;
    const char* key;
    const char* text;
  };
  // Text is refused as a whole: 1700000000s is not read up to its last letter. The fourth value
  // fits in 64 bits but is too far off for a calendar date, so a successful parse is not enough.
  const Row firstOpen[] = {
      {"first open not a number", Manager::KEY_FIRST_OPEN_DATE, "soon"},
      {"first open with trailing text", Manager::KEY_FIRST_OPEN_DATE, "1700000000s"},
      {"first open past 64 bits", Manager::KEY_FIRST_OPEN_DATE, "99999999999999999999"},
      {"first open past any calendar", Manager::KEY_FIRST_OPEN_DATE, "9000000000000"},
  };
  for (const Row& row : firstOpen) {
    SCOPED_TRACE(row.name);
    Fresh();
    // Written before Start(), which would otherwise find no date and store the current one.
    prefs->SetString(row.key, row.text);
    engine::LogCapture capture;
    Start();
    EXPECT_EQ(manager->FirstOpenDate(), engine::TimePoint{});
    EXPECT_EQ(manager->RetainedDays(), 20514);  // 1970-01-01 to 2026-03-02
    EXPECT_TRUE(capture.Contains(row.key));
  }

  // An unusable time counts as zero, which lies decades back and so beyond the 30 s timeout. The
  // second value does fit in 64 bits, so it tests the range and not the parsing.
  const Row background[] = {
      {"background not a number", Manager::KEY_ENTER_BACKGROUND_START_TIME, "yesterday"},
      {"background far in the future", Manager::KEY_ENTER_BACKGROUND_START_TIME,
       "-9223372036854775807"},
  };
  for (const Row& row : background) {
    SCOPED_TRACE(row.name);
    Fresh();
    Start();
    app.Pause(true);
    // Written while the app is paused, so that nothing stored on the way into the background can
    // replace it before the return reads it.
    prefs->SetString(row.key, row.text);
    engine::LogCapture capture;
    app.Pause(false);  // at once: only the broken time can make this a new session
    EXPECT_EQ(manager->SessionCount(), 2);
    EXPECT_TRUE(capture.Contains(row.key));
  }

  SCOPED_TRACE("session count of another type");
  Fresh();
  prefs->SetString(Manager::KEY_SESSION_COUNT, "many");
  engine::LogCapture capture;
  Start();
  // The unreadable count is taken as 0, this start makes it 1, and the key then holds a proper
  // integer again.
  EXPECT_EQ(manager->SessionCount(), 1);
  EXPECT_EQ(prefs->GetInt(Manager::KEY_SESSION_COUNT), 1);
  EXPECT_TRUE(capture.Contains(Manager::KEY_SESSION_COUNT));
}

TEST_F(AnalyticsFixture, TheDailyResetClearsTheDayCountersOnANewLocalDate) {
  Start();
  manager->LogBIAdImpressionBanner("admob", "", "unit", "net", 0.1f);
  manager->LogBIAdImpressionInterstitial("admob", "", "unit", "net", 0, 0.1f);
  manager->LogFinishedGameCount();
  // The date is written as day without a leading zero, two-digit month and year: 2, 03, 2026.
  EXPECT_EQ(prefs->GetString(Manager::KEY_LAST_OPEN_DATE), "2032026");
  // 21:59 UTC is still 2 March locally (UTC+2): nothing resets.
  clock->SetUtc(StartTime() + hours(11) + std::chrono::minutes(59));
  // A pause of zero length triggers the check on return without moving the clock from 21:59 UTC.
  BackgroundFor(seconds(0));
  EXPECT_EQ(manager->BannerAdNumber(), 1);
  // 22:00 UTC is midnight locally.
  BackgroundFor(std::chrono::minutes(1));
  EXPECT_EQ(prefs->GetString(Manager::KEY_LAST_OPEN_DATE), "3032026");
  EXPECT_EQ(manager->BannerAdNumber(), 0);
  EXPECT_EQ(manager->InterstitialAdNumber(), 0);
  EXPECT_EQ(manager->DayMatchCount(), 0);
  // The lifetime count of games survives the reset that clears the day's count.
  EXPECT_EQ(manager->MatchCount(), 1);
  EXPECT_EQ(prefs->GetInt(Manager::KEY_SHOW_INTERSTITIAL_NUMBER_TODAY), 0);
}

TEST_F(AnalyticsFixture, DestroyingTheManagerLeavesNothingBehindOnTheHost) {
  // With no answer the report keeps waiting, so a routine is certain to be running when the
  // manager is destroyed.
  device.answerAtOnce.reset();
  Start();
  app.DateChanged();
  EXPECT_GT(app.RunningRoutines(), 0u);
  EXPECT_EQ(app.Subscribers(), 3u);
  manager.reset();
  // The manager has to stop its routines and drop its three subscriptions itself, as the host
  // outlives it.
  EXPECT_EQ(app.RunningRoutines(), 0u);
  EXPECT_EQ(app.Subscribers(), 0u);
  // The platform's answer after the manager died is dropped.
  device.Answer({"id", true, ""});
  // Host events and frames after the manager's end must reach nothing; the test passes here by
  // running to its end.
  app.Pause(true);
  Steps(2);
}

}  // namespace
}  // namespace analytics_test
