#pragma once

#include "platform/linux/SdkCallRecorder.h"

#include <mutex>
#include <string>
#include <vector>

namespace tesmo::platform
{

// One local notification as the application schedules it. The alert body is plain text: it is
// shown as it is, never read as markup.
struct LocalNotification
{
    std::string alertBody;
    std::string alertAction;
    std::string soundName;
    int applicationIconBadgeNumber = 0;
    // Seconds from now; 0 fires at once.
    double fireDelay = 0.0;
    bool repeats = false;
};

// Stand-in for the device's local notifications and the application icon's badge. Nothing is
// shown: scheduled notifications are kept and logged (alert bodies cut and made printable), and
// every call is recorded. Main thread only, like the application object it stands for.
class LocalNotifications
{
public:
    // Notification types for registerUserNotificationSettings, as a mask.
    static constexpr int kTypeBadge = 1;
    static constexpr int kTypeSound = 2;
    static constexpr int kTypeAlert = 4;
    // The sound name that means the device's default sound.
    static constexpr const char* kDefaultSoundName = "UILocalNotificationDefaultSoundName";
    // Longest alert body the log shows, in bytes.
    static constexpr size_t kMaxLoggedBodyBytes = 256;

    static LocalNotifications& sharedInstance();

    void registerUserNotificationSettings(int typeMask);
    void scheduleLocalNotification(const LocalNotification& notification);
    void cancelAllLocalNotifications();
    void setApplicationIconBadgeNumber(int number);

    int getRegisteredTypes() const { return _registeredTypes; }
    int getApplicationIconBadgeNumber() const { return _badgeNumber; }
    // Scheduled and not cancelled, oldest first.
    const std::vector<LocalNotification>& getScheduledLocalNotifications() const { return _scheduled; }
    SdkCallRecorder& recorder() { return _recorder; }

    // No notifications, badge 0, nothing registered, an empty record.
    void resetForTesting();

private:
    LocalNotifications() = default;

    std::vector<LocalNotification> _scheduled;
    int _registeredTypes = 0;
    int _badgeNumber = 0;
    SdkCallRecorder _recorder;
};

} // namespace tesmo::platform
