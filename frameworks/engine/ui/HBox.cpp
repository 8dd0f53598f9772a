/*
 * Builds a Layout whose type is set to horizontal during init, optionally with a starting size;
 * arranging the children is left to Layout.
 */
#include "ui/HBox.h"

namespace tesmo::ui
{

HBox* HBox::create()
{
    auto* box = new HBox();
    if (box->init())
    {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

HBox* HBox::create(const Size& size)
{
    auto* box = new HBox();
    if (box->initWithSize(size))
    {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

bool HBox::init()
{
    if (!Layout::init())
        return false;
    setLayoutType(Type::HORIZONTAL);
    return true;
}

bool HBox::initWithSize(const Size& size)
{
    // Runs first because Layout::init sets the size to zero and would undo an earlier
    // setContentSize.
    if (!init())
        return false;
    setContentSize(size);
    return true;
}

} // namespace tesmo::ui
