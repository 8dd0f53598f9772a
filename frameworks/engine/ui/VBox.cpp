/*
 * Creates an autoreleased layout that places its children in a column, with or without a starting
 * size, and returns null when initialisation fails.
 */
#include "ui/VBox.h"

namespace tesmo::ui
{

VBox* VBox::create()
{
    auto* box = new VBox();
    if (box->init())
    {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

VBox* VBox::create(const Size& size)
{
    auto* box = new VBox();
    if (box->initWithSize(size))
    {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

bool VBox::init()
{
    if (!Layout::init())
        return false;
    setLayoutType(Type::VERTICAL);
    return true;
}

bool VBox::initWithSize(const Size& size)
{
    // Sets the column type before the size is applied.
    if (!init())
        return false;
    setContentSize(size);
    return true;
}

} // namespace tesmo::ui
