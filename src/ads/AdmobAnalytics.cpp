// The analytics helpers of the advert manager: one to eight (name, text value) pairs, in argument
// order, handed to the analytics helpers of the game.
#include "ads/AdmobManager.h"

#include <utility>
#include <vector>

#include "platform/core/Log.h"

#if __has_include("ads/AnalyticsEvents.h")
#include "ads/AnalyticsEvents.h"
#define TARPETH_HAS_ANALYTICS_EVENTS 1
#endif

namespace game {
namespace {
using Pairs = std::vector<std::pair<std::string, std::string>>;

void send(const tp::Component& owner, const std::string& event_name, Pairs pairs) {
#ifdef TARPETH_HAS_ANALYTICS_EVENTS
    log_analytics_event(owner, event_name, std::move(pairs));
#else
    (void)owner;
    (void)pairs;
    tp::log("Analytics: no analytics SDK; event " + event_name + " dropped");
#endif
}
}  // namespace

void AdmobManager::OneParamAnalyticsFunc(S EventName, S param1, S param1Value) {
    send(*this, EventName, {{param1, param1Value}});
}
void AdmobManager::TwoParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value) {
    send(*this, EventName, {{param1, param1Value}, {param2, param2Value}});
}
void AdmobManager::ThreeParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value, S param3,
                                           S param3Value) {
    send(*this, EventName, {{param1, param1Value}, {param2, param2Value}, {param3, param3Value}});
}
void AdmobManager::FourParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value, S param3,
                                          S param3Value, S param4, S param4Value) {
    send(*this, EventName, {{param1, param1Value}, {param2, param2Value}, {param3, param3Value}, {param4, param4Value}});
}
void AdmobManager::FiveParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value, S param3,
                                          S param3Value, S param4, S param4Value, S param5, S param5Value) {
    send(*this, EventName,
         {{param1, param1Value}, {param2, param2Value}, {param3, param3Value}, {param4, param4Value},
          {param5, param5Value}});
}
void AdmobManager::SixParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value, S param3,
                                         S param3Value, S param4, S param4Value, S param5, S param5Value, S param6,
                                         S param6Value) {
    send(*this, EventName,
         {{param1, param1Value}, {param2, param2Value}, {param3, param3Value}, {param4, param4Value},
          {param5, param5Value}, {param6, param6Value}});
}
void AdmobManager::SevenParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value, S param3,
                                           S param3Value, S param4, S param4Value, S param5, S param5Value,
                                           S param6, S param6Value, S param7, S param7Value) {
    send(*this, EventName,
         {{param1, param1Value}, {param2, param2Value}, {param3, param3Value}, {param4, param4Value},
          {param5, param5Value}, {param6, param6Value}, {param7, param7Value}});
}
void AdmobManager::EightParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value, S param3,
                                           S param3Value, S param4, S param4Value, S param5, S param5Value,
                                           S param6, S param6Value, S param7, S param7Value, S param8,
                                           S param8Value) {
    send(*this, EventName,
         {{param1, param1Value}, {param2, param2Value}, {param3, param3Value}, {param4, param4Value},
          {param5, param5Value}, {param6, param6Value}, {param7, param7Value}, {param8, param8Value}});
}

}  // namespace game
