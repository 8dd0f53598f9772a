/*
 * Arranges, backs and clips the children of a rectangular widget. Changes to children, size or
 * layout type mark the arrangement dirty; visit then adapts the renderers, runs a layout manager
 * if needed, and draws plainly, through a stencil or through a scissor box. Both clipping paths
 * queue callbacks that capture this layout, so their GL calls run later, when the renderer works
 * through its commands. Background colour, gradient and image are protected children, rebuilt from
 * values stored in the fields when their kind changes.
 */
#include "ui/Layout.h"

#include "core/Director.h"
#include "core/LayerColor.h"
#include "core/LayerGradient.h"
#include "platform/ios/GLView.h"
#include "renderer/DrawNode.h"
#include "renderer/GLCallTable.h"
#include "renderer/Renderer.h"
#include "renderer/StencilClipState.h"
#include "renderer/StencilLayers.h"
#include "sprites-text-menus/Sprite.h"
#include "ui/LayoutBackGroundImage.h"
#include "ui/LinearHorizontalLayoutManager.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/LinearVerticalLayoutManager.h"
#include "ui/RelativeLayoutManager.h"
#include "ui/RelativeLayoutParameter.h"
#include "ui/WidgetEventQueue.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tesmo::ui
{

// Ties the class name to createInstance while static objects are being constructed.
ObjectFactory::TInfo Layout::__Type("Layout", &Layout::createInstance);

namespace
{

// Lower orders are drawn first, so the colour at -2 lies beneath the image at -1.
constexpr int kBackGroundImageZOrder = -1;
constexpr int kBackGroundColorZOrder = -2;

// A float bound for a GL integer: NaN gives 0, and the rest stays within what an int holds.
GLint toGLInt(float value)
{
    // 16777216 is exact as a float and well inside the range of int, so a value such as 1e10 is
    // cut to it and the cast cannot overflow.
    constexpr float kLimit = 1 << 24;
    // Checked first because std::clamp would let NaN through, and converting NaN to an integer is
    // undefined.
    if (std::isnan(value))
        return 0;
    return static_cast<GLint>(std::clamp(value, -kLimit, kLimit));
}

Color4B withOpacity(const Color3B& color, uint8_t opacity)
{
    return Color4B(color.r, color.g, color.b, opacity);
}

} // namespace

Layout* Layout::create()
{
    auto* layout = new Layout();
    if (layout->init())
    {
        // From here the pool owns the only reference; a caller who neither retains the layout nor
        // adds it to a parent loses it when the pool drains.
        layout->autorelease();
        return layout;
    }
    delete layout;
    return nullptr;
}

Ref* Layout::createInstance()
{
    return create();
}

Layout::Layout() = default;

Layout::~Layout()
{
    // The stencil is not a child, so no parent frees it; this gives back the reference taken in
    // setClippingEnabled.
    if (_clippingStencil != nullptr)
        _clippingStencil->release();
}

bool Layout::init()
{
    if (!Widget::init())
        return false;
    // A layout's size is what its owner sets, starting at zero, so it is told not to follow the
    // size of any content.
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    // Default choice of the child that receives passed-down focus. It captures this, so it must
    // not be called after the layout is gone.
    onPassFocusToChild = [this](FocusDirection direction, Widget* base)
    { return findNearestChildWidgetIndex(direction, base); };
    return true;
}

std::string Layout::getDescription() const
{
    return "Layout";
}

int Layout::getStencilLayer()
{
    return StencilLayers::current();
}

// ---- Children ----

void Layout::addChild(Node* child)
{
    if (child == nullptr)
        return;
    // Reads the child's own order and tag for the arguments left out, which is why null has to be
    // turned away first.
    addChild(child, child->getLocalZOrder(), child->getTag());
}

void Layout::addChild(Node* child, int localZOrder)
{
    if (child == nullptr)
        return;
    addChild(child, localZOrder, child->getTag());
}

void Layout::addChild(Node* child, int localZOrder, int tag)
{
    // The children's enter or exit handlers may drop this node from its only holder.
    KeepAlive keep(this);
    // Done before the base call, so the child already carries a fitting parameter when its enter
    // handlers run. A child that is no widget fails the cast and gets none.
    if (auto* widget = dynamic_cast<Widget*>(child))
        supplyMissingLayoutParameter(widget);
    Widget::addChild(child, localZOrder, tag);
    _doLayoutDirty = true;
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name)
{
    KeepAlive keep(this);
    if (auto* widget = dynamic_cast<Widget*>(child))
        supplyMissingLayoutParameter(widget);
    Widget::addChild(child, localZOrder, name);
    _doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup)
{
    // Needed because the flag below is written after the base call, when an exit handler may
    // already have dropped the last outside reference.
    KeepAlive keep(this);
    Widget::removeChild(child, cleanup);
    _doLayoutDirty = true;
}

void Layout::removeAllChildren()
{
    KeepAlive keep(this);
    Widget::removeAllChildren();
    _doLayoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup)
{
    KeepAlive keep(this);
    Widget::removeAllChildrenWithCleanup(cleanup);
    _doLayoutDirty = true;
}

void Layout::supplyMissingLayoutParameter(Widget* child)
{
    // A parameter of the right kind is kept with its settings. A missing one, or one left from
    // another layout type, fails the cast and is replaced by a fresh default.
    LayoutParameter* parameter = child->getLayoutParameter();
    switch (_layoutType)
    {
    case Type::RELATIVE:
        if (dynamic_cast<RelativeLayoutParameter*>(parameter) == nullptr)
            child->setLayoutParameter(RelativeLayoutParameter::create());
        break;
    case Type::VERTICAL:
    case Type::HORIZONTAL:
        if (dynamic_cast<LinearLayoutParameter*>(parameter) == nullptr)
            child->setLayoutParameter(LinearLayoutParameter::create());
        break;
    // Other types need no parameter, and whatever the child has stays in place.
    default:
        break;
    }
}

// ---- Life cycle ----

void Layout::onEnter()
{
    Widget::onEnter();
    // As the stencil is outside the child lists, enter and exit have to be passed on by hand.
    if (_clippingStencil != nullptr)
        _clippingStencil->onEnter();
    // The place in the tree may be new, so both the arrangement and the cached clipping rectangle
    // are worked out again.
    _doLayoutDirty = true;
    _clippingRectDirty = true;
}

void Layout::onExit()
{
    Widget::onExit();
    if (_clippingStencil != nullptr)
        _clippingStencil->onExit();
}

void Layout::onSizeChanged()
{
    Widget::onSizeChanged();
    // The stencil polygon has the old corners until it is redrawn.
    setStencilClippingSize();
    _doLayoutDirty = true;
    _clippingRectDirty = true;
    if (_backGroundImage != nullptr)
    {
        // The image stays centred: at 200 by 100 it sits at (100, 50). Only a nine-sliced one is
        // resized as well; a plain sprite keeps its own size.
        _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
        if (_backGroundScale9Enabled)
            LayoutBackGroundImage::setPreferredSize(_backGroundImage, _contentSize);
    }
    if (_colorRender != nullptr)
        _colorRender->setContentSize(_contentSize);
    if (_gradientRender != nullptr)
        _gradientRender->setContentSize(_contentSize);
}

// ---- Layout ----

void Layout::setLayoutType(Type type)
{
    // Stored before the loop, because supplyMissingLayoutParameter picks the parameter kind from
    // it.
    _layoutType = type;
    for (Node* child : _children)
    {
        if (auto* widget = dynamic_cast<Widget*>(child))
            supplyMissingLayoutParameter(widget);
    }
    _doLayoutDirty = true;
}

LayoutManager* Layout::createLayoutManager()
{
    switch (_layoutType)
    {
    case Type::VERTICAL: return LinearVerticalLayoutManager::create();
    case Type::HORIZONTAL: return LinearHorizontalLayoutManager::create();
    case Type::RELATIVE: return RelativeLayoutManager::create();
    // With no manager doLayout moves nothing, and children keep the positions they were given.
    default: return nullptr;
    }
}

Size Layout::getLayoutContentSize() const
{
    return _contentSize;
}

const Vector<Node*>& Layout::getLayoutElements() const
{
    // This is the live child list, not a copy, and it may hold nodes that are not widgets.
    return _children;
}

void Layout::doLayout()
{
    if (!_doLayoutDirty)
        return;
    if (LayoutManager* manager = createLayoutManager())
        manager->doLayout(this);
    // Cleared after the manager has run, so dirty marks set by its own work on this layout do not
    // cause another pass.
    _doLayoutDirty = false;
}

// ---- Drawing ----

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible)
        return;
    WidgetEventQueue::VisitScope visiting;
    // Runs before any drawing is queued, so children are drawn where this frame's arrangement puts
    // them. An invisible layout returns above and stays dirty until it is shown.
    adaptRenderers();
    doLayout();
    if (!_clippingEnabled)
    {
        Widget::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (_clippingType == ClippingType::STENCIL)
        stencilClippingVisit(renderer, parentTransform, parentFlags);
    else
        scissorClippingVisit(renderer, parentTransform, parentFlags);
}

