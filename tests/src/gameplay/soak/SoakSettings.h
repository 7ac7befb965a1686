#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gameplay_test {

// Whether the faults of play known when the soak was written are mended in this tree (they
// are). While false, the soak leaves out the actions that reach them and the one check that
// sees them (SoakScope below), so that it passes and still guards everything else;
// VELMOTH_SOAK_SCOPE=all puts them back in for one run, =known leaves them out. A fault found
// later and not mended at once gets a member of its own there.
inline constexpr bool KnownPlayFaultsMended = true;

// What the soak may do and check beyond the faults known to be open. Every member is true
// in the full scope; each false one names the fault it steps around.
struct SoakScope {
  // Touch objects thrown out of the holder before they are listed on the board (they are
  // touchable before they are listed).
  bool tapThrown = true;
  // Touch objects the Hint booster is lifting (such an object can be picked a second time).
  bool tapLiftedHint = true;
  // Undo a pick whose object is no longer in the holder: a revive from a full holder threw it
  // out, or an earlier undo put new objects in its place (the undo is spent on nothing).
  bool undoStaleRecord = true;
  // Undo a collection whose record names another group than its picked object's (a group
  // that settles late is collected for a later pick).
  bool undoWrongGroup = true;
  // Undo a collection with fewer free slots than objects to restore (the object the holder
  // refuses stays alive off the board).
  bool undoWithoutRoom = true;
  // Load a level while objects thrown out of the holder wait to be listed (they are
  // stranded).
  bool loadDuringThrow = true;
  // Check the bottom wall (objects thrown out of the holder can come to rest outside it).
  bool checkBottomWall = true;

  static SoakScope WithoutKnownFaults() {
    SoakScope s;
    s.tapThrown = false;
    s.tapLiftedHint = false;
    s.undoStaleRecord = false;
    s.undoWrongGroup = false;
    s.undoWithoutRoom = false;
    s.loadDuringThrow = false;
    s.checkBottomWall = false;
    return s;
  }
  // Sets the members named in the comma-separated `names` true.
  void PutBack(std::string_view names) {
    while (!names.empty()) {
      const size_t comma = names.find(',');
      const std::string_view name = names.substr(0, comma);
      for (auto& [member, flag] : Members())
        if (name == member) this->*flag = true;
      names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
    }
  }
  static const std::vector<std::pair<std::string_view, bool SoakScope::*>>& Members() {
    static const std::vector<std::pair<std::string_view, bool SoakScope::*>> members = {
        {"tapThrown", &SoakScope::tapThrown},
        {"tapLiftedHint", &SoakScope::tapLiftedHint},
        {"undoStaleRecord", &SoakScope::undoStaleRecord},
        {"undoWrongGroup", &SoakScope::undoWrongGroup},
        {"undoWithoutRoom", &SoakScope::undoWithoutRoom},
        {"loadDuringThrow", &SoakScope::loadDuringThrow},
        {"checkBottomWall", &SoakScope::checkBottomWall}};
    return members;
  }
  bool Full() const {
    return tapThrown && tapLiftedHint && undoStaleRecord && undoWrongGroup && undoWithoutRoom &&
           loadDuringThrow && checkBottomWall;
  }
  std::string Describe() const {
    if (Full()) return "full";
    std::string out = "without the known faults' triggers (";
    auto add = [&](bool on, const char* name) {
      if (!on) out += std::string(out.back() == '(' ? "" : ", ") + name;
    };
    add(tapThrown, "taps on thrown objects");
    add(tapLiftedHint, "taps on lifted hint objects");
    add(undoStaleRecord, "undo of a pick no longer in the holder");
    add(undoWrongGroup, "undo of a late-settled group");
    add(undoWithoutRoom, "undo without room");
    add(loadDuringThrow, "loads during a throw");
    add(checkBottomWall, "bottom-wall check");
    return out + ")";
  }
};

// The run's seeds, attempts per seed and scope, from the environment:
// VELMOTH_SOAK_SEED=<n> (one seed), or VELMOTH_SOAK_SEEDS=<count> from
// VELMOTH_SOAK_FIRST_SEED (default 1); VELMOTH_SOAK_ATTEMPTS=<n>; VELMOTH_SOAK_SCOPE=all, known
// (without the known faults' triggers) or a list of SoakScope members to put back into the
// latter. Without them: the short run of the test suite.
struct SoakSettings {
  // The suite's run: a minute or so under the sanitizers, spread over parallel tests.
  static constexpr int SuiteSeeds = 6;
  static constexpr int SuiteAttempts = 10;

  std::vector<uint32_t> seeds;
  int attempts = SuiteAttempts;
  SoakScope scope;
  // VELMOTH_SOAK_TRACE=1: the action log also shows every change of the holder.
  bool trace = false;
  // VELMOTH_SOAK_SCOPE as given, for the replay line of a failure.
  std::string scopeAsked;

  static const SoakSettings& Get() {
    static const SoakSettings settings = Read();
    return settings;
  }

 private:
  static long Number(const char* name, long fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return end && *end == '\0' && n >= 0 ? n : fallback;
  }
  static SoakSettings Read() {
    SoakSettings s;
    const long one = Number("VELMOTH_SOAK_SEED", -1);
    if (one >= 0) {
      s.seeds.push_back(static_cast<uint32_t>(one));
    } else {
      const long first = Number("VELMOTH_SOAK_FIRST_SEED", 1);
      const long count = Number("VELMOTH_SOAK_SEEDS", SuiteSeeds);
      for (long k = 0; k < count; ++k) s.seeds.push_back(static_cast<uint32_t>(first + k));
    }
    s.attempts = static_cast<int>(Number("VELMOTH_SOAK_ATTEMPTS", SuiteAttempts));
    s.trace = Number("VELMOTH_SOAK_TRACE", 0) > 0;
    const char* scope = std::getenv("VELMOTH_SOAK_SCOPE");
    const std::string_view asked = scope ? scope : "";
    s.scopeAsked = std::string(asked);
    if (asked == "all")
      s.scope = SoakScope();
    else if (!asked.empty() || !KnownPlayFaultsMended)
      s.scope = SoakScope::WithoutKnownFaults();
    // A list of members names the triggers to put back: "tapThrown,checkBottomWall".
    if (asked != "all" && asked != "known") s.scope.PutBack(asked);
    return s;
  }
};

}  // namespace gameplay_test
