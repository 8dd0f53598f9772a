/*
 * Creates an autoreleased cell, or returns null after deleting one whose init fails.
 */
#include "extensions/TableViewCell.h"

namespace tesmo::extension
{

TableViewCell* TableViewCell::create()
{
    auto* cell = new TableViewCell();
    if (!cell->init())
    {
        delete cell;
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

} // namespace tesmo::extension
