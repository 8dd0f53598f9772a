-- The bunnymark scene: N sprites of one texture bounce around a 640 x 960 window, each moved by
-- a scheduled Lua function every frame. A sprite's corner sits at its position, as in the peers'
-- scenes, so that as many of its pixels fall outside the window as of theirs.
local N = tonumber(os.getenv("N")) or 1000
local WIDTH, HEIGHT = 640, 960

math.randomseed(1)

local scene = cc.Scene:create()
local sprites, xs, ys, vxs, vys = {}, {}, {}, {}, {}
for i = 1, N do
    local sprite = cc.Sprite:create("bunny.png")
    sprite:setAnchorPoint({x = 0, y = 0})
    xs[i] = math.random() * WIDTH
    ys[i] = math.random() * HEIGHT
    vxs[i] = math.random() * 4 - 2
    vys[i] = math.random() * 4 - 2
    sprite:setPosition(xs[i], ys[i])
    scene:addChild(sprite)
    sprites[i] = sprite
end

local function step()
    for i = 1, N do
        local x, y = xs[i] + vxs[i], ys[i] + vys[i]
        if x < 0 then
            x, vxs[i] = -x, -vxs[i]
        elseif x > WIDTH then
            x, vxs[i] = 2 * WIDTH - x, -vxs[i]
        end
        if y < 0 then
            y, vys[i] = -y, -vys[i]
        elseif y > HEIGHT then
            y, vys[i] = 2 * HEIGHT - y, -vys[i]
        end
        xs[i], ys[i] = x, y
        sprites[i]:setPosition(x, y)
    end
end

local director = cc.Director:getInstance()
director:getScheduler():scheduleScriptFunc(step, 0, false)
director:runWithScene(scene)
