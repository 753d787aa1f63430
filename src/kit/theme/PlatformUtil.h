#pragma once

namespace kit {

// Which platform branch the till takes. The Linux desktop till runs the
// Windows road; tests switch to another road to cover its branch.
enum class Platform { Windows, Android, IOS, MacOS };

class PlatformUtil {
public:
    static Platform current();
    static bool isWindows() { return current() == Platform::Windows; }
    static bool isAndroid() { return current() == Platform::Android; }
    static bool isIOS() { return current() == Platform::IOS; }
    static bool isMacOS() { return current() == Platform::MacOS; }

    // Makes the layers below the kit (the settings' defaults) ask this helper,
    // so one switch moves every layer. Start-up calls it once; switching the
    // road in a test installs it too.
    static void install();

    // Switches the road for the rest of the run (tests only).
    static void overrideForTests(Platform platform);
    static void clearOverride();
};

// Switches the road for one scope and puts the previous one back.
class ScopedPlatform {
public:
    explicit ScopedPlatform(Platform platform);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    bool hadOverride_;
    Platform previous_;
};

} // namespace kit
