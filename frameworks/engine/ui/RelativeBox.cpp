/*
 * Creates layouts whose type is set to relative during init, optionally with a starting size.
 */
#include "ui/RelativeBox.h"

namespace tesmo::ui
{

RelativeBox* RelativeBox::create()
{
    auto* box = new RelativeBox();
    if (box->init())
    {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

RelativeBox* RelativeBox::create(const Size& size)
{
    auto* box = new RelativeBox();
    if (box->initWithSize(size))
    {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

bool RelativeBox::init()
{
    if (!Layout::init())
        return false;
    setLayoutType(Type::RELATIVE);
    return true;
}

bool RelativeBox::initWithSize(const Size& size)
{
    // The call is virtual, so a subclass's own init runs before the size is set.
    if (!init())
        return false;
    setContentSize(size);
    return true;
}

} // namespace tesmo::ui
