-- The sample game: it stands in for a game's scripts and grows as scripts can reach more of the engine.

print("tesmo sample: started")

local activations = 0

function applicationOnActive()
    activations = activations + 1
    print("tesmo sample: active again (" .. activations .. ")")
end

function applicationOnDeactive()
    print("tesmo sample: going to the background")
end

local director = cc.Director:getInstance()
local size = director:getWinSize()

local scene = cc.Scene:create()

-- A sky of two blues over the whole screen.
local sky = cc.LayerGradient:create({r = 20, g = 40, b = 120, a = 255}, {r = 90, g = 160, b = 230, a = 255})
scene:addChild(sky)

-- Green ground along the bottom third.
local ground = cc.LayerColor:create({r = 40, g = 140, b = 60, a = 255}, size.width, size.height / 3)
scene:addChild(ground)

-- A small red block that drifts right every frame and wraps around.
local block = cc.LayerColor:create({r = 220, g = 50, b = 40, a = 255}, 80, 80)
block:setPosition(0, size.height / 3)
scene:addChild(block)

local speed = 120
local TOUCH_BEGAN_HANDLER = 40 -- the script-handler type of a touch that begins
director:getScheduler():scheduleScriptFunc(function(dt)
    local x, y = block:getPosition()
    x = x + speed * dt
    if x > size.width then
        x = -80
    end
    block:setPosition(x, y)
end, 0, false)

-- A touch moves the block to where the finger went down.
local listener = cc.EventListenerTouchOneByOne:create()
listener:registerScriptHandler(function(touch)
    local point = touch:getLocation()
    block:setPosition(point.x - 40, point.y - 40)
    return true
end, TOUCH_BEGAN_HANDLER)
director:getEventDispatcher():addEventListenerWithSceneGraphPriority(listener, scene)

director:runWithScene(scene)
