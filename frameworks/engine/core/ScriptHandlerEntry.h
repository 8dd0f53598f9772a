#pragma once

#include "core/Ref.h"

namespace tesmo
{

// Holds a script function id on the native side and frees it in the script
// engine when the entry dies.
class ScriptHandlerEntry : public Ref
{
public:
    static ScriptHandlerEntry* create(int handler);

    ~ScriptHandlerEntry() override;

    int getHandler() const { return _handler; }
    // Distinct per entry, counting from 1 in construction order.
    int getEntryId() const { return _entryId; }

protected:
    explicit ScriptHandlerEntry(int handler);

    int _handler;
    int _entryId;

private:
    static int nextEntryId();
};

} // namespace tesmo
