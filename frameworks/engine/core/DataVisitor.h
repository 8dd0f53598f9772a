#pragma once

namespace tesmo
{

class Ref;
class __Bool;
class __Integer;
class __Float;
class __Double;
class __String;
class __Array;
class __Dictionary;

// Visitor over the legacy value and container objects, reached through their
// acceptVisitor. Every typed operation falls back to visitObject unless overridden.
class DataVisitor
{
public:
    virtual ~DataVisitor() = default;

    virtual void visitObject(const Ref* object) = 0;
    virtual void visit(const __Bool* value);
    virtual void visit(const __Integer* value);
    virtual void visit(const __Float* value);
    virtual void visit(const __Double* value);
    virtual void visit(const __String* value);
    virtual void visit(const __Array* value);
    virtual void visit(const __Dictionary* value);
};

} // namespace tesmo
