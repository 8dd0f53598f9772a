-- The step machine of the script-call fuzz target. The chunk gets the call catalogue (from the
-- binding tables) and the host's services, and returns the functions the host calls: run(bytes)
-- for one input, reset() between inputs, report() for the coverage at the end of a run.
--
-- An input is a sequence of steps, each one byte of kind and a few bytes of choice: make an
-- object through a creator of its class, call a function of a live object, add or remove a
-- child, retain or release, run frames, touch the screen, collect garbage, replace the scene,
-- start or stop actions. Lua functions handed to the engine run steps of their own when the engine
-- calls them: either the next bytes of the input, or a body of bytes taken when the function was
-- made and run again at every call, as a script's handler runs the same code each time. A handler
-- knows its owner (the object whose function took it) and can act on it, its parents and the
-- objects it was called with; table arguments may answer their fields through an __index handler
-- of the same kind. Every choice comes from the input, so an input always takes the same path.
local catalogue, host = ...

local MAX_STEPS = 400      -- steps per input, handlers included
local MAX_FRAMES = 8       -- frames per input: most of an input's time goes to drawing them
local MAX_HANDLER_DEPTH = 3
-- Handler bodies run at every call, so a body that makes the engine call it again recurses as deep
-- as the engine lets it; their steps have a budget of their own per input.
local MAX_BODY_STEPS = 4000
local MAX_BODY_DEPTH = 10000
local BODY_MODE = 128      -- a handler's first byte from here on: a body follows, run at every call
local BODY_ONCE_MODE = 192 -- from here on: a body run at the first call only, as a handler guarded by a flag
local MAX_LIVE = 48        -- objects the machine keeps handles of
local MAX_MAKE_DEPTH = 2   -- objects made to serve as arguments of a creator

-- Functions a fuzzer cannot run, with the reason. Nothing else is left out.
local DENIED = {
    ["cc.Director.endToLua"] = "ends the Director: the process has no frame loop left",
    ["cc.GLViewProtocol.end"] = "closes the view the Director draws to, as the window closing ends the process",
    ["cc.GLView.end"] = "closes the view the Director draws to, as the window closing ends the process",
    ["cc.Console.listenOnTCP"] = "opens a listening network socket served by a thread of its own",
    ["cc.Console.listenOnFileDescriptor"] = "blocks a thread reading a descriptor the input names",
    ["cc.Console.wait"] = "waits on the console's network thread",
    ["cc.XMLHttpRequest.send"] = "reaches the network; answers come at times no input fixes",
    ["cc.WebSocket.create"] = "connects to the network; answers come at times no input fixes",
    ["cc.WebSocket.new"] = "connects to the network; answers come at times no input fixes",
    ["cc.AssetsManager.update"] = "downloads from the network on a worker thread",
    ["cc.AssetsManager.checkUpdate"] = "blocks on a network download of the version file",
    ["cc.Application.openURL"] = "starts another program to open the address",
}
-- Classes whose objects no bound call makes or gives, so no script can call their functions.
local UNREACHABLE = {
    ["cc.Timer"] = "no bound call makes or gives a timer: the scheduler keeps its own",
    ["cc.WebSocket"] = "a socket is made only by connecting to the network, which create and new (denied) do",
}

-- Calls that run only in the case that does not end the Director: popping its last scene ends it,
-- as endToLua does. Each guard gets the call's arguments and says whether the call may run.
local function notLevelZero(args)
    local level = tonumber(args[1])
    return level ~= nil and level == level and math.abs(level) >= 1
end
local GUARDED = {
    ["cc.Director.popScene"] = {function() return host.sceneStackSize() > 1 end,
                                "not on the last scene: popping it ends the Director"},
    ["cc.Director.popToSceneStackLevel"] = {notLevelZero, "not to level 0: it ends the Director"},
}

----------------------------------------------------------------------------------------------------
-- The classes: the catalogue's, then whatever the live class tables add (hand-written functions
-- and classes), each function known by "<class>.<name>".

local classes = {}       -- lua type -> class record
local classNames = {}    -- sorted
local functionCount = 0

-- The table of a class ("cc.Sprite"), of a table of plain functions ("gl", "cc.DrawPrimitives"), or
-- of a global class ("CCArray"); "_G" for the global functions.
local function liveClassTable(luaType)
    if luaType == "_G" then return _G end
    local moduleName, className = luaType:match("^([%w_]+)%.([%w_]+)$")
    local value
    if moduleName then
        local module = rawget(_G, moduleName)
        value = type(module) == "table" and rawget(module, className) or nil
    else
        value = rawget(_G, luaType)
    end
    return type(value) == "table" and value or nil
end