void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible || renderer == nullptr)
        return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushModelViewMatrix(_modelViewTransform);

    // Commands added between pushGroup and popGroup land in this group's own queue, which keeps
    // the stencil steps and the content together and apart from neighbouring nodes.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    // The order is the mechanism: prepare the stencil, draw its shape, switch to testing against
    // it, draw the content, restore the state. The callbacks are only queued here and run when the
    // renderer reaches them.
    _beforeVisitCmdStencil.init(StencilClipState::kStepOrder);
    _beforeVisitCmdStencil.func = [this] { onBeforeVisitStencil(); };
    renderer->addCommand(&_beforeVisitCmdStencil);
    // Visited by hand with this node's transform, since no child list contains it.
    if (_clippingStencil != nullptr)
        _clippingStencil->visit(renderer, _modelViewTransform, flags);
    _afterDrawStencilCmd.init(StencilClipState::kStepOrder);
    _afterDrawStencilCmd.func = [this] { onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    // The children and protected children, with this node's own draw between them.
    ProtectedNode::visit(renderer, parentTransform, parentFlags);

    _afterVisitCmdStencil.init(StencilClipState::kStepOrder);
    _afterVisitCmdStencil.func = [this] { onAfterVisitStencil(); };
    renderer->addCommand(&_afterVisitCmdStencil);
    // Balances pushGroup and pushModelViewMatrix above; the early return comes before both pushes,
    // so they stay paired.
    renderer->popGroup();
    director->popModelViewMatrix();
}

