/*
 * Connects the scripts with one platform adapter. Script calls arrive through registered class
 * methods and go on to the adapter; its results return through the callbacks passed in by
 * initPlatform, which run the Lua functions whose ids PlatformInitSDK stored. Everything shares
 * one PlatformState. Until initPlatform has run there is no adapter, and calls meant for it do
 * nothing or answer nil or 0. Pausing the application starts push polling under a background task,
 * and resuming ends both.
 */
#include "proj.ios_mac/sharefiles/MyPlatform.h"

#include "core/Log.h"
#include "platform/linux/BackgroundTasks.h"
#include "platform/linux/DeploymentSettings.h"
#include "platform/linux/NativeClassRegistry.h"
#include "proj.ios_mac/sharefiles/BridgeArguments.h"
#include "proj.ios_mac/sharefiles/DataEyeLog.h"
#include "proj.ios_mac/sharefiles/PlatformBase.h"
#include "proj.ios_mac/sharefiles/PollingUtils.h"
#include "proj.ios_mac/sharefiles/TalkingDataLog.h"
#include "proj.ios_mac/tremlind/Platform.h"
#include "scripting/lua-bindings/manual/LuaBridge.h"

using tesmo::LuaBridge;
using tesmo::LuaValue;
using tesmo::LuaValueDict;
using tesmo::platform::BackgroundTasks;
using tesmo::platform::NativeClassRegistry;
using tesmo::platform::NativeDictionary;
using tesmo::platform::NativeValue;
namespace NativeType = tesmo::platform::NativeType;

namespace
{

constexpr const char* kClassName = "MyPlatform";
constexpr const char* kPushServerSetting = "TESMO_PUSH_SERVER_URL";

// Everything the static methods remember between calls. The default values describe the state
// before initPlatform, and resetForTesting returns to them.
struct PlatformState
{
    std::unique_ptr<PlatformBase> adapter;
    // Lua function ids; 0 means that no function was given, and callScriptFunction then skips the
    // call.
    int loginFunction = 0;
    int logoutFunction = 0;
    int payEndFunction = 0;
    MyPlatform::PushPollingInitializer pushPollingInitializer;
    // Holds kInvalid whenever no task is running, so an ended task is not ended a second time
    // under its old id.
    BackgroundTasks::Identifier backgroundTask = BackgroundTasks::kInvalid;
};

PlatformState& state()
{
    static PlatformState platformState;
    return platformState;
}

// Keeps a missing text apart from an empty one: scripts see nil for the first and "" for the
// second.
NativeValue optionalText(const std::optional<std::string>& text)
{
    return text ? NativeValue::string(*text) : NativeValue();
}

// The argument may be null, as it is for a logout, which has nothing to report.
void callScriptFunction(int functionId, const LuaValueDict* argument)
{
    if (functionId != 0)
        LuaBridge::executeFunctionById(functionId, argument);
}

// Registration helpers: the bridge hands a dictionary exactly to the methods that take one.
void addVoid(const char* selector, void (*method)())
{
    NativeClassRegistry::getInstance().addClassMethod(kClassName, selector, NativeType::Void,
                                                      [method](const NativeDictionary*)
                                                      {
                                                          method();
                                                          return NativeValue();
                                                      });
}

void addVoidWithArgument(const char* selector, void (*method)(const NativeDictionary&))
{
    NativeClassRegistry::getInstance().addClassMethod(kClassName, selector, NativeType::Void,
                                                      [method](const NativeDictionary* arguments)
                                                      {
                                                          method(*arguments);
                                                          return NativeValue();
                                                      });
}

void addInt(const char* selector, int (*method)())
{
    NativeClassRegistry::getInstance().addClassMethod(kClassName, selector, NativeType::Int,
                                                      [method](const NativeDictionary*)
                                                      { return NativeValue::integer(method()); });
}

void addObject(const char* selector, NativeValue (*method)())
{
    NativeClassRegistry::getInstance().addClassMethod(kClassName, selector, NativeType::Object,
                                                      [method](const NativeDictionary*) { return method(); });
}

} // namespace

