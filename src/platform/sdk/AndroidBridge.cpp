/*
 * Answers the Android calls from fixed class and activity handles and forwards package queries to
 * the lister. A caller attaches, finds the lister class, reads the activity field and passes both
 * handles to call_static(). Without a lister each step reports failure or null.
 */
#include "platform/sdk/AndroidBridge.h"

#include "platform/core/Log.h"
#include "platform/sdk/PackageLister.h"

namespace tp {

int DesktopAndroidBridge::attach_current_thread() {
    // Failed attempts count too.
    ++attach_calls_;
    return lister_ ? 0 : -1;  // no runtime on the desktop unless the stand-in lister is there
}

std::optional<JavaRef> DesktopAndroidBridge::find_class(std::string_view class_name) {
    if (lister_ && class_name == kPackageListerClass) return kListerClass;
    return std::nullopt;
}

std::optional<JavaRef> DesktopAndroidBridge::get_static_object_field(std::string_view class_name,
                                                                     std::string_view field_name) {
    if (lister_ && class_name == kAndroidPlayerClass && field_name == kCurrentActivityField) return kActivity;
    return std::nullopt;
}

JavaValue DesktopAndroidBridge::call_static(JavaRef java_class, std::string_view method,
                                            const std::vector<JavaValue>& args) {
    if (!lister_ || java_class != kListerClass) return {};
    // The activity must be the first argument; testing the variant's type first keeps std::get
    // from throwing.
    const bool has_activity = !args.empty() && std::holds_alternative<JavaRef>(args[0]) &&
                              std::get<JavaRef>(args[0]) == kActivity;
    // A wrong argument count or type falls through to the null answer at the end.
    if (method == "GetPackageList" && has_activity && args.size() == 2 && std::holds_alternative<std::string>(args[1]))
        return lister_->GetPackageList(std::get<std::string>(args[1]));
    if (method == "GetDensity" && has_activity) return kDesktopDensity;
    if (method == "DisplayToast" && has_activity && args.size() == 3 && std::holds_alternative<std::string>(args[1])) {
        log("Toast: " + std::get<std::string>(args[1]));
        return {};
    }
    return {};  // ForceEndToast and unknown methods: nothing to answer
}

}  // namespace tp
