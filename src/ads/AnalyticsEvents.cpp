/*
 * Turns flat argument lists into ordered name and value pairs and passes them to the analytics
 * SDK. The numbered helpers all go through the send template, which builds the list and calls the
 * engine overload of log_analytics_event, the single place where the SDK is looked up and its
 * absence handled. No state is kept between events.
 */
#include "ads/AnalyticsEvents.h"

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace game {

void log_analytics_event(tp::Engine& engine, std::string_view event_name, const AnalyticsParams& params) {
    tp::AnalyticsSdk* sdk = engine.services().analytics;
    // The SDK pointer is read afresh for each event, so one wired in later is picked up by the
    // next call. The name is copied into a string because a string_view cannot be appended with +
    // here.
    if (!sdk) return tp::log("Analytics: no analytics SDK; event " + std::string(event_name) + " dropped");
    sdk->log_event(event_name, params);
}

void log_analytics_event(const tp::Component& owner, std::string_view event_name,
                         const AnalyticsParams& params) {
    // Resolves the engine from the component, then shares the null check of the other overload.
    log_analytics_event(owner.engine(), event_name, params);
}

namespace analytics {
namespace {

// (name, value, name, value, ...) -> the pairs in that order.
template <class... Texts>
void send(tp::Engine& engine, S event_name, const Texts&... texts) {
    // An odd number of texts would leave a name without a value, and the loop below would read
    // past the array; this stops such a call at compile time.
    static_assert(sizeof...(texts) % 2 == 0);
    // Holds pointers to the caller's strings, which outlive this call, so the texts are copied
    // only once, into the pairs. It also means each argument must be a std::string.
    const std::string* flat[] = {&texts...};
    AnalyticsParams params;
    params.reserve(sizeof...(texts) / 2);
    // Steps by two: with four texts, i is 0 and then 2, giving the pairs (0, 1) and (2, 3). A
    // repeated name is kept as a second pair, not merged.
    for (size_t i = 0; i < sizeof...(texts); i += 2) params.emplace_back(*flat[i], *flat[i + 1]);
    log_analytics_event(engine, event_name, params);
}

}  // namespace

void OneParamAnalyticsFunc(tp::Engine& engine, S EventName, S param1, S param1Value) {
    send(engine, EventName, param1, param1Value);
}

void TwoParamAnalyticsFunc(tp::Engine& engine, S EventName, S param1, S param1Value, S param2,
                           S param2Value) {
    send(engine, EventName, param1, param1Value, param2, param2Value);
}

void ThreeParamAnalyticsFunc(tp::Engine& engine, S EventName, S param1, S param1Value, S param2,
                             S param2Value, S param3, S param3Value) {
    send(engine, EventName, param1, param1Value, param2, param2Value, param3, param3Value);
}

void FourParamAnalyticsFunc(tp::Engine& engine, S EventName, S param1, S param1Value, S param2, S param2Value,
                            S param3, S param3Value, S param4, S param4Value) {
    send(engine, EventName, param1, param1Value, param2, param2Value, param3, param3Value, param4,
         param4Value);
}

void FiveParamAnalyticsFunc(tp::Engine& engine, S EventName, S param1, S param1Value, S param2, S param2Value,
                            S param3, S param3Value, S param4, S param4Value, S param5, S param5Value) {
    send(engine, EventName, param1, param1Value, param2, param2Value, param3, param3Value, param4,
         param4Value, param5, param5Value);
}

void SixParamAnalyticsFunc(tp::Engine& engine, S EventName, S param1, S param1Value, S param2, S param2Value,
                           S param3, S param3Value, S param4, S param4Value, S param5, S param5Value,
                           S param6, S param6Value) {
    send(engine, EventName, param1, param1Value, param2, param2Value, param3, param3Value, param4,
         param4Value, param5, param5Value, param6, param6Value);
}

void SevenParamAnalyticsFunc(tp::Engine& engine, S EventName, S param1, S param1Value, S param2,
                             S param2Value, S param3, S param3Value, S param4, S param4Value, S param5,
                             S param5Value, S param6, S param6Value, S param7, S param7Value) {
    send(engine, EventName, param1, param1Value, param2, param2Value, param3, param3Value, param4,
         param4Value, param5, param5Value, param6, param6Value, param7, param7Value);
}

// Sixteen texts make eight pairs, the last taken from positions 14 and 15. Since every argument
// has the same type, the compiler cannot notice a swapped name and value, so the order in these
// forwarding calls matters.
void EightParamAnalyticsFunc(tp::Engine& engine, S EventName, S param1, S param1Value, S param2,
                             S param2Value, S param3, S param3Value, S param4, S param4Value, S param5,
                             S param5Value, S param6, S param6Value, S param7, S param7Value, S param8,
                             S param8Value) {
    send(engine, EventName, param1, param1Value, param2, param2Value, param3, param3Value, param4,
         param4Value, param5, param5Value, param6, param6Value, param7, param7Value, param8, param8Value);
}

}  // namespace analytics
}  // namespace game
