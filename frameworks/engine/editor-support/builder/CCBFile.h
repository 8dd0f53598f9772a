#pragma once

#include "core/Node.h"

namespace builder
{

// Stands in a document for the root of a nested document until the record is read, when the
// nested root takes its place.
class CCBFile : public tesmo::Node
{
public:
    static CCBFile* create();

    ~CCBFile() override;

    tesmo::Node* getCCBFileNode() const { return _ccbFileNode; }
    // Holds the node; null lets go of the one held.
    void setCCBFileNode(tesmo::Node* node);

protected:
    CCBFile() = default;

private:
    tesmo::Node* _ccbFileNode = nullptr;
};

} // namespace builder
