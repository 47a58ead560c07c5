// AnalyticsEvents: how game code logs an analytics event: a name and an ordered list of (name, text
// value) pairs, handed as they are to the analytics SDK wired into the engine
// (engine().services().analytics). The eight helpers One..EightParamAnalyticsFunc build a list of
// exactly that many pairs in argument order, (param1, param1Value) first; a component that offers
// them as its own operations (the advert manager, the start scene) forwards to these:
//     void AdmobManager::TwoParamAnalyticsFunc(S EventName, S p1, S v1, S p2, S v2) {
//         game::analytics::TwoParamAnalyticsFunc(engine(), EventName, p1, v1, p2, v2);
//     }
// Depends on: platform core (Engine, Log), platform/sdk/AnalyticsSdk.
// Limits: names and values are neither checked nor changed here (the SDK checks the service's
// limits). Without an SDK the event is dropped with a log line; logging never affects the caller.
#pragma once

#include <string>
#include <string_view>

#include "platform/sdk/AnalyticsSdk.h"

namespace tp {
class Component;
class Engine;
}  // namespace tp

namespace game {

using AnalyticsParams = tp::AnalyticsParams;

void log_analytics_event(tp::Engine& engine, std::string_view event_name, const AnalyticsParams& params);
void log_analytics_event(const tp::Component& owner, std::string_view event_name,
                         const AnalyticsParams& params);

namespace analytics {

using S = const std::string&;

void OneParamAnalyticsFunc(tp::Engine& engine, S EventName, S param1, S param1Value);
void TwoParamAnalyticsFunc(tp::Engine& engine, S EventName, S param1, S param1Value, S param2, S param2Value);
void ThreeParamAnalyticsFunc(tp::Engine& engine, S EventName, S param1, S param1Value, S param2,
                             S param2Value, S param3, S param3Value);
void FourParamAnalyticsFunc(tp::Engine& engine, S EventName, S param1, S param1Value, S param2, S param2Value,
                            S param3, S param3Value, S param4, S param4Value);
void FiveParamAnalyticsFunc(tp::Engine& engine, S EventName, S param1, S param1Value, S param2, S param2Value,
                            S param3, S param3Value, S param4, S param4Value, S param5, S param5Value);
void SixParamAnalyticsFunc(tp::Engine& engine, S EventName, S param1, S param1Value, S param2, S param2Value,
                           S param3, S param3Value, S param4, S param4Value, S param5, S param5Value,
                           S param6, S param6Value);
void SevenParamAnalyticsFunc(tp::Engine& engine, S EventName, S param1, S param1Value, S param2,
                             S param2Value, S param3, S param3Value, S param4, S param4Value, S param5,
                             S param5Value, S param6, S param6Value, S param7, S param7Value);
void EightParamAnalyticsFunc(tp::Engine& engine, S EventName, S param1, S param1Value, S param2,
                             S param2Value, S param3, S param3Value, S param4, S param4Value, S param5,
                             S param5Value, S param6, S param6Value, S param7, S param7Value, S param8,
                             S param8Value);

}  // namespace analytics
}  // namespace game
