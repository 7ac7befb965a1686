#include "src/analytics/FirebaseAnalyticsAgent.h"

#include <utility>

#include "sdk/firebase/FirebaseAnalytics.h"

namespace Velmoth::GameOps {
namespace {

// The first `count` characters of UTF-8 `text`, never splitting a character.
std::string FirstCharacters(std::string text, size_t count) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) == 0x80) continue;  // continuation byte of the current character
    if (characters == count) {
      text.resize(i);
      break;
    }
    ++characters;
  }
  return text;
}

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

FirebaseAnalyticsAgent::FirebaseAnalyticsAgent(IMainAppService& appService,
                                               sdk::FirebaseAnalytics& firebase)
    : _appService(appService), _firebase(firebase) {
  _flushRoutine = _appService.StartRoutine(FlushRoutine());
}

FirebaseAnalyticsAgent::~FirebaseAnalyticsAgent() {
  if (_flushRoutine.IsRunning()) _appService.StopRoutine(_flushRoutine);
}

std::vector<sdk::AnalyticsParameter> FirebaseAnalyticsAgent::ToFirebaseParameters(
    const AnalyticsParameters& parameters) {
  std::vector<sdk::AnalyticsParameter> out;
  out.reserve(parameters.size());
  for (const auto& [name, value] : parameters) {
    sdk::AnalyticsParameter p{name, int64_t{0}};
    std::visit(Overloaded{
                   [&](std::monostate) { p.Value = std::string(); },
                   [&](bool b) { p.Value = std::string(b ? "True" : "False"); },
                   [&](int32_t i) { p.Value = int64_t{i}; },
                   [&](int64_t i) { p.Value = i; },
                   [&](float f) { p.Value = double{f}; },
                   [&](double d) { p.Value = d; },
                   [&](const std::string& s) {
                     p.Value = FirstCharacters(s, MAX_STRING_PARAMETER_LENGTH);
                   },
               },
               value);
    out.push_back(std::move(p));
  }
  return out;
}

bool FirebaseAnalyticsAgent::ReadyToSend() {
  if (!_appService.IsFirebaseReady()) return false;
  Flush();
  return true;
}

void FirebaseAnalyticsAgent::Flush() {
  // Taken out first: a replayed call must not find itself still queued.
  auto events = std::exchange(_pendingEvents, {});
  auto properties = std::exchange(_pendingUserProperties, {});
  auto scenes = std::exchange(_pendingSceneNames, {});
  for (const EventData& e : events) {
    if (e.Parameters)
      _firebase.LogEvent(e.EventName, ToFirebaseParameters(*e.Parameters));
    else
      _firebase.LogEvent(e.EventName);
  }
  for (const UserProperty& p : properties) _firebase.SetUserProperty(p.Name, p.Value);
  for (const SceneData& s : scenes)
    _firebase.LogEvent(sdk::FirebaseAnalytics::kEventScreenView,
                       {{sdk::FirebaseAnalytics::kParameterScreenName, s.Name},
                        {sdk::FirebaseAnalytics::kParameterScreenClass, s.Class}});
}

engine::Routine FirebaseAnalyticsAgent::FlushRoutine() {
  while (!_appService.IsFirebaseReady()) co_await engine::NextFrame();
  Flush();
}

void FirebaseAnalyticsAgent::LogEvent(std::string_view eventName) {
  if (ReadyToSend())
    _firebase.LogEvent(eventName);
  else
    _pendingEvents.push_back({std::string(eventName), std::nullopt});
}

void FirebaseAnalyticsAgent::LogEventWithParameters(std::string_view eventName,
                                                    const AnalyticsParameters& parameters) {
  if (ReadyToSend())
    _firebase.LogEvent(eventName, ToFirebaseParameters(parameters));
  else
    _pendingEvents.push_back({std::string(eventName), parameters});
}

void FirebaseAnalyticsAgent::SetUserProperty(std::string_view name, std::string_view value) {
  if (ReadyToSend())
    _firebase.SetUserProperty(name, value);
  else
    _pendingUserProperties.push_back({std::string(name), std::string(value)});
}

void FirebaseAnalyticsAgent::LogSceneName(std::string_view sceneName, std::string_view sceneClass) {
  if (ReadyToSend())
    _firebase.LogEvent(sdk::FirebaseAnalytics::kEventScreenView,
                       {{sdk::FirebaseAnalytics::kParameterScreenName, std::string(sceneName)},
                        {sdk::FirebaseAnalytics::kParameterScreenClass, std::string(sceneClass)}});
  else
    _pendingSceneNames.push_back({std::string(sceneName), std::string(sceneClass)});
}

void FirebaseAnalyticsAgent::LogLoyalUser() {
  LogEvent(EVENT_LOYAL_USERS);
}

}  // namespace Velmoth::GameOps