void Layout::onBeforeVisitStencil()
{
    _stencilClip.beforeStencil(false);
}

void Layout::onAfterDrawStencil()
{
    _stencilClip.afterStencil();
}

void Layout::onAfterVisitStencil()
{
    _stencilClip.afterContent();
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (renderer == nullptr)
        return;
    // No group is opened here: the two callbacks go into the current queue around the content and
    // share one step order with it.
    _beforeVisitCmdScissor.init(StencilClipState::kStepOrder);
    _beforeVisitCmdScissor.func = [this] { onBeforeVisitScissor(); };
    renderer->addCommand(&_beforeVisitCmdScissor);
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
    _afterVisitCmdScissor.init(StencilClipState::kStepOrder);
    _afterVisitCmdScissor.func = [this] { onAfterVisitScissor(); };
    renderer->addCommand(&_afterVisitCmdScissor);
}

void Layout::onBeforeVisitScissor()
{
    // Saved in this layout's own members, so nested scissor layouts each restore the state they
    // found.
    _savedScissorEnabled = glCalls.isEnabled(GL_SCISSOR_TEST);
    glCalls.getIntegerv(GL_SCISSOR_BOX, _savedScissorBox);
    // Where the layout is now: it, or a clipping ancestor, may have moved since the last frame.
    const Rect clip = computeClippingRect();
    glCalls.enable(GL_SCISSOR_TEST);
    GLView* view = Director::getInstance()->getOpenGLView();
    // Without a view, scale 1 and origin 0 pass the rectangle on unchanged.
    const float scaleX = view != nullptr ? view->getScaleX() : 1.0f;
    const float scaleY = view != nullptr ? view->getScaleY() : 1.0f;
    const Vec2 viewOrigin = view != nullptr ? view->getViewPortRect().origin : Vec2::ZERO;
    // Turns design coordinates into window pixels: x 10 at scale 2 with a viewport origin of 5
    // gives 25, and width 50 gives 100. The origin shifts only the position. Negative sizes are
    // raised to 0 because GL rejects them.
    glScissor(toGLInt(clip.origin.x * scaleX + viewOrigin.x), toGLInt(clip.origin.y * scaleY + viewOrigin.y),
              std::max(0, toGLInt(clip.size.width * scaleX)), std::max(0, toGLInt(clip.size.height * scaleY)));
}

void Layout::onAfterVisitScissor()
{
    // An enclosing scissor layout's box comes back, so its later children stay clipped.
    glScissor(_savedScissorBox[0], _savedScissorBox[1], std::max(0, _savedScissorBox[2]),
              std::max(0, _savedScissorBox[3]));
    // The test is switched off only if it was off before; inside another scissor layout it has to
    // stay on.
    if (_savedScissorEnabled == GL_FALSE)
        glCalls.disable(GL_SCISSOR_TEST);
}

