#pragma once

#include "core/Layer.h"

#include <vector>

namespace tesmo
{

// Holds several layers and shows one of them at a time as its child. A call with
// an index that holds no layer is ignored with a log line.
class LayerMultiplex : public Layer
{
public:
    // No layers.
    static LayerMultiplex* create();
    // Shows the first layer; an empty list gives a multiplex without layers (logged).
    static LayerMultiplex* createWithArray(const Vector<Layer*>& layers);

    bool init() override;
    bool initWithArray(const Vector<Layer*>& layers);

    // Appends the layer (retained) without showing it. One that is or holds the multiplex is
    // refused with a log line: nothing would ever free the two.
    void addLayer(Layer* layer);
    // Removes the shown layer with cleanup and shows layer n.
    void switchTo(int n);
    // As switchTo, and also lets go of the layer shown until now, leaving its slot empty.
    void switchToAndReleaseMe(int n);

    // The index of the shown layer.
    int getEnabledLayer() const { return static_cast<int>(_enabledLayer); }
    size_t getLayerCount() const { return _layers.size(); }
    // Null for an emptied slot or an index outside the list.
    Layer* getLayerAt(int n) const;
    // Every slot, emptied ones as null.
    const std::vector<Layer*>& getLayers() const { return _layers; }

    std::string getDescription() const override;

protected:
    // Autoreleases an initialised object; deletes one whose initialisation failed.
    static LayerMultiplex* finishCreate(LayerMultiplex* multiplex, bool initialised);

    LayerMultiplex();
    ~LayerMultiplex() override;

    // False, with a log line naming the caller, when slot n holds no layer.
    bool hasLayerAt(int n, const char* caller) const;
    void showLayer(int n);

    uint32_t _enabledLayer = 0;
    // Retained; a slot emptied by switchToAndReleaseMe holds null.
    std::vector<Layer*> _layers;
};

} // namespace tesmo