-- Plain function tables: their functions are called without a self.
local function addClass(luaType, group, base, plain)
    local record = classes[luaType]
    if not record then
        record = {name = luaType, group = group, base = base, functions = {}, byName = {}, creators = {},
                  plain = plain}
        classes[luaType] = record
        classNames[#classNames + 1] = luaType
    end
    return record
end

local function addFunction(record, name, static, forms)
    if record.byName[name] then return record.byName[name] end
    local entry = {class = record, name = name, key = record.name .. "." .. name, static = static, forms = forms,
                   denied = nil}
    entry.denied = DENIED[entry.key] or UNREACHABLE[record.name]
    entry.guard = GUARDED[entry.key] and GUARDED[entry.key][1]
    record.byName[name] = entry
    record.functions[#record.functions + 1] = entry
    functionCount = functionCount + 1
    return entry
end

for _, cls in ipairs(catalogue) do
    local record = addClass(cls.name, cls.group, cls.base, cls.plain)
    if #cls.new > 0 then
        addFunction(record, "new", true, cls.new)
    end
    for _, fn in ipairs(cls.functions) do
        addFunction(record, fn.name, fn.static, fn.forms)
    end
end

-- Hand-written functions and classes: found in the live class tables, forms unknown.
local function isBoundFunctionName(name)
    return type(name) == "string" and name:sub(1, 2) ~= "__" and name:sub(1, 1) ~= "." and name ~= "tolua_ubox"
end

-- The string keys of tbl whose entries accept takes, sorted, so that every run numbers them alike.
local function sortedKeys(tbl, accept)
    local keys = {}
    for key, value in pairs(tbl) do
        if type(key) == "string" and accept(key, value) then keys[#keys + 1] = key end
    end
    table.sort(keys)
    return keys
end

local function isClassTable(_, value)
    return type(value) == "table" and rawget(value, "tolua_ubox") ~= nil
end

local function isPlainTable(_, value)
    return type(value) == "table" and rawget(value, "tolua_ubox") == nil
end

local function isBoundFunction(key, value)
    return isBoundFunctionName(key) and type(value) == "function"
end

-- The classes of a module table (or of _G, with no prefix) and their functions.
local function scanClassesOf(module, prefix, group)
    for _, className in ipairs(sortedKeys(module, isClassTable)) do
        local luaType = prefix .. className
        local record = classes[luaType] or addClass(luaType, group, "")
        for _, name in ipairs(sortedKeys(rawget(module, className), isBoundFunction)) do
            if not record.byName[name] then addFunction(record, name, nil, nil) end
        end
    end
end

local function scanModule(moduleName, group)
    local module = rawget(_G, moduleName)
    if type(module) == "table" then scanClassesOf(module, moduleName .. ".", group) end
end

-- The functions of a plain table named `luaType`, those `wanted` accepts.
local function scanPlain(luaType, group, wanted)
    local tableOfFunctions = liveClassTable(luaType)
    if not tableOfFunctions then return end
    local functionNames = sortedKeys(tableOfFunctions, function(key, value)
        return isBoundFunction(key, value) and (wanted == nil or wanted(key))
    end)
    if #functionNames == 0 then return end
    local record = classes[luaType] or addClass(luaType, group, "", true)
    for _, name in ipairs(functionNames) do
        if not record.byName[name] then addFunction(record, name, true, nil) end
    end
end

-- Tables of plain functions inside a module (cc.DrawPrimitives, cc.utils), found by their lack of a
-- class's box.
local function scanPlainTables(moduleName, group)
    local module = rawget(_G, moduleName)
    if type(module) ~= "table" then return end
    for _, name in ipairs(sortedKeys(module, isPlainTable)) do scanPlain(moduleName .. "." .. name, group) end
end

-- The global classes of old scripts (CCArray, CCString, CCPoint, ...).
local function scanGlobalClasses(group)
    scanClassesOf(_G, "", group)
end

scanModule("cc", "cc")
scanModule("ccui", "ccui")
scanModule("ccs", "ccs")
scanModule("sp", "sp")
scanPlainTables("cc", "cc")
scanPlain("gl", "gl")
scanGlobalClasses("deprecated")
scanPlain("_G", "deprecated", function(name) return name:match("^kmGL") ~= nil end)
scanPlain("tolua", "tolua")
table.sort(classNames)

-- Bases of hand-written classes come from their metatables' chain.
for _, luaType in ipairs(classNames) do
    local record = classes[luaType]
    if record.base == "" then
        local tableOfClass = liveClassTable(luaType)
        local parent = tableOfClass and getmetatable(tableOfClass)
        if parent then
            for _, other in ipairs(classNames) do
                if liveClassTable(other) == parent then record.base = other break end
            end
        end
    end
end

local function isA(luaType, wanted)
    local record = classes[luaType]
    local guard = 0
    while record and guard < 32 do
        if record.name == wanted then return true end
        record = classes[record.base]
        guard = guard + 1
    end
    return false
end

-- Every function an object of the class answers to, its own class first, then up the chain.
local chainCache = {}
local function chainFunctions(luaType)
    local cached = chainCache[luaType]
    if cached then return cached end
    local list = {}
    local seen = {}
    local record = classes[luaType]
    local guard = 0
    while record and guard < 32 do
        for _, entry in ipairs(record.functions) do
            if not seen[entry.name] then
                seen[entry.name] = true
                list[#list + 1] = entry
            end
        end
        record = classes[record.base]
        guard = guard + 1
    end
    chainCache[luaType] = list
    return list
end

-- Creators: "new", and the static functions that make or give an object (create…, getInstance…,
-- new…); for hand-written classes any function of such a name.
local allFunctions = {}
for _, luaType in ipairs(classNames) do
    for _, entry in ipairs(classes[luaType].functions) do allFunctions[#allFunctions + 1] = entry end
end

local plainFunctions = {}
for _, entry in ipairs(allFunctions) do
    if entry.class.plain then plainFunctions[#plainFunctions + 1] = entry end
end

local creatorClasses = {}
for _, luaType in ipairs(classNames) do
    local record = classes[luaType]
    for _, entry in ipairs(record.functions) do
        local n = entry.name
        local makes = n == "new" or n:match("^_?create") or n:match("^getInstance") or n:match("^new")
            or n == "action" or n:match("^actionWith")
        if makes and (entry.static or entry.static == nil) then
            entry.creator = true
            record.creators[#record.creators + 1] = entry
        end
    end
    if #record.creators > 0 then creatorClasses[#creatorClasses + 1] = luaType end
end

----------------------------------------------------------------------------------------------------
-- The input.

local bytes, position, length = "", 1, 0
local steps, frames, depth = 0, 0, 0
local bodySteps, inBody = 0, 0 -- steps run from handler bodies, bodies running

local function done()
    if position > length then return true end
    if inBody > 0 then return bodySteps >= MAX_BODY_STEPS end
    return steps >= MAX_STEPS
end
local function byte()
    if position > length then return 0 end
    local value = bytes:byte(position)
    position = position + 1
    return value
end
local function word() return byte() * 256 + byte() end
local function pick(list, value)
    if #list == 0 then return nil end
    return list[value % #list + 1]
end

-- A body: a byte of length and as many bytes, taken from the input where it is made.
local function readBody()
    local size = byte()
    local body = bytes:sub(position, position + size - 1)
    position = position + size
    return body
end

----------------------------------------------------------------------------------------------------
-- Live objects, the objects the machine holds a retain on, and what a reset undoes.

local live = {}          -- handles, oldest first
local held = {}          -- handles retained by the machine, one entry per retain
local scriptEntries = {} -- ids from Scheduler:scheduleScriptFunc
local current = nil      -- the call in progress: {entry, self, args, count}
-- The running handler's subjects: its owner (false when it has none), then the objects it was
-- called with.
local subjects = nil
-- Per handler (or table with an __index handler) the function that tells it its owner.
local ownerSetters = setmetatable({}, {__mode = "k"})

local function alive(object)
    if type(object) ~= "userdata" then return false end
    if tolua and tolua.isnull then
        local ok, isNull = pcall(tolua.isnull, object)
        return ok and not isNull
    end
    return true
end

local function typeOf(object)
    if not alive(object) then return nil end
    local ok, name = pcall(tolua.type, object)
    return ok and classes[name] and name or nil
end

-- SCRIPT_CALLS_TRACE: every call and step is printed as the script it stands for, objects named
-- in the order the machine first saw them, so a finding reads as a plain script.
local tracing = host.tracing
local names = setmetatable({}, {__mode = "k"})
local nameCount = 0

local function nameOf(object)
    if names[object] == nil then
        nameCount = nameCount + 1
        names[object] = "o" .. nameCount
    end
    return names[object]
end

local function describe(value, depth)
    local kind = type(value)
    if kind == "string" then
        return #value > 40 and string.format("string.rep(%q, %d)", value:sub(1, 10), #value / 10) or string.format("%q", value)
    elseif kind == "number" then
        if value ~= value then return "0/0" elseif value == math.huge then return "math.huge"
        elseif value == -math.huge then return "-math.huge" end
        return string.format("%.17g", value)
    elseif kind == "userdata" then
        local ok, typeName = pcall(tolua.type, value)
        return nameOf(value) .. "--[[" .. (ok and typeName or "?") .. "]]"
    elseif kind == "function" then return "handler"
    elseif kind == "table" and (depth or 0) < 2 then
        local parts = {}
        for key, item in pairs(value) do
            parts[#parts + 1] = (type(key) == "string" and key .. " = " or "") .. describe(item, (depth or 0) + 1)
        end
        table.sort(parts)
        return "{" .. table.concat(parts, ", ") .. "}"
    end
    return tostring(value)
end

local function trace(text)
    if tracing then io.stdout:write(string.rep("  ", depth), text, "\n") io.stdout:flush() end
end

local function remember(object)
    if typeOf(object) == nil then return end
    -- An object seen again becomes the most recent one (singletons, results of getters).
    for i, other in ipairs(live) do
        if rawequal(other, object) then table.remove(live, i) break end
    end
    if #live >= MAX_LIVE then table.remove(live, 1) end
    live[#live + 1] = object
end

-- The live objects of the class (or any class), the most recent first.
local function liveOf(wanted)
    local found = {}
    for i = #live, 1, -1 do
        local object = live[i]
        local luaType = typeOf(object)
        if luaType and (wanted == nil or isA(luaType, wanted)) then found[#found + 1] = object end
    end
    return found
end

----------------------------------------------------------------------------------------------------
-- The pool of argument values.

local NUMBERS = {0, 1, 2, -1, 0.5, 3, 10, 100, 1e300, 0 / 0, math.huge, -math.huge, 7, 16, 64, 255, 1000,
                 -100, 0.25, 2 ^ 31, -2 ^ 31, 65536, 1e-9, 320, 480, 4, 5, 6, 8, 30, 60, 2 ^ 53, 256, 160, 240,
                 -10, 64, 960, 12, 200, 9}
local INTEGERS = {0, 1, 2, 3, 4, 5, 6, 7, -1, 8, 10, 16, 100, 255, 1000, 65535, 2 ^ 31 - 1, 2 ^ 31, -2 ^ 31, 1e12,
                  0 / 0, 12, 20, 28, 32, 64}
local STRINGS -- set by the host: names of resource files first
local LONG_TEXT = string.rep("long text ", 600)

local makeHandler -- forward
local makeObject  -- forward

local function number(v) return NUMBERS[v % #NUMBERS + 1] end
local function integer(v) return INTEGERS[v % #INTEGERS + 1] end
local function text(v)
    if v % 32 == 31 then return LONG_TEXT end
    return STRINGS[v % #STRINGS + 1]
end

local function numbers(names)
    local value = {}
    for _, name in ipairs(names) do value[name] = number(byte()) end
    return value
end

-- A table whose every field is read through __index, which runs a handler (steps from the input,
-- able to act on the owner of the call the table is an argument of) and answers a number.
local function tableWithIndexHandler()
    local handler = makeHandler()
    local value = number(byte())
    local tbl = setmetatable({}, {__index = function(_, key)
        handler(key)
        return value
    end})
    ownerSetters[tbl] = ownerSetters[handler]
    return tbl
end

----------------------------------------------------------------------------------------------------
-- Conversions whose reads raise events. Every field read of the table dispatches a custom event of
-- its own to its own listener, which either runs a handler (steps from the input) or makes the call
-- being converted again, unprotected, as a listener setting a node's position from a table whose
-- reads raise that listener's event does: the reads nest through the dispatcher until the engine
-- refuses them, and that refusal must end the chain once. Bytes: the value answered, whether the
-- listener calls again (odd) or runs a handler (even: the handler's bytes follow).
local MAX_READ_EVENTS = 2000 -- dispatches per input
local ANY_EVENT_TABLE = 249 -- an any-value byte: such a table
local readEvents = 0
local readListeners = {}
local callAgain -- forward

local function tableRaisingEvents()
    local dispatcher = cc.Director:getInstance():getEventDispatcher()
    local value = number(byte())
    local again = byte() % 2 == 1
    local handler = not again and makeHandler() or nil
    local name = "fuzz.read." .. #readListeners
    local reading = nil -- the call whose conversion reads the table
    local listener = cc.EventListenerCustom:create(name, function(event)
        if handler then handler(event) elseif reading then callAgain(reading) end
    end)
    readListeners[#readListeners + 1] = listener
    dispatcher:addEventListenerWithFixedPriority(listener, 1)
    return setmetatable({}, {__index = function()
        if readEvents < MAX_READ_EVENTS then
            readEvents = readEvents + 1
            local previous = reading
            reading = current
            dispatcher:dispatchEvent(cc.EventCustom:new(name))
            reading = previous
        end
        return value
    end})
end

local function removeReadListeners()
    local dispatcher = cc.Director:getInstance():getEventDispatcher()
    for _, listener in ipairs(readListeners) do pcall(dispatcher.removeEventListener, dispatcher, listener) end
    readListeners, readEvents = {}, 0
end

-- The table of named numbers a conversion reads; one choice in sixteen answers through __index.
local function fields(names)
    return function(v)
        if v % 16 == 15 then return tableWithIndexHandler() end
        if v % 16 == 14 then return tableRaisingEvents() end
        return numbers(names)
    end
end

-- Enumerations and object names of the "gl" module: the names are small, as the engine's own are.
-- The pixel store's unpack and pack settings and the pixel buffer targets close the list: they move
-- where the engine's own uploads and reads touch memory.
local GL_ENUMS = {0, 1, 34962, 34963, 35044, 35048, 35040, 3553, 36160, 36161, 34067, 33984, 5126, 5121, 5123,
                  4, 5, 770, 771, 3042, 2929, 3089, 2960, 16384, 256, 1024, 6408, 6407, 6406, 35713, 35632, 35633,
                  3314, 3315, 3316, 3317, 3330, 3331, 3332, 3333, 35051, 35052}

local VALUES = {}
VALUES["int"] = function(v) return integer(v) end
VALUES["uint"] = VALUES["int"]
VALUES["wrapped uint"] = VALUES["int"]
VALUES["ushort"] = VALUES["int"]
VALUES["ubyte"] = VALUES["int"]
VALUES["short"] = VALUES["int"]
VALUES["ssize"] = VALUES["int"]
VALUES["long"] = VALUES["int"]
VALUES["number"] = function(v) return number(v) end
VALUES["float"] = VALUES["number"]
VALUES["bool"] = function(v) return v % 2 == 1 end
VALUES["string"] = function(v) return text(v) end
VALUES["cstring"] = VALUES["string"]
VALUES["Vec2"] = fields({"x", "y"})
VALUES["Vec3"] = fields({"x", "y", "z"})
VALUES["Vec4"] = fields({"x", "y", "z", "w"})
VALUES["Size"] = fields({"width", "height"})
VALUES["Rect"] = fields({"x", "y", "width", "height"})
VALUES["Color3B"] = fields({"r", "g", "b"})
VALUES["Color4B"] = fields({"r", "g", "b", "a"})
VALUES["Color4F"] = fields({"r", "g", "b", "a"})
VALUES["AffineTransform"] = fields({"a", "b", "c", "d", "tx", "ty"})
VALUES["BlendFunc"] = fields({"src", "dst"})
VALUES["Mat4"] = function(v)
    local value = {}
    for i = 1, 16 do value[i] = (i % 5 == 1) and 1 or number(v + i) end
    return value
end
VALUES["FontDefinition"] = function(v)
    return {fontName = text(v), fontSize = number(byte()), fontAlignmentH = integer(byte()),
            fontAlignmentV = integer(byte()), fontFillColor = numbers({"r", "g", "b"}),
            fontDimensions = numbers({"width", "height"}), shadowEnabled = v % 2 == 1, strokeEnabled = v % 3 == 1}
end
VALUES["TTFConfig"] = function(v)
    return {fontFilePath = text(v), fontSize = number(byte()), glyphs = integer(byte()) % 4,
            customGlyphs = text(byte()), distanceFieldEnabled = v % 2 == 1, outlineSize = integer(byte())}
end
VALUES["Value"] = function(v)
    local kind = v % 4
    if kind == 0 then return number(byte()) elseif kind == 1 then return text(byte())
    elseif kind == 2 then return v % 8 > 3 else return {number(byte()), text(byte())} end
end
VALUES["ValueMap"] = function() return {name = text(byte()), size = number(byte()), nested = {1, 2}} end
VALUES["ValueMapIntKey"] = function() return {[1] = text(byte()), [7] = number(byte())} end
VALUES["ValueVector"] = function() return {number(byte()), text(byte()), {a = 1}} end
VALUES["string list"] = function() return {text(byte()), text(byte())} end
VALUES["int list"] = function() return {integer(byte()), integer(byte()), integer(byte())} end
VALUES["float list"] = function() return {number(byte()), number(byte())} end
VALUES["glenum"] = function(v) return GL_ENUMS[v % #GL_ENUMS + 1] end
VALUES["glname"] = function(v) return v % 17 end

-- Any value at all: the share of arguments that are not of the kind asked for.
local function anyValue()
    local v = byte()
    if v >= 250 then return tableWithIndexHandler() end
    if v == ANY_EVENT_TABLE then return tableRaisingEvents() end
    local kind = v % 10
    if kind == 0 then return nil
    elseif kind == 1 then return number(byte())
    elseif kind == 2 then return text(byte())
    elseif kind == 3 then return byte() % 2 == 1
    elseif kind == 4 then return makeHandler()
    elseif kind == 5 then return pick(liveOf(nil), byte())
    elseif kind == 6 then return byte() -- handler types, event masks, indexes
    elseif kind == 7 then return numbers({"x", "y", "width", "height"})
    elseif kind == 8 then return {text(byte()), number(byte())}
    else return makeObject(pick(creatorClasses, word()), 1) end
end

-- A value of the kind: most of the time one the conversion takes, sometimes anything.
local function valueOf(spec, makeDepth)
    local v = byte()
    if v >= 240 then return anyValue() end
    local required = spec:sub(-1) == "!"
    local kind = required and spec:sub(1, -2) or spec
    if kind == "callback" then return makeHandler() end
    if kind:match("^int:") then return v % 8 end
    local objectType = kind:match("^vector of (.+)$")
    if objectType then
        local list = {}
        for _ = 1, v % 4 do list[#list + 1] = pick(liveOf(objectType), byte()) or makeObject(objectType, makeDepth + 1) end
        return list
    end
    if kind:find("%.") then
        if not required and v % 16 == 15 then return nil end
        local object = pick(liveOf(kind), v)
        if object == nil or v % 8 == 7 then object = makeObject(kind, makeDepth + 1) or object end
        return object
    end
    local maker = VALUES[kind]
    if maker then return maker(v) end
    return anyValue()
end

----------------------------------------------------------------------------------------------------
-- Calls.

local reached = {}       -- function key -> true once called

-- Static functions (and hand-written creators) are called on the class table, as scripts do.
local function callTarget(entry, self)
    if entry.class.plain or entry.static or (entry.static == nil and entry.creator) then
        return liveClassTable(entry.class.name)
    end
    return self
end

-- The arguments of one call: a form's kinds, or for hand-written functions (and now and then for
-- any function) a few values of any kind.
local function argumentsFor(entry, makeDepth)
    local args, count = {}, 0
    local forms = entry.forms
    local mode = byte()
    if forms and #forms > 0 and mode < 232 then
        local form = forms[mode % #forms + 1]
        for i, spec in ipairs(form) do args[i] = valueOf(spec, makeDepth) end
        count = #form
        if mode % 29 == 28 and count > 0 then count = count - 1 end -- one argument short
    else
        count = mode % 5
        for i = 1, count do args[i] = anyValue() end
    end
    return args, count
end

local function invoke(entry, self, args, count)
    if entry.denied or (entry.guard and not entry.guard(args, count)) then return false end
    local owner = callTarget(entry, self)
    if owner == nil then return false end
    -- The function of the class the entry belongs to, even where a subclass overrides it.
    local classTable = liveClassTable(entry.class.name)
    local fn = classTable and rawget(classTable, entry.name)
    if type(fn) ~= "function" then return false end
    reached[entry.key] = true
    -- Handlers among the arguments belong to the object called; those given to a creator or a
    -- plain function, to the object it gives.
    local setters = {}
    for i = 1, count do
        local setter = ownerSetters[args[i]]
        if setter then setters[#setters + 1] = setter end
    end
    local receiver = type(owner) == "userdata" and owner or nil
    for _, setter in ipairs(setters) do setter(receiver) end
    local previous = current
    current = {entry = entry, self = self, args = args, count = count}
    if tracing then
        local parts = {}
        for i = 1, count do parts[i] = describe(args[i]) end
        local receiver = type(owner) == "table" and entry.class.name or describe(owner)
        trace(receiver .. (entry.class.plain and "." or ":") .. entry.name .. "(" .. table.concat(parts, ", ") .. ")")
    end
    local results
    if entry.class.plain then
        results = {pcall(fn, unpack(args, 1, count))}
    else
        results = {pcall(fn, owner, unpack(args, 1, count))}
    end
    if tracing then
        local parts = {}
        for i = 2, #results do parts[#parts + 1] = describe(results[i]) end
        trace("  -> " .. (results[1] and "" or "error: ") .. table.concat(parts, ", "))
    end
    current = previous
    if results[1] and receiver == nil and type(results[2]) == "userdata" then
        for _, setter in ipairs(setters) do setter(results[2]) end
    end
    if results[1] then
        for i = 2, #results do
            local result = results[i]
            if type(result) == "userdata" then remember(result)
            elseif type(result) == "number" and entry.name == "scheduleScriptFunc" then
                scriptEntries[#scriptEntries + 1] = result
            elseif type(result) == "table" then
                for _, item in ipairs(result) do
                    if type(item) == "userdata" then remember(item) end
                end
            end
        end
    end
    return results[1], results[2]
end

-- Makes the call again as invoke made it, but unprotected: its errors go where the caller's go.
callAgain = function(call)
    local owner = callTarget(call.entry, call.self)
    local classTable = liveClassTable(call.entry.class.name)
    local fn = classTable and rawget(classTable, call.entry.name)
    if owner == nil or type(fn) ~= "function" then return end
    trace("-- " .. call.entry.name .. " called again from a read's listener")
    if call.entry.class.plain then fn(unpack(call.args, 1, call.count))
    else fn(owner, unpack(call.args, 1, call.count)) end
end

makeObject = function(luaType, makeDepth)
    if luaType == nil or makeDepth > MAX_MAKE_DEPTH then return nil end
    -- The class itself or one deriving from it.
    local record = classes[luaType]
    -- The choice byte is read even for a class the machine does not know, so the steps after it
    -- read the bytes meant for them.
    if record == nil then byte() return nil end
    local candidates = {}
    if #record.creators > 0 then candidates[1] = luaType end
    for _, other in ipairs(creatorClasses) do
        if other ~= luaType and isA(other, luaType) then candidates[#candidates + 1] = other end
    end
    local chosen = classes[pick(candidates, byte()) or ""]
    if chosen == nil then return nil end
    local creator = pick(chosen.creators, byte())
    local args, count = argumentsFor(creator, makeDepth)
    local ok, object = invoke(creator, nil, args, count)
    if ok and typeOf(object) then
        remember(object)
        return object
    end
    return nil
end

----------------------------------------------------------------------------------------------------
-- Steps.

local runSteps -- forward

local function anyNode(v) return pick(liveOf("cc.Node"), v) end

local function retainStep(object)
    if not alive(object) or #held >= 64 then return end
    trace(describe(object) .. ":retain()")
    local ok = pcall(object.retain, object)
    if ok then held[#held + 1] = object end
end

-- Releases one retain the machine holds (a script releases only what it retained).
local function releaseStep(v)
    if #held == 0 then return end
    local index = v % #held + 1
    local object = table.remove(held, index)
    trace(describe(object) .. ":release()")
    if alive(object) then pcall(object.release, object) end
end

-- Bytes: the function (of the object's class, or now and then of any class), its arguments.
local function callOn(object)
    local luaType = typeOf(object)
    if luaType == nil then return end
    -- Now and then a function of any class, on an object that may not be of it.
    local choice = word()
    local entry = choice >= 0xF000 and pick(allFunctions, choice) or pick(chainFunctions(luaType), choice)
    if entry == nil then return end
    if entry.key == "cc.Ref.retain" then reached[entry.key] = true retainStep(object) return end
    if entry.key == "cc.Ref.release" then
        for i, other in ipairs(held) do
            if rawequal(other, object) then reached[entry.key] = true releaseStep(i - 1) return end
        end
        return
    end
    local args, count = argumentsFor(entry, 0)
    invoke(entry, object, args, count)
end

local function callStep()
    local object = pick(liveOf(nil), byte())
    if object == nil then return end
    callOn(object)
end

local function runningScene()
    local director = cc.Director:getInstance()
    return director:getRunningScene()
end

-- Bytes: parent (3 in 4: a live node, else the running scene), child, z order.
local function addChildStep()
    local parentChoice, childChoice, order = byte(), byte(), integer(byte())
    local parent = (parentChoice % 4 == 3) and runningScene() or anyNode(parentChoice)
    local child = anyNode(childChoice)
    if not alive(parent) or not alive(child) then return end
    trace(describe(parent) .. ":addChild(" .. describe(child) .. ", " .. describe(order) .. ")")
    pcall(parent.addChild, parent, child, order)
end

-- Bytes: which node (0: the handler's sender when there is one, else a live node), how.
local function removeStep(sender)
    local choice, how = byte(), byte() % 4
    local node = (choice == 0 and alive(sender)) and sender or anyNode(choice)
    if not alive(node) then return end
    trace(describe(node) .. ({":removeFromParent()", ":getParent():removeFromParent()", ":removeAllChildren()",
        ":getParent():removeChild(self)"})[how + 1])
    if how == 0 then pcall(node.removeFromParent, node)
    elseif how == 1 then
        local parent = pcall(node.getParent, node) and node:getParent()
        if alive(parent) then pcall(parent.removeFromParent, parent) end
    elseif how == 2 then pcall(node.removeAllChildren, node)
    else
        local parent = pcall(node.getParent, node) and node:getParent()
        if alive(parent) then pcall(parent.removeChild, parent, node, byte() % 2 == 0) end
    end
end

-- Bytes: which scene (255 or none live: a new one), how (0 push, 1 pop, else replace).
local function replaceSceneStep()
    local choice, how = byte(), byte() % 4
    local scene = pick(liveOf("cc.Scene"), choice)
    if scene == nil or choice == 255 then scene = cc.Scene:create() remember(scene) end
    local director = cc.Director:getInstance()
    trace("director:" .. ({"pushScene", "popScene", "replaceScene", "replaceScene"})[how + 1] .. "(" .. describe(scene) .. ")")
    if how == 0 then pcall(director.pushScene, director, scene)
    elseif how == 1 then
        if host.sceneStackSize() > 1 then pcall(director.popScene, director) end
    else pcall(director.replaceScene, director, scene) end
end

-- Bytes: node, how (0, 1 run, 2 stop, 3 stop all), action (a live one).
local function actionStep()
    local node, how, action = anyNode(byte()), byte() % 4, nil
    action = pick(liveOf("cc.Action"), byte())
    if not alive(node) then return end
    trace(describe(node) .. ({":runAction(", ":runAction(", ":stopAction(", ":stopAllActions("})[how + 1] ..
        (how < 3 and describe(action) or "") .. ")")
    if how == 3 then pcall(node.stopAllActions, node)
    elseif how == 2 then
        if alive(action) then pcall(node.stopAction, node, action) end
    elseif alive(action) then pcall(node.runAction, node, action) end
end

-- Bytes: phase (0 began, 1 moved, 2 ended, 3 cancelled), finger, x, y (from the numbers).
local function touchStep()
    local phase, finger, x, y = byte() % 4, byte() % 3, number(byte()), number(byte())
    trace(string.format("-- touch %s finger %d at %s, %s", ({"began", "moved", "ended", "cancelled"})[phase + 1], finger,
        describe(x), describe(y)))
    host.touch(phase, finger, x, y)
end

local function reenterStep()
    if current and depth <= (inBody > 0 and MAX_BODY_DEPTH or MAX_HANDLER_DEPTH) then
        invoke(current.entry, current.self, current.args, current.count)
    end
end

-- What a handler does to its owner, its parents and the objects it was called with, as a bullet's
-- update removes the bullet or a child's exit handler its parent. Bytes: whom (the handler's
-- subjects: its owner, then its call's objects), how many parents up (0 to 3), what: 0 makes it
-- the most recent object, so the steps after act on it; 1 removes it from its parent; 2 drops a
-- retain the machine holds on it; 3 removes its children; 4 calls one of its functions.
local OWNER_ACTIONS = {"remember", "removeFromParent", "release", "removeAllChildren", "call"}
local function ownerStep()
    local whom, up, what = byte(), byte() % 4, OWNER_ACTIONS[byte() % #OWNER_ACTIONS + 1]
    local object = subjects and pick(subjects, whom) or nil
    for _ = 1, up do
        if not alive(object) or type(object.getParent) ~= "function" then return end
        local ok, parent = pcall(object.getParent, object)
        object = ok and parent or nil
    end
    if not alive(object) then return end
    remember(object)
    if what == "remember" then
        trace("-- acts on " .. describe(object))
    elseif what == "removeFromParent" or what == "removeAllChildren" then
        if type(object[what]) ~= "function" then return end
        trace(describe(object) .. ":" .. what .. "()")
        pcall(object[what], object)
    elseif what == "release" then
        for i = #held, 1, -1 do
            if rawequal(held[i], object) then releaseStep(i - 1) return end
        end
    else
        callOn(object)
    end
end

-- A plain function (gl, DrawPrimitives, the old kmGL ones, the tolua ones) with arguments of its kinds.
local function plainStep()
    local entry = pick(plainFunctions, word())
    if entry == nil then return end
    local args, count = argumentsFor(entry, 0)
    invoke(entry, nil, args, count)
end

-- Chains as deep as scripts and files can make them, each link holding the next: the engine must
-- build, draw, run and free them without a recursion as deep as the chain.
local DEPTHS = {3, 40, 400, 4000, 30000, 100000}
-- Each node the only child of the one before, the first in the running scene.
local function nestedNodes(class, depth)
    local top = class:create()
    local node = top
    for _ = 1, depth do
        local child = class:create()
        node:addChild(child)
        node = child
    end
    local scene = runningScene()
    if scene then scene:addChild(top) end
    return top
end
local CHAINS = {
    nodes = function(depth) return nestedNodes(cc.Node, depth) end,
    widgets = function(depth) return nestedNodes(ccui.Layout, depth) end,
    sequences = function(depth)
        local action = cc.DelayTime:create(0)
        for _ = 1, depth do action = cc.Sequence:create(action, cc.DelayTime:create(0)) end
        local node = cc.Node:create()
        local scene = runningScene()
        if scene then scene:addChild(node) end
        node:runAction(action)
        return action
    end,
    arrays = function(depth)
        local array = CCArray:create()
        for _ = 1, depth do
            local outer = CCArray:create()
            outer:addObject(array)
            array = outer
        end
        return array
    end,
    bones = function(depth)
        local top = ccs.Bone:create("b0")
        local bone = top
        for i = 1, depth do
            local child = ccs.Bone:create("b" .. i)
            bone:addChildBone(child)
            bone = child
        end
        return top
    end,
}
-- Chains of nested nodes, each chain's deepest node adding the next chain below the running scene
-- when it enters and taking it out when it leaves: handler levels and depth of tree together spend
-- the stack, each far below its own bound (40 chains of 500 nodes overflowed a 1 MB stack). Both
-- routes run: the first chain is added, then taken out.
local ENTER_CHAINS = 40
local ENTER_CHAIN_LENGTH = 500
CHAINS.enterChains = function(depth)
    local scene = runningScene()
    if not scene then return nil end
    local length = math.min(depth, ENTER_CHAIN_LENGTH)
    local chains = {}
    for c = 1, ENTER_CHAINS do
        local top = cc.Node:create()
        local node = top
        for _ = 2, length do
            local child = cc.Node:create()
            node:addChild(child)
            node = child
        end
        chains[c] = {top = top, deepest = node}
    end
    for c = 1, ENTER_CHAINS - 1 do
        local nextTop = chains[c + 1].top
        chains[c].deepest:registerScriptHandler(function(event)
            if event == "enter" then pcall(scene.addChild, scene, nextTop)
            elseif event == "exit" then pcall(nextTop.removeFromParent, nextTop) end
        end)
    end
    pcall(scene.addChild, scene, chains[1].top)
    pcall(chains[1].top.removeFromParent, chains[1].top)
    return chains[1].top
end
local CHAIN_KINDS = {"nodes", "widgets", "sequences", "arrays", "bones", "enterChains"}

-- Chains held outside the child lists: each link holds the next as its user object, multiplexed
-- layer, list item model or grid target. Linked from the far end, so each holder is new and its
-- link cheap to check; the first is put in the running scene, whose freeing frees the chain. The
-- kinds whose links free in small frames make `scale` times as many, so that a chain of 4,000 takes
-- freeing past a 1 MB stack if it recurses (a list view is too slow to make for that).
local function heldChain(class, hold, scale)
    return function(depth)
        local held = class:create()
        for _ = 1, depth * scale do
            local holder = class:create()
            hold(holder, held)
            held = holder
        end
        local scene = runningScene()
        if scene then scene:addChild(held) end
        return held
    end
end
-- A multiplex is made with a layer of its own: it takes none fewer.
local multiplex = {create = function() return cc.LayerMultiplex:create(cc.Layer:create()) end}
for _, kind in ipairs({
    {"userObjects", cc.Node, function(holder, held) holder:setUserObject(held) end, 1},
    {"multiplexLayers", multiplex, function(holder, held) holder:addLayer(held) end, 5},
    {"itemModels", ccui.ListView, function(holder, held) holder:setItemModel(held) end, 1},
    {"gridTargets", cc.NodeGrid, function(holder, held) holder:setTarget(held) end, 5},
}) do
    CHAINS[kind[1]] = heldChain(kind[2], kind[3], kind[4])
    CHAIN_KINDS[#CHAIN_KINDS + 1] = kind[1]
end

local function deepStep()
    -- The deepest chains, which take a while to build, only on one choice byte in fifty, and only
    -- where the host asks for them (SCRIPT_CALLS_DEEPEST): some engine walks still recurse that deep.
    -- A handler body, which may run thousands of times, builds short ones.
    local kind, choice = pick(CHAIN_KINDS, byte()), byte()
    local depth = (choice >= 250 and host.deepest) and DEPTHS[5 + choice % 2] or DEPTHS[choice % 4 + 1]
    if inBody > 0 then depth = DEPTHS[choice % 2 + 1] end
    trace(string.format("-- a chain of %s %d deep", kind, depth))
    local ok, top = pcall(CHAINS[kind], depth)
    if ok then remember(top) end
end

-- What old scripts do every day: release an object they never retained, then make new objects that
-- may take its memory.
local function unretainedReleaseStep()
    local object = pick(liveOf(nil), byte())
    if not alive(object) or type(object.release) ~= "function" then return end
    trace(describe(object) .. ":release() -- never retained")
    pcall(object.release, object)
    local scene = runningScene()
    for _ = 1, 4 do
        local ok, node = pcall(cc.Node.create, cc.Node)
        if ok and scene then pcall(scene.addChild, scene, node) end
    end
end

-- What a script does with `n = nil`: the machine lets go of its handles of a live object, its
-- retains included (the handle's collection gives those back), so a collection may take the handle.
local function forgetStep()
    local object = pick(liveOf(nil), byte())
    if object == nil then return end
    trace(describe(object) .. " = nil")
    for _, list in ipairs({live, held}) do
        for i = #list, 1, -1 do
            if rawequal(list[i], object) then table.remove(list, i) end
        end
    end
end

----------------------------------------------------------------------------------------------------
-- GL state a script leaves for the engine's draws: a setter of the "gl" module (the catalogue marks
-- each with the group of state it changes, from the module's table) with values that spoil drawing
-- (a quarter viewport, a reversed blend equation, a stencil test nothing passes, culled fronts, an
-- empty depth range, no colour written), called at once, from a GL node's draw handler or from the
-- listener of the frame's end; then, from the top, two frames. Bytes: the setter, the place, one per
-- argument.

local GL_HOSTILE_ENUMS = {0x800B, 0x800A, 0x0404, 0x0405, 0x0408, 0x0900, 0x0200, 0x0202, 0x0204, 0x1E00, 0x1E02,
                          0x150A, 0x0B71, 0x0C11, 0x0B90, 0x0B44, 0x8037, 0x809E, 0x80A0, 0x0BE2, 0x0BD0, 0x8C89,
                          0x8192, 0x1101, 0x8D40, 0x8D41, 0x8892, 0x8893, 0x84C5, 0x0CF5, 0x0D02, 0, 1}
local GL_HOSTILE_NUMBERS = {0, 1, 0.5, -1, 2, 5, 255, 160, 240, 1e7}
local GL_STATE_PLACES = {"now", "glNode", "afterDraw"}

local glStateSetters = {}
for _, cls in ipairs(catalogue) do
    if cls.name == "gl" then
        for _, fn in ipairs(cls.functions) do
            local entry = fn.changes and classes["gl"] and classes["gl"].byName[fn.name]
            if entry then glStateSetters[#glStateSetters + 1] = entry end
        end
    end
end

local function hostileGLValue(kind, v)
    if kind == "glenum" then return GL_HOSTILE_ENUMS[v % #GL_HOSTILE_ENUMS + 1] end
    local number = GL_HOSTILE_NUMBERS[v % #GL_HOSTILE_NUMBERS + 1]
    if kind == "float list" then return {number, number, number, number} end
    return number
end

local function glStateStep()
    local entry = pick(glStateSetters, byte())
    local place = GL_STATE_PLACES[byte() % #GL_STATE_PLACES + 1]
    if entry == nil then return end
    local form = entry.forms and entry.forms[1] or {}
    local args = {}
    for i, kind in ipairs(form) do args[i] = hostileGLValue(kind, byte()) end
    local function set() invoke(entry, nil, args, #form) end
    trace("-- gl state " .. entry.name .. " " .. place)
    if place == "now" then
        set()
    elseif place == "glNode" then
        local scene = runningScene()
        if scene == nil then return end
        local node = cc.GLNode:create()
        node:registerScriptDrawHandler(function()
            node:unregisterScriptDrawHandler()
            set()
        end)
        pcall(scene.addChild, scene, node)
    else
        local dispatcher = cc.Director:getInstance():getEventDispatcher()
        local listener
        listener = dispatcher:addCustomEventListener("director_after_draw", function()
            dispatcher:removeEventListener(listener)
            set()
        end)
    end
    if depth == 0 and frames + 2 <= MAX_FRAMES then
        frames = frames + 2
        host.frames(2)
    end
end

local function dumpGLState(add)
    for i, entry in ipairs(glStateSetters) do add("glStateSetter", i - 1, entry.key) end
    for i, value in ipairs(GL_HOSTILE_ENUMS) do add("glHostileEnum", i - 1, string.format("%.17g", value)) end
    for i, value in ipairs(GL_HOSTILE_NUMBERS) do add("glHostileNumber", i - 1, string.format("%.17g", value)) end
end

-- Actions that start themselves again, as scripts write them by mistake: a call that runs its own
-- action anew (first, or before a wait), repeats of calls whose runs take no time, a repeat inside
-- a repeat, and an endless repeat of calls. Every frame must still end. Bytes: shape, node (a live
-- one, else the running scene), count (from the counts below).
local RESTART_COUNTS = {0, 1, 2, 3, 10000, 10001, 1e9, 2 ^ 31, 2 ^ 32 - 1}
local RESTART_SHAPES = {
    function(node, run) -- a call, then a wait, run again by the call
        local function round() run(cc.Sequence:create(cc.CallFunc:create(round), cc.DelayTime:create(0.1))) end
        round()
    end,
    function(node, run) -- a call that runs itself anew
        local function again() run(cc.CallFunc:create(again)) end
        again()
    end,
    function(node, run, count) run(cc.Repeat:create(cc.CallFunc:create(function() end), count)) end,
    function(node, run, count)
        run(cc.Repeat:create(cc.Sequence:create(cc.DelayTime:create(1e-30), cc.CallFunc:create(function() end)), count))
    end,
    function(node, run, count)
        run(cc.Repeat:create(cc.Repeat:create(cc.CallFunc:create(function() end), count), count))
    end,
    function(node, run, count)
        run(cc.Sequence:create(cc.Repeat:create(cc.CallFunc:create(function() end), count), cc.DelayTime:create(0)))
    end,
    function(node, run)
        local call = cc.CallFunc:create(function() end)
        run(cc.RepeatForever:create(cc.Sequence:create(call, call:clone(), cc.DelayTime:create(1e-30))))
    end,
}

local function restartingStep()
    local shape, nodeChoice, count = byte() % #RESTART_SHAPES + 1, byte(), pick(RESTART_COUNTS, byte())
    local node = pick(liveOf("cc.Node"), nodeChoice) or runningScene()
    if not alive(node) then return end
    trace(string.format("-- actions that start themselves again, shape %d, count %.17g, on %s", shape, count,
                        describe(node)))
    local function run(action)
        if alive(node) and action then pcall(node.runAction, node, action) end
    end
    pcall(RESTART_SHAPES[shape], node, run, count)
end

local STEPS = {
    "create", "call", "call", "call", "call", "addChild", "remove", "retain", "release", "frames", "gc",
    "scene", "action", "touch", "reenter", "create", "call", "plain", "plain", "deep", "unretained", "owner",
    "forget",
    "glState",
}
-- Actions that start themselves again.
STEPS[#STEPS + 1] = "restarting"

local function runStep(sender)
    if inBody > 0 then bodySteps = bodySteps + 1 else steps = steps + 1 end
    local kind = STEPS[byte() % #STEPS + 1]
    if tracing and kind ~= "call" and kind ~= "create" then trace("-- step " .. kind) end
    if kind == "create" then makeObject(pick(creatorClasses, word()), 0)
    elseif kind == "call" then callStep()
    elseif kind == "addChild" then addChildStep()
    elseif kind == "remove" then removeStep(sender)
    elseif kind == "retain" then retainStep(pick(liveOf(nil), byte()))
    elseif kind == "release" then releaseStep(byte())
    elseif kind == "frames" then
        local count = byte() % 4 + 1
        -- Frames run from the top only: a handler runs inside a frame already.
        if depth == 0 then
            count = math.min(count, MAX_FRAMES - frames)
            frames = frames + count
            if count > 0 then trace("-- " .. count .. " frames") host.frames(count) end
        end
    elseif kind == "gc" then trace("collectgarbage()") collectgarbage("collect")
    elseif kind == "scene" then replaceSceneStep()
    elseif kind == "action" then actionStep()
    elseif kind == "touch" then touchStep()
    elseif kind == "reenter" then reenterStep()
    elseif kind == "plain" then plainStep()
    elseif kind == "deep" then deepStep()
    elseif kind == "unretained" then unretainedReleaseStep()
    elseif kind == "owner" then ownerStep()
    elseif kind == "forget" then forgetStep()
    elseif kind == "glState" then glStateStep()
    elseif kind == "restarting" then restartingStep()
    end
end

runSteps = function(count, sender)
    for _ = 1, count do
        if done() then return end
        runStep(sender)
    end
end

-- Runs a body's steps in place of the input's, then goes on with the input where it was.
local function runBody(body, sender)
    local savedBytes, savedPosition, savedLength = bytes, position, length
    bytes, position, length = body, 1, #body
    inBody = inBody + 1
    while not done() do runStep(sender) end
    inBody = inBody - 1
    bytes, position, length = savedBytes, savedPosition, savedLength
end

-- A handler runs steps when the engine calls it, then answers with a value of the input's choice
-- (handlers that give counts, sizes, cells or "handled" read their answer from it). Bytes: a mode
-- (below BODY_MODE: the number of steps, mod 4, to take from the input at each call; from it on: a
-- body follows, run at every call or, from BODY_ONCE_MODE on, at the first), the answer.
makeHandler = function()
    local mode = byte()
    local body = mode >= BODY_MODE and readBody() or nil
    local once = mode >= BODY_ONCE_MODE
    local stepsToRun = mode % 4
    local answer = byte()
    local owner = false
    local spent = false -- a body run once has run
    local function answerOf()
        local kind = answer % 6
        if kind == 0 then return nil
        elseif kind == 1 then return true
        elseif kind == 2 then return false
        elseif kind == 3 then return integer(math.floor(answer / 6))
        elseif kind == 4 then return pick(liveOf(nil), math.floor(answer / 6))
        else return 40, 40 end
    end
    local function handler(...)
        if body then
            if depth >= MAX_BODY_DEPTH or bodySteps >= MAX_BODY_STEPS then return nil end
            if once then
                if spent then return answerOf() end
                spent = true
            end
        elseif done() or depth >= MAX_HANDLER_DEPTH then
            return nil
        end
        depth = depth + 1
        trace("-- handler called with " .. select("#", ...) .. " arguments")
        local sender = nil
        local called = {owner}
        for i = 1, select("#", ...) do
            local value = select(i, ...)
            if type(value) == "userdata" then
                remember(value)
                if sender == nil then sender = value end
                called[#called + 1] = value
            end
        end
        local previous, savedBytes, savedPosition, savedLength, savedInBody = subjects, bytes, position, length, inBody
        subjects = called
        -- Protected, so that an error deep in a recursion (Lua's own limits) leaves the machine's
        -- state as it found it.
        local ok, message = pcall(function()
            if body then runBody(body, sender) else runSteps(stepsToRun, sender) end
        end)
        if not ok then
            trace("-- handler raised: " .. tostring(message))
            if body then bytes, position, length, inBody = savedBytes, savedPosition, savedLength, savedInBody end
        end
        subjects = previous
        depth = depth - 1
        return answerOf()
    end
    ownerSetters[handler] = function(object) owner = object or false end
    return handler
end

----------------------------------------------------------------------------------------------------
-- What the host calls.

local function run(input)
    bytes, position, length = input, 1, #input
    steps, frames, depth = 0, 0, 0
    bodySteps, inBody = 0, 0
    current, subjects = nil, nil
    names, nameCount = setmetatable({}, {__mode = "k"}), 0
    trace("-- input of " .. length .. " bytes")
    while not done() do runStep(nil) end
end

-- Undoes what an input left that outlives it: script timers, listeners on the Director's
-- dispatcher, retains, handles.
local function reset()
    local director = cc.Director:getInstance()
    local scheduler = director:getScheduler()
    for _, id in ipairs(scriptEntries) do pcall(scheduler.unscheduleScriptEntry, scheduler, id) end
    scriptEntries = {}
    local dispatcher = director:getEventDispatcher()
    for _, object in ipairs(live) do
        local luaType = typeOf(object)
        if luaType and isA(luaType, "cc.EventListener") then
            pcall(dispatcher.removeEventListener, dispatcher, object)
        end
    end
    for i = #held, 1, -1 do
        local object = held[i]
        held[i] = nil
        if alive(object) then pcall(object.release, object) end
    end
    removeReadListeners()
    live = {}
    current = nil
    bytes = ""
    collectgarbage("collect")
end

-- The share of bound functions called at least once, per group, and the denied ones.
local function report()
    local groups, order = {}, {}
    for _, luaType in ipairs(classNames) do
        local record = classes[luaType]
        local group = groups[record.group]
        if not group then
            group = {total = 0, reached = 0, denied = 0, missed = {}}
            groups[record.group] = group
            order[#order + 1] = record.group
        end
        for _, entry in ipairs(record.functions) do
            group.total = group.total + 1
            if reached[entry.key] then group.reached = group.reached + 1
            elseif entry.denied then group.denied = group.denied + 1
            else group.missed[#group.missed + 1] = entry.key end
        end
    end
    local lines = {}
    local total, hit, denied = 0, 0, 0
    for _, name in ipairs(order) do
        local group = groups[name]
        total, hit, denied = total + group.total, hit + group.reached, denied + group.denied
        lines[#lines + 1] = string.format("ScriptCalls: %-9s %4d of %4d bound functions called (%.1f%%), %d denied",
            name, group.reached, group.total, 100 * group.reached / math.max(group.total, 1), group.denied)
    end
    lines[#lines + 1] = string.format("ScriptCalls: all       %4d of %4d bound functions called (%.1f%%), %d denied",
        hit, total, 100 * hit / math.max(total, 1), denied)
    local deniedNames = {}
    for key in pairs(DENIED) do
        local className, name = key:match("^(.+)%.([^.]+)$")
        if classes[className] and classes[className].byName[name] then deniedNames[#deniedNames + 1] = key end
    end
    table.sort(deniedNames)
    for _, key in ipairs(deniedNames) do
        lines[#lines + 1] = "ScriptCalls: denied " .. key .. ": " .. DENIED[key]
    end
    for className, reason in pairs(UNREACHABLE) do
        local record = classes[className]
        if record then
            local names = {}
            for _, entry in ipairs(record.functions) do names[#names + 1] = entry.key end
            lines[#lines + 1] = "ScriptCalls: denied " .. table.concat(names, " ") .. ": " .. reason
        end
    end
    for key, guard in pairs(GUARDED) do
        lines[#lines + 1] = "ScriptCalls: guarded " .. key .. ": runs " .. guard[2]
    end
    for _, name in ipairs(order) do
        local missed = groups[name].missed
        table.sort(missed)
        if #missed > 0 then
            lines[#lines + 1] = "ScriptCalls: never called in " .. name .. ": " .. table.concat(missed, " ")
        end
    end
    return table.concat(lines, "\n")
end

local function setStrings(list) STRINGS = list end

-- The machine's numbering, for the seed encoder: steps, pools, classes with creators, and per class
-- its creators and the functions its objects answer to, with their forms.
local function formsText(entry)
    if not entry.forms then return "?" end
    local forms = {}
    for i, form in ipairs(entry.forms) do forms[i] = table.concat(form, "|") end
    return table.concat(forms, ";")
end

local function dump()
    local lines = {}
    local function add(...) lines[#lines + 1] = table.concat({...}, "\t") end
    for i, name in ipairs(STEPS) do add("step", i - 1, name) end
    for i, value in ipairs(NUMBERS) do add("number", i - 1, string.format("%.17g", value)) end
    for i, value in ipairs(INTEGERS) do add("integer", i - 1, string.format("%.17g", value)) end
    for i, value in ipairs(GL_ENUMS) do add("glenum", i - 1, string.format("%.17g", value)) end
    for i, value in ipairs(STRINGS) do add("string", i - 1, (value:gsub("\n", "\\n"))) end
    for i, luaType in ipairs(creatorClasses) do add("creatorClass", i - 1, luaType) end
    for i, entry in ipairs(plainFunctions) do add("plain", i - 1, entry.key, formsText(entry)) end
    dumpGLState(add)
    for i, entry in ipairs(allFunctions) do
        add("any", i - 1, entry.key, formsText(entry), tostring(callTarget(entry, nil) ~= nil))
    end
    for _, luaType in ipairs(classNames) do
        local record = classes[luaType]
        add("class", luaType, record.base ~= "" and record.base or "-", record.group)
        for i, entry in ipairs(record.creators) do add("creator", luaType, i - 1, entry.name, formsText(entry)) end
        for i, entry in ipairs(chainFunctions(luaType)) do add("function", luaType, i - 1, entry.key, formsText(entry)) end
    end
    return table.concat(lines, "\n") .. "\n"
end

return {run = run, reset = reset, report = report, setStrings = setStrings, dump = dump}