const Rect& Layout::getClippingRect()
{
    // Entering and size changes mark the cached value dirty. Scissor drawing calls
    // computeClippingRect directly instead, so it also follows plain moves.
    if (_clippingRectDirty)
        computeClippingRect();
    return _clippingRect;
}

Rect Layout::computeClippingRect()
{
    // Works out this layout's world rectangle and cuts it to that of the nearest clipping layout
    // above. It also refreshes the cached rectangle and _clippingParent.
    const Vec2 worldOrigin = convertToWorldSpace(Vec2::ZERO);
    const AffineTransform t = getNodeToWorldAffineTransform();
    // The matrix's a and d entries act as the horizontal and vertical scale: a width of 100 under
    // a total scale of 1.5 becomes 150.
    const float scissorWidth = _contentSize.width * t.a;
    const float scissorHeight = _contentSize.height * t.d;

    _clippingParent = nullptr;
    for (Node* parent = _parent; parent != nullptr; parent = parent->getParent())
    {
        auto* layout = dynamic_cast<Layout*>(parent);
        // The climb passes through an unbroken chain of layouts and ends at the first parent of
        // another kind.
        if (layout == nullptr)
            break;
        if (layout->isClippingEnabled())
        {
            _clippingParent = layout;
            break;
        }
    }

    if (_clippingParent == nullptr)
    {
        _clippingRect = Rect(worldOrigin.x, worldOrigin.y, scissorWidth, scissorHeight);
    }
    else
    {
        // The recursion returns a rectangle already cut by the parent's own clipping ancestors, so
        // the result is the overlap of the whole chain. It is recomputed rather than read from the
        // cache because an ancestor may have moved.
        const Rect parentRect = _clippingParent->computeClippingRect();
        float x = worldOrigin.x;
        float y = worldOrigin.y;
        float width = scissorWidth;
        float height = scissorHeight;
        // With the parent spanning 0 to 100, a layout at -20 of width 50 has offset -20: x becomes
        // 0 and the width 30.
        const float leftOffset = worldOrigin.x - parentRect.origin.x;
        if (leftOffset < 0.0f)
        {
            x = parentRect.origin.x;
            width += leftOffset;
        }
        // A layout at 80 of width 50 ends at 130, which is 30 past a parent edge at 100, so 20 of
        // its width remains.
        const float rightOffset = (worldOrigin.x + scissorWidth) - (parentRect.origin.x + parentRect.size.width);
        if (rightOffset > 0.0f)
            width -= rightOffset;
        // World y grows upwards, so passing the top only shortens the height, while the bottom
        // case below moves the origin too.
        const float topOffset = (worldOrigin.y + scissorHeight) - (parentRect.origin.y + parentRect.size.height);
        if (topOffset > 0.0f)
            height -= topOffset;
        const float bottomOffset = worldOrigin.y - parentRect.origin.y;
        if (bottomOffset < 0.0f)
        {
            y = parentRect.origin.y;
            height += bottomOffset;
        }
        // A layout fully outside its parent ends up with a negative extent, for example 50 - 100 =
        // -50, which becomes an empty rectangle.
        _clippingRect = Rect(x, y, std::max(0.0f, width), std::max(0.0f, height));
    }
    _clippingRectDirty = false;
    return _clippingRect;
}

// ---- Clipping switches ----

void Layout::setClippingEnabled(bool enabled)
{
    if (enabled == _clippingEnabled)
        return;
    _clippingEnabled = enabled;
    // Scissor clipping needs no object of its own, so the flag is enough.
    if (_clippingType != ClippingType::STENCIL)
        return;
    if (enabled)
    {
        _clippingStencil = DrawNode::create();
        _clippingStencil->retain();
        // A layout already on stage has had its onEnter, so the new stencil is entered here; the
        // other branch mirrors this with onExit.
        if (_running)
            _clippingStencil->onEnter();
        setStencilClippingSize();
    }
    else if (_clippingStencil != nullptr)
    {
        if (_running)
            _clippingStencil->onExit();
        _clippingStencil->release();
        _clippingStencil = nullptr;
    }
}

void Layout::setClippingType(ClippingType type)
{
    if (type == _clippingType)
        return;
    const bool wasEnabled = _clippingEnabled;
    // Switching off under the old type releases a stencil if there was one; switching on again
    // under the new type creates one if it is needed. Changing the type directly would leave the
    // stencil out of step with it.
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(wasEnabled);
}