// The selectors with a trailing colon are the ones registered with addVoidWithArgument. Keep the
// two in step, because that helper dereferences the dictionary.
void MyPlatform::registerNativeClass()
{
    addVoid("initPlatform", initPlatform);
    addVoidWithArgument("PlatformInitSDK:", PlatformInitSDK);
    addObject("PlatformGetName", PlatformGetName);
    addObject("PlatformGetChannel", PlatformGetChannel);
    addVoid("PlatformLogin", PlatformLogin);
    addVoidWithArgument("PlatformPay:", PlatformPay);
    addVoid("PlatformLogout", PlatformLogout);
    addVoid("PlatformExitGame", PlatformExitGame);
    addVoidWithArgument("PlatformSubmitUinfo:", PlatformSubmitUinfo);
    addVoid("PlatformShowUserCenter", PlatformShowUserCenter);
    addInt("PlatformIsNeedExitReLogin", PlatformIsNeedExitReLogin);
    addInt("PlatformIsNeedShowUserCenter", PlatformIsNeedShowUserCenter);
    addInt("PlatformIsNeedSubmitUinfo", PlatformIsNeedSubmitUinfo);
    addInt("PlatformIsNeedPlatformExit", PlatformIsNeedPlatformExit);
    addInt("PlatformIsNeedShowLargePay", PlatformIsNeedShowLargePay);
}

// Creates the adapter, starts both analytics logs under its name and hands the push settings to
// the initializer. A second call stops at the check, so the adapter is not replaced and the logs
// are not started twice.
void MyPlatform::initPlatform()
{
    PlatformState& platform = state();
    if (platform.adapter != nullptr)
    {
        tesmo::log("MyPlatform initPlatform runs once; ignored");
        return;
    }
    platform.adapter = std::make_unique<Platform>(
        PlatformResults{&MyPlatform::onPlatformLogin, &MyPlatform::onPlatformLogout, &MyPlatform::onPlatformPayEnd});
    // Needs the adapter stored just above, because PlatformGetName reads it from the shared state.
    // The name serves as channel id for both logs.
    const std::string channelId = PlatformGetName().stringValue();
    TalkingDataLog::doInit(channelId);
    DataEyeLog::init(channelId);

    PushPollingSettings push;
    // Without the setting the URL is empty, and the initializer is still called and receives it
    // that way.
    push.serverUrl = tesmo::platform::readDeploymentSetting(kPushServerSetting).value_or("");
    if (platform.pushPollingInitializer)
        platform.pushPollingInitializer(push);
}

// Has to be called before initPlatform, the only place that runs the initializer; set later, it
// would not be called.
void MyPlatform::setPushPollingInitializer(PushPollingInitializer initializer)
{
    state().pushPollingInitializer = std::move(initializer);
}

// Configures the same shared PollingUtils that appOnPause starts and appOnResume stops.
void MyPlatform::initPushPolling(const PushPollingSettings& settings)
{
    PollingUtils::shareInstance()->initWithAppId(settings.applicationId, settings.intervalSeconds,
                                                 settings.serverUrl);
}

// Takes a background task first and starts polling second, so the task already covers the polling
// when it begins. On the first pause the stored identifier is kInvalid, which endBackgroundTask
// therefore has to accept.
void MyPlatform::appOnPause()
{
    tesmo::log("application enterbackground");
    BackgroundTasks& tasks = BackgroundTasks::sharedInstance();
    PlatformState& platform = state();
    // A task still held from an earlier pause would never be ended.
    tasks.endBackgroundTask(platform.backgroundTask);
    // The expiry handler captures nothing and reads the shared state when it runs, so it ends the
    // task held at that moment. Resetting the identifier keeps the next resume from ending that
    // task again. Polling is not touched here; appOnResume stops it.
    platform.backgroundTask = tasks.beginBackgroundTask(
        []
        {
            PlatformState& expired = state();
            BackgroundTasks::sharedInstance().endBackgroundTask(expired.backgroundTask);
            expired.backgroundTask = BackgroundTasks::kInvalid;
        });
    PollingUtils::shareInstance()->startPolling();
}

// Undoes appOnPause in reverse: polling stops while the task is still held, then the task is given
// up. If the task has already expired, the identifier is kInvalid by now.
void MyPlatform::appOnResume()
{
    PollingUtils::shareInstance()->stopPolling();
    PlatformState& platform = state();
    BackgroundTasks::sharedInstance().endBackgroundTask(platform.backgroundTask);
    platform.backgroundTask = BackgroundTasks::kInvalid;
}

