/*
 * Keeps a list of layers and shows one of them at a time as its child. The list holds its own
 * reference to each layer, so a layer taken off the screen survives and can be shown again, until
 * switchToAndReleaseMe or the destructor gives that reference up. _enabledLayer is the index of
 * the shown layer, and indexes stay fixed because a released layer leaves a null slot. The holds
 * are also made known to StrongHolds, which addLayer asks before it accepts a layer.
 */
#include "core/LayerMultiplex.h"

#include "actions/StrongHolds.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/StringUtils.h"

namespace tesmo
{

namespace
{

// The layers not shown are held beside the children: one holding the multiplex (as its user
// object, say) would keep both alive for good.
void appendLayersHeld(const Ref* holder, std::vector<const Ref*>& held)
{
    if (const auto* multiplex = dynamic_cast<const LayerMultiplex*>(holder))
        held.insert(held.end(), multiplex->getLayers().begin(), multiplex->getLayers().end());
}

// The variable exists for its initialiser, which registers the function during static
// initialisation.
[[maybe_unused]] const bool kLayersHeldNamed = StrongHolds::addHolderKind(&appendLayersHeld);

} // namespace

LayerMultiplex* LayerMultiplex::finishCreate(LayerMultiplex* multiplex, bool initialised)
{
    if (initialised)
    {
        multiplex->autorelease();
        return multiplex;
    }
    delete multiplex;
    return nullptr;
}

LayerMultiplex* LayerMultiplex::create()
{
    auto* multiplex = new LayerMultiplex();
    return finishCreate(multiplex, multiplex->init());
}

LayerMultiplex* LayerMultiplex::createWithArray(const Vector<Layer*>& layers)
{
    auto* multiplex = new LayerMultiplex();
    return finishCreate(multiplex, multiplex->initWithArray(layers));
}

LayerMultiplex::LayerMultiplex()
{
    // It may hold layers outside its children for as long as it lives.
    StrongHolds::noteHeldOutsideChildren(nullptr, this);
}

LayerMultiplex::~LayerMultiplex()
{
    StrongHolds::noteHeldOutsideChildren(this, nullptr);
    for (Layer* layer : _layers)
    {
        // switchToAndReleaseMe leaves null slots behind.
        if (layer == nullptr)
            continue;
        // Layers that are not shown have no parent here to clean them up, so it is done before
        // their reference is released.
        layer->cleanup();
        layer->release();
    }
}

bool LayerMultiplex::init()
{
    if (!Layer::init())
        return false;
    _enabledLayer = 0;
    return true;
}

bool LayerMultiplex::initWithArray(const Vector<Layer*>& layers)
{
    if (!Layer::init())
        return false;
    _layers.reserve(layers.size());
    // A layer that addLayer refuses gets no slot, which shifts the ones after it: if the second of
    // three is refused, the third ends up at index 1.
    for (Layer* layer : layers)
        addLayer(layer);
    _enabledLayer = 0;
    if (_layers.empty())
    {
        log("LayerMultiplex::initWithArray: no layers to show");
        return true;
    }
    addChild(_layers.front());
    return true;
}

void LayerMultiplex::addLayer(Layer* layer)
{
    if (layer == nullptr)
    {
        log("LayerMultiplex::addLayer: the layer is null");
        return;
    }
    // Accepting such a layer would close a ring of references, and none of its objects could ever
    // be freed.
    if (StrongHolds::holds(layer, this))
    {
        log("LayerMultiplex::addLayer: a layer that is or holds the multiplex is refused");
        return;
    }
    // Paired with the release in the destructor or in switchToAndReleaseMe. The layer is not shown
    // until a switch to its index.
    layer->retain();
    layer->markLinked();
    _layers.push_back(layer);
}

Layer* LayerMultiplex::getLayerAt(int n) const
{
    // Null also comes back for a valid index whose layer has been released.
    if (n < 0 || static_cast<size_t>(n) >= _layers.size())
        return nullptr;
    return _layers[static_cast<size_t>(n)];
}

bool LayerMultiplex::hasLayerAt(int n, const char* caller) const
{
    if (getLayerAt(n) != nullptr)
        return true;
    log("LayerMultiplex::%s: no layer at index %d of %zu", caller, n, _layers.size());
    return false;
}

// Does not check n: callers must have passed it through hasLayerAt and have taken the old layer
// off first.
void LayerMultiplex::showLayer(int n)
{
    _enabledLayer = static_cast<uint32_t>(n);
    addChild(_layers[_enabledLayer]);
}

void LayerMultiplex::switchTo(int n)
{
    if (!hasLayerAt(n, "switchTo"))
        return;
    // The list's reference keeps the removed layer alive for a later switch back.
    removeChild(getLayerAt(static_cast<int>(_enabledLayer)), true);
    showLayer(n);
}

void LayerMultiplex::switchToAndReleaseMe(int n)
{
    if (!hasLayerAt(n, "switchToAndReleaseMe"))
        return;
    // Going on would empty the very slot that is about to be shown.
    if (static_cast<uint32_t>(n) == _enabledLayer)
    {
        log("LayerMultiplex::switchToAndReleaseMe: layer %d cannot replace itself", n);
        return;
    }
    Layer* shown = getLayerAt(static_cast<int>(_enabledLayer));
    if (shown != nullptr)
    {
        removeChild(shown, true);
        // The slot is emptied, not erased, so the other indexes hold: with three layers, going
        // from 0 to 2 leaves null at 0 and the shown layer still at 2. The release comes last, as
        // it may destroy the layer.
        _layers[_enabledLayer] = nullptr;
        shown->release();
    }
    showLayer(n);
}

std::string LayerMultiplex::getDescription() const
{
    // The number counts slots, including those emptied by switchToAndReleaseMe.
    return StringUtils::format("<LayerMultiplex | Tag = %d, Layers = %d", _tag,
                               static_cast<int>(_layers.size()));
}

} // namespace tesmo
