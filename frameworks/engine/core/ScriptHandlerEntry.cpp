/*
 * Numbers each script handler as its entry is built and has the installed engine drop the handler
 * when the entry dies.
 */
#include "core/ScriptHandlerEntry.h"

#include "core/ScriptEngineManager.h"

namespace tesmo
{

int ScriptHandlerEntry::nextEntryId()
{
    static int newEntryId = 0;
    return ++newEntryId;
}

ScriptHandlerEntry* ScriptHandlerEntry::create(int handler)
{
    auto* entry = new ScriptHandlerEntry(handler);
    entry->autorelease();
    return entry;
}

ScriptHandlerEntry::ScriptHandlerEntry(int handler) : _handler(handler), _entryId(nextEntryId()) {}

ScriptHandlerEntry::~ScriptHandlerEntry()
{
    // Id 0 stands for no handler; with no engine installed, there is nothing to notify either.
    if (_handler == 0)
        return;
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
        engine->removeScriptHandler(_handler);
    _handler = 0;
}

} // namespace tesmo