void Layout::setStencilClippingSize()
{
    if (!_clippingEnabled || _clippingType != ClippingType::STENCIL || _clippingStencil == nullptr)
        return;
    const Vec2 points[4] = {Vec2(0.0f, 0.0f), Vec2(_contentSize.width, 0.0f),
                            Vec2(_contentSize.width, _contentSize.height), Vec2(0.0f, _contentSize.height)};
    // drawPolygon adds to what is already drawn, so the outline of the former size has to go
    // first.
    _clippingStencil->clear();
    _clippingStencil->drawPolygon(points, 4, Color4F(0.0f, 1.0f, 0.0f, 1.0f), 0.0f, Color4F(0.0f, 0.0f, 0.0f, 0.0f));
}

// ---- Background colour ----

void Layout::removeBackGroundColorLayers(BackGroundColorType type)
{
    // NONE selects both layers for removal; the other types select just their own.
    const bool removeSolid = type == BackGroundColorType::NONE || type == BackGroundColorType::SOLID;
    const bool removeGradient = type == BackGroundColorType::NONE || type == BackGroundColorType::GRADIENT;
    if (removeSolid && _colorRender != nullptr)
    {
        removePart(_colorRender);
        _colorRender = nullptr;
    }
    if (removeGradient && _gradientRender != nullptr)
    {
        removePart(_gradientRender);
        _gradientRender = nullptr;
    }
}

void Layout::setBackGroundColorType(BackGroundColorType type)
{
    if (type == _colorType)
        return;
    // Called with the old type, to remove the layer it had, before the new type is stored and its
    // layer built.
    removeBackGroundColorLayers(_colorType);
    _colorType = type;
    addBackGroundColorLayer();
}

void Layout::addBackGroundColorLayer()
{
    if (_colorType == BackGroundColorType::SOLID)
    {
        // The layer takes its colour and opacity from the fields, so values set while no layer
        // existed are used now. For NONE neither branch runs.
        _colorRender = LayerColor::create(withOpacity(_cColor, _cOpacity), _contentSize.width, _contentSize.height);
        _colorRender->setContentSize(_contentSize);
        addProtectedChild(_colorRender, kBackGroundColorZOrder, -1);
    }
    else if (_colorType == BackGroundColorType::GRADIENT)
    {
        _gradientRender = LayerGradient::create(withOpacity(_gStartColor, _cOpacity),
                                                withOpacity(_gEndColor, _cOpacity), _alongVector);
        _gradientRender->setContentSize(_contentSize);
        _gradientRender->setOpacity(_cOpacity);
        addProtectedChild(_gradientRender, kBackGroundColorZOrder, -1);
    }
}

void Layout::setBackGroundColor(const Color3B& color)
{
    // Stored even when there is no solid layer, ready for addBackGroundColorLayer.
    _cColor = color;
    if (_colorRender != nullptr)
        _colorRender->setColor(color);
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor)
{
    // The gradient's colours are separate from the solid one, so switching between the types loses
    // neither.
    _gStartColor = startColor;
    _gEndColor = endColor;
    if (_gradientRender != nullptr)
    {
        _gradientRender->setStartColor(startColor);
        _gradientRender->setEndColor(endColor);
    }
}

void Layout::setBackGroundColorOpacity(uint8_t opacity)
{
    // One opacity serves both kinds of background, and only the layer of the current type is
    // updated.
    _cOpacity = opacity;
    if (_colorType == BackGroundColorType::SOLID && _colorRender != nullptr)
        _colorRender->setOpacity(opacity);
    else if (_colorType == BackGroundColorType::GRADIENT && _gradientRender != nullptr)
        _gradientRender->setOpacity(opacity);
}

void Layout::setBackGroundColorVector(const Vec2& vector)
{
    _alongVector = vector;
    if (_gradientRender != nullptr)
        _gradientRender->setVector(vector);
}

// ---- Background image ----

void Layout::addBackGroundImage()
{
    // The node kind follows _backGroundScale9Enabled, and loadBackGroundImage relies on that
    // match. The cast to Node* gives both branches a common type.
    _backGroundImage = _backGroundScale9Enabled ? LayoutBackGroundImage::createNineSliced(_contentSize)
                                                : static_cast<Node*>(Sprite::create());
    addProtectedChild(_backGroundImage, kBackGroundImageZOrder, -1);
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType texType)
{
    // An empty name leaves the present image alone; removeBackGroundImage is the way to take it
    // away.
    if (fileName.empty())
        return;
    if (_backGroundImage == nullptr)
        addBackGroundImage();
    _backGroundImageFileName = fileName;
    _bgImageTexType = texType;
    loadBackGroundImage();
    _backGroundImageTextureSize = _backGroundImage->getContentSize();
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    // The node may have just been created, so the stored colour and opacity are applied after each
    // load.
    _backGroundImage->setColor(_backGroundImageColor);
    _backGroundImage->setOpacity(_backGroundImageOpacity);
}

