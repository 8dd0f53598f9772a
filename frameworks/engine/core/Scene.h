#pragma once

#include "core/Node.h"

namespace tesmo
{

// The root of a displayed tree. Its anchor point is centred but ignored for
// positioning, so its content starts at the screen's origin and it turns and
// scales about the screen's centre.
class Scene : public Node
{
public:
    static Scene* create();
    // A scene of the given size, without init.
    static Scene* createWithSize(const Size& size);

    std::string getDescription() const override;
    Scene* getScene() const override;
    // Takes the Director's window size as the content size.
    bool init() override;

protected:
    Scene();
    ~Scene() override = default;
};

} // namespace tesmo
