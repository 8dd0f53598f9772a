/*
 * Keeps scheduled notifications, the icon's badge number and the registered type mask in memory,
 * and records the application's calls. No timer runs here: fireDelay is read only while
 * scheduling, to decide on the badge, and entries stay in _scheduled until the list is cleared.
 */
#include "platform/linux/LocalNotifications.h"

#include "core/Log.h"
#include "core/LogText.h"

namespace tesmo::platform
{

LocalNotifications& LocalNotifications::sharedInstance()
{
    static LocalNotifications notifications;
    return notifications;
}

void LocalNotifications::registerUserNotificationSettings(int typeMask)
{
    _registeredTypes = typeMask;
    _recorder.record("UIApplication", "registerUserNotificationSettings:", {std::to_string(typeMask)});
}

void LocalNotifications::scheduleLocalNotification(const LocalNotification& notification)
{
    // Even one that fires at once stays listed. With delay 0 and badge 3 the icon's number becomes
    // 3; with delay 5, or badge 0, it stays as it was.
    _scheduled.push_back(notification);
    // One that fires at once puts its number on the icon, as the device does.
    if (notification.fireDelay <= 0.0 && notification.applicationIconBadgeNumber != 0)
        _badgeNumber = notification.applicationIconBadgeNumber;
    _recorder.record("UIApplication",
                     "scheduleLocalNotification:", {std::to_string(notification.applicationIconBadgeNumber)});
    const std::string body = printableLogText(notification.alertBody, kMaxLoggedBodyBytes);
    log("local notification (badge %d): %s", notification.applicationIconBadgeNumber, body.c_str());
}

void LocalNotifications::cancelAllLocalNotifications()
{
    // The icon's badge number is left as it is.
    _scheduled.clear();
    _recorder.record("UIApplication", "cancelAllLocalNotifications");
}

void LocalNotifications::setApplicationIconBadgeNumber(int number)
{
    _badgeNumber = number;
    _recorder.record("UIApplication", "setApplicationIconBadgeNumber:", {std::to_string(number)});
}

void LocalNotifications::resetForTesting()
{
    _scheduled.clear();
    _registeredTypes = 0;
    _badgeNumber = 0;
    _recorder.clear();
}

} // namespace tesmo::platform
