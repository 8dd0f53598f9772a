/*
 * Sends every typed visit on to visitObject with the same pointer. The value headers are needed
 * for this: only a complete class converts to the Ref pointer that visitObject takes, and the
 * visitor's header merely forward-declares them.
 */
#include "core/DataVisitor.h"

#include "core/LegacyValues.h"
#include "core/__Array.h"
#include "core/__Dictionary.h"
#include "core/__String.h"

namespace tesmo
{

void DataVisitor::visit(const __Bool* value)
{
    visitObject(value);
}

void DataVisitor::visit(const __Integer* value)
{
    visitObject(value);
}

void DataVisitor::visit(const __Float* value)
{
    visitObject(value);
}

void DataVisitor::visit(const __Double* value)
{
    visitObject(value);
}

void DataVisitor::visit(const __String* value)
{
    visitObject(value);
}

void DataVisitor::visit(const __Array* value)
{
    visitObject(value);
}

void DataVisitor::visit(const __Dictionary* value)
{
    visitObject(value);
}

} // namespace tesmo
