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