void Layout::loadBackGroundImage()
{
    if (_backGroundScale9Enabled)
    {
        LayoutBackGroundImage::loadNineSliced(_backGroundImage, _backGroundImageFileName,
                                              _bgImageTexType == TextureResType::PLIST, _contentSize);
        return;
    }
    // Reached only with nine-slicing off, when addBackGroundImage has made a Sprite.
    auto* sprite = static_cast<Sprite*>(_backGroundImage);
    // LOCAL treats the name as an image file, the other type as the name of a sprite frame.
    if (_bgImageTexType == TextureResType::LOCAL)
        sprite->setTexture(_backGroundImageFileName);
    else
        sprite->setSpriteFrame(_backGroundImageFileName);
}

void Layout::removeBackGroundImage()
{
    if (_backGroundImage == nullptr)
        return;
    removePart(_backGroundImage);
    _backGroundImage = nullptr;
    // Forgetting the name keeps a later change of the nine-slice mode from loading the removed
    // image again.
    _backGroundImageFileName.clear();
    _backGroundImageTextureSize = Size::ZERO;
}

void Layout::setBackGroundImageScale9Enabled(bool enabled)
{
    if (enabled == _backGroundScale9Enabled)
        return;
    if (_backGroundImage != nullptr)
    {
        removePart(_backGroundImage);
        _backGroundImage = nullptr;
    }
    // Set between removing the old node and adding the new one, because addBackGroundImage reads
    // it to choose the kind.
    _backGroundScale9Enabled = enabled;
    addBackGroundImage();
    // Loads the remembered image into the new node; without a name the node stays empty until an
    // image is set.
    if (!_backGroundImageFileName.empty())
        setBackGroundImage(_backGroundImageFileName, _bgImageTexType);
    setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets)
{
    // Remembered even while nine-slicing is off, and handed over when it is switched on.
    _backGroundImageCapInsets = capInsets;
    if (_backGroundScale9Enabled && _backGroundImage != nullptr)
        LayoutBackGroundImage::setCapInsets(_backGroundImage, capInsets);
}

void Layout::setBackGroundImageColor(const Color3B& color)
{
    _backGroundImageColor = color;
    if (_backGroundImage != nullptr)
        _backGroundImage->setColor(color);
}

void Layout::setBackGroundImageOpacity(uint8_t opacity)
{
    _backGroundImageOpacity = opacity;
    if (_backGroundImage != nullptr)
        _backGroundImage->setOpacity(opacity);
}

// ---- Clone ----

Widget* Layout::createCloneInstance()
{
    return Layout::create();
}

void Layout::copyClonedWidgetChildren(Widget* model)
{
    Widget::copyClonedWidgetChildren(model);
}

void Layout::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<Layout*>(widget);
    if (model == nullptr)
        return;
    // The mode is copied before the image, so the file is loaded once into the right kind of node.
    // An empty name in the model is ignored by setBackGroundImage.
    setBackGroundImageScale9Enabled(model->_backGroundScale9Enabled);
    setBackGroundImage(model->_backGroundImageFileName, model->_bgImageTexType);
    setBackGroundImageCapInsets(model->_backGroundImageCapInsets);
    // Creates the layer first, with the clone's own values; the colour, opacity and vector setters
    // below then bring it to the model's.
    setBackGroundColorType(model->_colorType);
    setBackGroundColor(model->_cColor);
    setBackGroundColor(model->_gStartColor, model->_gEndColor);
    setBackGroundColorOpacity(model->_cOpacity);
    setBackGroundColorVector(model->_alongVector);
    setLayoutType(model->_layoutType);
    setClippingEnabled(model->_clippingEnabled);
    // If the type differs, this switches the clipping just copied off and on again, leaving the
    // clone with the stencil only if the model's type needs it.
    setClippingType(model->_clippingType);
    _loopFocus = model->_loopFocus;
    _passFocusToChild = model->_passFocusToChild;
}

bool Layout::isOwnPart(const Node* child) const
{
    // Covers the three background nodes, the protected children this class creates for itself.
    return child == _backGroundImage || child == _colorRender || child == _gradientRender;
}

} // namespace tesmo::ui
