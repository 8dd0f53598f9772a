#pragma once

// Menus on a running scene, touched through the GL view: view points are pixels, y down.

#include "core/Director.h"
#include "core/Scene.h"
#include "sprites-text-menus/Menu.h"
#include "sprites-text-menus/MenuItem.h"
#include "SpriteFixtures.h"
#include "platform/GLViewProtocol.h"
#include "support/HeadlessGL.h"
#include "support/ViewDriving.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tesmo::test
{

// An item that writes what happens to it into a shared log, as "<name>:<event>".
class LoggingMenuItem : public MenuItem
{
public:
    static LoggingMenuItem* make(const std::string& name, std::vector<std::string>* log, const Size& size)
    {
        auto* item = new LoggingMenuItem();
        item->initWithCallback(nullptr);
        item->_name = name;
        item->_log = log;
        item->setContentSize(size);
        item->autorelease();
        return item;
    }

    void selected() override
    {
        MenuItem::selected();
        _log->push_back(_name + ":selected");
    }
    void unselected() override
    {
        MenuItem::unselected();
        _log->push_back(_name + ":unselected");
    }
    void activate() override
    {
        if (_enabled)
            _log->push_back(_name + ":activate");
        MenuItem::activate();
    }

private:
    std::string _name;
    std::vector<std::string>* _log = nullptr;
};

class MenuTouches : public SpriteResources
{
protected:
    void TearDown() override
    {
        liftTouches(1, 8);
        SpriteResources::TearDown();
    }

    // Touches at a point given in GL coordinates (y up from the bottom of the 640 x 960 view).
    void touch(void (GLViewProtocol::*phase)(int, const intptr_t[], const float[], const float[]), float x, float y,
               intptr_t id = 1)
    {
        sendTouchAt(view, phase, x, y, id);
    }
    void begin(float x, float y) { touch(&GLViewProtocol::handleTouchesBegin, x, y); }
    void move(float x, float y) { touch(&GLViewProtocol::handleTouchesMove, x, y); }
    void end(float x, float y) { touch(&GLViewProtocol::handleTouchesEnd, x, y); }
    void cancel(float x, float y) { touch(&GLViewProtocol::handleTouchesCancel, x, y); }
    void tap(float x, float y)
    {
        begin(x, y);
        end(x, y);
    }

    // Shows the root as the running scene, replacing any scene an earlier case showed.
    void showRoot(Node* root)
    {
        director->setProjection(Director::Projection::_2D);
        showInNewScene(director, root);
    }

    // The menu's origin lies at the centre of the window.
    static constexpr float kCentreX = kWidth / 2;
    static constexpr float kCentreY = kHeight / 2;

    std::vector<std::string> log;
};

} // namespace tesmo::test
