-- Every transition kind and every grid action, 200 times each, in a battle-like scene: the resident
-- memory after a kind's first 20 runs and after its last must agree within a few MiB. The host reads
-- `transitionMemory` (done, failures) after each frame.

local RUNS = 200
local SETTLED_RUNS = 20
-- What a game may see of the first few transitions: the grids and pictures come back to their pool,
-- so the runs differ by less than a MiB; a window-sized texture and its depth and stencil buffer
-- kept per run fill this in one run.
local SLACK_KIB = 4 * 1024
-- One frame of the steady clock: the grids and pictures a kind makes are all made, at the least cost.
local DURATION = 1 / 60
local LEFT_OVER = 0 -- an oriented transition's first orientation
local TOUCH_BEGAN_HANDLER = 40 -- the script-handler type of a touch that begins

local director = cc.Director:getInstance()
local size = director:getWinSize()
local sample = os.getenv("TESMO_TRANSITION_MEMORY_SAMPLE")
cc.FileUtils:getInstance():addSearchPath(sample)
local pageKib = tonumber(os.getenv("TESMO_TRANSITION_MEMORY_PAGE_BYTES")) / 1024

transitionMemory = {done = false, failures = 0}

local function say(text)
    io.write("transition memory: " .. text .. "\n")
    io.flush()
end

local function residentKib()
    local statm = io.open("/proc/self/statm")
    local _, resident = statm:read("*n", "*n")
    statm:close()
    return resident * pageKib
end

-- TESMO_TRANSITION_MEMORY_KINDS, names separated by commas, narrows the runs to those kinds.
local function chosen(name)
    local only = os.getenv("TESMO_TRANSITION_MEMORY_KINDS")
    return only == nil or ("," .. only .. ","):find("," .. name .. ",", 1, true) ~= nil
end

local function derivesFrom(class, base)
    local mt = class
    while mt do
        if rawequal(mt, base) then
            return true
        end
        mt = getmetatable(mt)
    end
    return false
end

-- What a battle holds: 36 sprites, a TrueType label a scheduled function rewrites, a touch listener.
local function battleContent()
    local layer = cc.Layer:create()
    for i = 0, 35 do
        local unit = cc.Sprite:create("images/button.png")
        unit:setPosition(40 + (i % 6) * 100, 120 + math.floor(i / 6) * 120)
        layer:addChild(unit)
    end
    local label = cc.Label:createWithTTF("0", "fonts/DejaVuSans.ttf", 32)
    label:setPosition(size.width / 2, size.height - 60)
    layer:addChild(label)
    local ticks = 0
    label:scheduleUpdateWithPriorityLua(function()
        ticks = ticks + 1
        label:setString("turn " .. ticks)
    end, 0)
    local listener = cc.EventListenerTouchOneByOne:create()
    listener:registerScriptHandler(function() return true end, TOUCH_BEGAN_HANDLER)
    layer:getEventDispatcher():addEventListenerWithSceneGraphPriority(listener, layer)
    return layer
end

local function battleScene()
    local scene = cc.Scene:create()
    scene:addChild(battleContent())
    return scene
end

-- The arguments after the duration (and the scene) that each kind takes beyond the common ones.
local transitionArguments = {
    TransitionPageTurn = function(scene) return scene, false end,
}
local orientedArguments = function(scene) return scene, LEFT_OVER end
local grid = {width = 12, height = 16}
local gridArguments = {
    FadeOutTRTiles = {grid}, FadeOutBLTiles = {grid}, FadeOutUpTiles = {grid}, FadeOutDownTiles = {grid},
    FlipX3D = {}, FlipY3D = {},
    JumpTiles3D = {grid, 2, 30}, Lens3D = {grid, {x = 320, y = 480}, 200}, Liquid = {grid, 2, 10},
    PageTurn3D = {grid}, Ripple3D = {grid, {x = 320, y = 480}, 200, 2, 10}, Shaky3D = {grid, 4, false},
    ShakyTiles3D = {grid, 4, false}, ShatteredTiles3D = {grid, 4, false}, ShuffleTiles = {grid, 7},
    SplitCols = {9}, SplitRows = {9}, TurnOffTiles = {grid}, Twirl = {grid, {x = 320, y = 480}, 2, 1},
    Waves = {grid, 2, 10, true, true}, Waves3D = {grid, 2, 10}, WavesTiles3D = {grid, 2, 10},
}
-- Bases, not kinds: a plain or oriented transition scene never ends by itself.
local abstract = {Grid3DAction = true, TiledGrid3DAction = true, GridAction = true, TransitionEaseScene = true,
                  TransitionScene = true, TransitionSceneOriented = true}