// Replaces all three ids at once, and a missing key reads as 0. After {"login": 5, "logout": 6}, a
// call with {"login": 7} leaves login at 7 and logout at 0, so logouts are no longer reported. It
// does not need the adapter, since the ids are looked up when a result arrives.
void MyPlatform::PlatformInitSDK(const NativeDictionary& functions)
{
    PlatformState& platform = state();
    platform.loginFunction = BridgeArguments::integer(functions, "login");
    platform.logoutFunction = BridgeArguments::integer(functions, "logout");
    platform.payEndFunction = BridgeArguments::integer(functions, "payend");
}

// Nil has two causes: there is no adapter yet, or the adapter has no name.
NativeValue MyPlatform::PlatformGetName()
{
    PlatformBase* adapter = getAdapter();
    return adapter != nullptr ? optionalText(adapter->getName()) : NativeValue();
}

NativeValue MyPlatform::PlatformGetChannel()
{
    PlatformBase* adapter = getAdapter();
    return adapter != nullptr ? optionalText(adapter->getChannel()) : NativeValue();
}

// Gives the script no result directly; the adapter was handed onPlatformLogin for that.
void MyPlatform::PlatformLogin()
{
    if (PlatformBase* adapter = getAdapter())
        adapter->login();
}

// The order goes to the adapter unread, so its keys are a matter between the scripts and the
// adapter. The outcome is reported through onPlatformPayEnd.
void MyPlatform::PlatformPay(const NativeDictionary& order)
{
    if (PlatformBase* adapter = getAdapter())
        adapter->pay(order);
}

void MyPlatform::PlatformLogout()
{
    if (PlatformBase* adapter = getAdapter())
        adapter->logout();
}

void MyPlatform::PlatformExitGame()
{
    if (PlatformBase* adapter = getAdapter())
        adapter->exitGame();
}

void MyPlatform::PlatformSubmitUinfo(const NativeDictionary& userInfo)
{
    if (PlatformBase* adapter = getAdapter())
        adapter->submitUinfo(userInfo);
}

void MyPlatform::PlatformShowUserCenter()
{
    if (PlatformBase* adapter = getAdapter())
        adapter->showUserCenter();
}

// Like the four queries below, answers 0 without an adapter, which scripts cannot tell from an
// adapter's own 0.
int MyPlatform::PlatformIsNeedExitReLogin()
{
    PlatformBase* adapter = getAdapter();
    return adapter != nullptr ? adapter->isNeedExitRelogin() : 0;
}

int MyPlatform::PlatformIsNeedShowUserCenter()
{
    PlatformBase* adapter = getAdapter();
    return adapter != nullptr ? adapter->isNeedShowUserCenter() : 0;
}

int MyPlatform::PlatformIsNeedSubmitUinfo()
{
    PlatformBase* adapter = getAdapter();
    return adapter != nullptr ? adapter->isNeedSubmitUinfo() : 0;
}

int MyPlatform::PlatformIsNeedPlatformExit()
{
    PlatformBase* adapter = getAdapter();
    return adapter != nullptr ? adapter->isNeedPlatformExit() : 0;
}

int MyPlatform::PlatformIsNeedShowLargePay()
{
    PlatformBase* adapter = getAdapter();
    return adapter != nullptr ? adapter->isNeedShowLargePay() : 0;
}

// The two strings have the same type, so the compiler would not notice a swap: the user id comes
// before the token. The call (0, "42", "abc") gives the script code 0, userId "42" and sessionId
// "abc".
void MyPlatform::onPlatformLogin(int code, const std::string& platformUserId, const std::string& token)
{
    const LuaValueDict result = {
        {"sessionId", LuaValue::stringValue(token)},
        {"userId", LuaValue::stringValue(platformUserId)},
        {"code", LuaValue::intValue(code)},
    };
    callScriptFunction(state().loginFunction, &result);
}

void MyPlatform::onPlatformLogout()
{
    callScriptFunction(state().logoutFunction, nullptr);
}

void MyPlatform::onPlatformPayEnd(const std::string& result)
{
    const LuaValueDict payment = {{"result", LuaValue::stringValue(result)}};
    callScriptFunction(state().payEndFunction, &payment);
}

// The pointer is borrowed: the shared state owns the adapter, and resetForTesting destroys it.
// Null until initPlatform has run.
PlatformBase* MyPlatform::getAdapter()
{
    return state().adapter.get();
}

// Assigning a fresh state destroys the adapter and clears the function ids and the push
// initializer, so initPlatform can run again.
void MyPlatform::resetForTesting()
{
    state() = PlatformState();
}
