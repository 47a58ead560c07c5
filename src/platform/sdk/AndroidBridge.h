// AndroidBridge: the game's way into the Android runtime (the Java side of the phone): attach the
// calling thread to the virtual machine, find a class, read a static object field, call a static
// method by name with arguments. DesktopAndroidBridge stands in on the desktop: with no package
// lister configured there is no runtime and attaching fails (a negative result); with one, the
// package-lister plug-in's static methods are answered by it so the filter can be tried by hand.
// Depends on: PackageLister. Limits: values are null, 32-bit ints, texts or object handles only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tp {

class PackageLister;

struct JavaRef {
    uint64_t id = 0;
    bool operator==(const JavaRef&) const = default;
};

using JavaValue = std::variant<std::monostate, int32_t, std::string, JavaRef>;

class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;
    virtual int attach_current_thread() = 0;  // 0 on success, negative on failure
    virtual std::optional<JavaRef> find_class(std::string_view class_name) = 0;
    virtual std::optional<JavaRef> get_static_object_field(std::string_view class_name,
                                                           std::string_view field_name) = 0;
    // Null (std::monostate) for void methods and for failures.
    virtual JavaValue call_static(JavaRef java_class, std::string_view method, const std::vector<JavaValue>& args) = 0;
};

// The engine's Android player class and its activity field, and the package-lister plug-in class.
inline constexpr std::string_view kAndroidPlayerClass = "org.tarpeth.engine.PlayerActivity";
inline constexpr std::string_view kCurrentActivityField = "currentActivity";
inline constexpr std::string_view kPackageListerClass = "com.hollin.PackageLister.PackageLister";

class DesktopAndroidBridge : public AndroidBridge {
public:
    explicit DesktopAndroidBridge(PackageLister* lister = nullptr) : lister_(lister) {}

    int attach_current_thread() override;
    std::optional<JavaRef> find_class(std::string_view class_name) override;
    std::optional<JavaRef> get_static_object_field(std::string_view class_name, std::string_view field_name) override;
    JavaValue call_static(JavaRef java_class, std::string_view method, const std::vector<JavaValue>& args) override;

    int attach_calls() const { return attach_calls_; }

private:
    static constexpr JavaRef kActivity{1};
    static constexpr JavaRef kListerClass{2};
    static constexpr int32_t kDesktopDensity = 160;  // the baseline density of the platform

    PackageLister* lister_;
    int attach_calls_ = 0;
};

}  // namespace tp