-- Every kind, in name order: {name, next = function() switches to the next run's scene, done = function()}.
local function kinds()
    local names = {}
    for name in pairs(cc) do
        names[#names + 1] = name
    end
    table.sort(names)
    local list = {}
    for _, name in ipairs(names) do
        local class = cc[name]
        if type(class) == "table" and not abstract[name] and class.create and chosen(name) then
            if derivesFrom(class, cc.TransitionScene) then
                local arguments = transitionArguments[name] or
                                      (derivesFrom(class, cc.TransitionSceneOriented) and orientedArguments) or
                                      function(scene) return scene end
                local finished
                list[#list + 1] = {
                    name = name,
                    start = function()
                        finished = false
                        local target = battleScene()
                        target:registerScriptHandler(function(event) 
                            if event == "enterTransitionFinish" then
                                finished = true
                            end
                        end)
                        local transition = assert(class:create(DURATION, arguments(target)), name)
                        director:replaceScene(transition)
                    end,
                    done = function() return finished end,
                }
            elseif derivesFrom(class, cc.GridAction) then
                local arguments = gridArguments[name]
                if not arguments then
                    error("no arguments for the grid action cc." .. name)
                end
                local finished
                list[#list + 1] = {
                    name = name,
                    start = function()
                        finished = false
                        local scene = cc.Scene:create()
                        local nodeGrid = cc.NodeGrid:create()
                        nodeGrid:addChild(battleContent())
                        scene:addChild(nodeGrid)
                        local effect = assert(class:create(DURATION, unpack(arguments)), name)
                        nodeGrid:runAction(cc.Sequence:create(effect, cc.StopGrid:create(),
                                                              cc.CallFunc:create(function() finished = true end)))
                        director:replaceScene(scene)
                    end,
                    done = function() return finished end,
                }
            end
        end
    end
    return list
end

local list = kinds()
local transitions, effects = 0, 0
for _, kind in ipairs(list) do
    if derivesFrom(cc[kind.name], cc.TransitionScene) then
        transitions = transitions + 1
    else
        effects = effects + 1
    end
end
say(transitions .. " transition kinds and " .. effects .. " grid actions, " .. RUNS .. " runs each")

local current, runs, settledKib = 0, 0, 0
-- After the first kind's 20th run: what all the kinds together add after it is told, not judged, as
-- the driver's blocks for the kinds differ.
local firstSettledKib
director:runWithScene(battleScene())

local function step()
    if current == 0 then
        current = 1
        list[current].start()
        return
    end
    local kind = list[current]
    if not kind.done() then
        return
    end
    runs = runs + 1
    if runs == SETTLED_RUNS then
        settledKib = residentKib()
        firstSettledKib = firstSettledKib or settledKib
    elseif runs == RUNS then
        local lastKib = residentKib()
        local growth = lastKib - settledKib
        local verdict = growth <= SLACK_KIB and "flat" or "GROWS"
        if growth > SLACK_KIB then
            transitionMemory.failures = transitionMemory.failures + 1
        end
        say(string.format("%s %s: %d KiB after %d runs, %d KiB after %d (%+d KiB)", kind.name, verdict,
                          settledKib, SETTLED_RUNS, lastKib, RUNS, growth))
        current, runs = current + 1, 0
        if current > #list then
            say(string.format("all kinds: %d KiB after the first kind's %dth run, %d KiB after the last (%+d KiB)",
                              firstSettledKib, SETTLED_RUNS, lastKib, lastKib - firstSettledKib))
            transitionMemory.done = true
            return
        end
    end
    list[current].start()
end

director:getScheduler():scheduleScriptFunc(function()
    if not transitionMemory.done then
        step()
    end
end, 0, false)
