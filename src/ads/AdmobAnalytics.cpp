// The analytics helpers of the advert manager: they forward to the game's analytics helpers, which
// keep the pairs in argument order.
#include "ads/AdmobManager.h"
#include "ads/AnalyticsEvents.h"

namespace game {

// Gives advert code one call per number of name and value pairs, from one to eight, and puts the
// manager's engine() in front of the event name on the way through. The methods here keep no
// record of what was sent and return nothing, so a caller learns nothing about the outcome. The
// analytics:: prefix is required: without it each name would find the member itself, which takes
// no engine argument, and the call would not compile.
void AdmobManager::OneParamAnalyticsFunc(S EventName, S param1, S param1Value) {
    analytics::OneParamAnalyticsFunc(engine(), EventName, param1, param1Value);
}
// Event name, parameter names and values all have the type S, so the compiler accepts a swapped
// pair; keep each name directly before its own value.
void AdmobManager::TwoParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value) {
    analytics::TwoParamAnalyticsFunc(engine(), EventName, param1, param1Value, param2, param2Value);
}
void AdmobManager::ThreeParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value,
                                           S param3, S param3Value) {
    // Seven arguments come in and eight go out: event e with a=1, b=2, c=3 is passed on as
    // engine(), e, a, 1, b, 2, c, 3.
    analytics::ThreeParamAnalyticsFunc(engine(), EventName, param1, param1Value, param2, param2Value, param3,
                                       param3Value);
}
void AdmobManager::FourParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value,
                                          S param3, S param3Value, S param4, S param4Value) {
    analytics::FourParamAnalyticsFunc(engine(), EventName, param1, param1Value, param2, param2Value, param3,
                                      param3Value, param4, param4Value);
}
void AdmobManager::FiveParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value,
                                          S param3, S param3Value, S param4, S param4Value, S param5,
                                          S param5Value) {
    analytics::FiveParamAnalyticsFunc(engine(), EventName, param1, param1Value, param2, param2Value, param3,
                                      param3Value, param4, param4Value, param5, param5Value);
}
// No arity is built on another, so a change to how pairs are passed has to be repeated in each
// method of this group.
void AdmobManager::SixParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value,
                                         S param3, S param3Value, S param4, S param4Value, S param5,
                                         S param5Value, S param6, S param6Value) {
    analytics::SixParamAnalyticsFunc(engine(), EventName, param1, param1Value, param2, param2Value, param3,
                                     param3Value, param4, param4Value, param5, param5Value, param6,
                                     param6Value);
}
void AdmobManager::SevenParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value,
                                           S param3, S param3Value, S param4, S param4Value, S param5,
                                           S param5Value, S param6, S param6Value, S param7, S param7Value) {
    analytics::SevenParamAnalyticsFunc(engine(), EventName, param1, param1Value, param2, param2Value, param3,
                                       param3Value, param4, param4Value, param5, param5Value, param6,
                                       param6Value, param7, param7Value);
}
// The widest form: seventeen S arguments plus engine() make eighteen. A ninth pair would need a
// new method here and a counterpart in analytics.
void AdmobManager::EightParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value,
                                           S param3, S param3Value, S param4, S param4Value, S param5,
                                           S param5Value, S param6, S param6Value, S param7, S param7Value,
                                           S param8, S param8Value) {
    analytics::EightParamAnalyticsFunc(engine(), EventName, param1, param1Value, param2, param2Value, param3,
                                       param3Value, param4, param4Value, param5, param5Value, param6,
                                       param6Value, param7, param7Value, param8, param8Value);
}

}  // namespace game
