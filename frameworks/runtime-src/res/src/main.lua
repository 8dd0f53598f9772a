-- The sample game: it stands in for a game's scripts and grows as scripts can reach more of the engine.

-- print writes nothing: messages go out with io.write.
io.write("tesmo sample: started\n")

local activations = 0

function applicationOnActive()
    activations = activations + 1
    io.write("tesmo sample: active again (" .. activations .. ")\n")
end

function applicationOnDeactive()
    io.write("tesmo sample: going to the background\n")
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
    elseif x < -80 then
        x = size.width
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

-- A title in the sample's TrueType font and a counter in the system font, ticking each second.
local title = cc.Label:createWithTTF("Tesmo", "fonts/DejaVuSans.ttf", 64)
if title then
    title:setPosition(size.width / 2, size.height - 160)
    scene:addChild(title)
end

local seconds = 0
local counter = cc.Label:createWithSystemFont("0", "DejaVu Sans", 40)
counter:setPosition(size.width / 2, size.height - 260)
scene:addChild(counter)
director:getScheduler():scheduleScriptFunc(function()
    seconds = seconds + 1
    counter:setString(tostring(seconds))
end, 1, false)

-- A menu: a font item counts its taps in a label, an image item turns the block round.
local taps = 0
local tapsLabel = cc.Label:createWithSystemFont("taps: 0", "DejaVu Sans", 32)
tapsLabel:setPosition(size.width / 2, size.height / 2 + 120)
scene:addChild(tapsLabel)

cc.MenuItemFont:setFontName("DejaVu Sans")
local tapItem = cc.MenuItemFont:create("Tap me")
tapItem:registerScriptTapHandler(function()
    taps = taps + 1
    tapsLabel:setString("taps: " .. taps)
    io.write("tesmo sample: tapped " .. taps .. "\n")
end)
local turnItem = cc.MenuItemImage:create("images/button.png", "images/button-pressed.png")
turnItem:registerScriptTapHandler(function()
    speed = -speed
end)
local menu = cc.Menu:create(tapItem, turnItem)
menu:alignItemsVerticallyWithPadding(20)
scene:addChild(menu)

-- A widget button below the menu: each tap shows in a widget text under it.
local buttonTaps = 0
local buttonText = ccui.Text:create("button taps: 0", "DejaVu Sans", 28)
buttonText:setPosition({x = size.width / 2, y = size.height / 2 - 280})
scene:addChild(buttonText)
local widgetButton = ccui.Button:create("images/button.png", "images/button-pressed.png")
widgetButton:setTitleText("Press")
widgetButton:setTitleFontName("DejaVu Sans")
widgetButton:setTitleFontSize(20)
widgetButton:setPosition({x = size.width / 2, y = size.height / 2 - 200})
widgetButton:addTouchEventListener(function(sender, phase)
    if phase == 2 then
        buttonTaps = buttonTaps + 1
        buttonText:setString("button taps: " .. buttonTaps)
    end
end)
scene:addChild(widgetButton)

director:setDisplayStats(true)

director:runWithScene(scene)
