/*
 * Forwards timer firings to the script engine as schedule events; the base timer decides when
 * trigger() runs.
 */
#include "core/TimerScriptHandler.h"

#include "core/ScriptEngineManager.h"
#include "core/ScriptEvent.h"

namespace tesmo
{

bool TimerScriptHandler::initWithScriptHandler(int handler, float seconds)
{
    _scriptHandler = handler;
    // Repeat 0 runs out at the first firing, but cancel() is empty, so firing goes on.
    setupTimerWithInterval(seconds, 0, 0.0f);
    return true;
}

void TimerScriptHandler::trigger()
{
    if (_scriptHandler == 0)
        return;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (engine == nullptr)
        return;
    ScriptTimerRecord record{_scriptHandler, _elapsed, nullptr};
    ScriptEvent event{ScriptEventType::Schedule, &record};
    engine->sendEvent(&event);
}

} // namespace tesmo
