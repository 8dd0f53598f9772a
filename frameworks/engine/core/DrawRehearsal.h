#pragma once

namespace tesmo
{

class Director;

// Draws what the Director's next frame will show into the back buffer once, unshown, before the
// app's first tick: the GL driver then builds its shader variants for each program and state while
// the app waits for that tick, instead of in the first frame (tens of milliseconds on the software
// driver). The frame clears what it drew and draws again, so what it shows is unchanged; nothing
// else the scripts can see moves either: no clock, frame count, event, draw statistic or script
// draw handler.
class DrawRehearsal
{
public:
    // False, with nothing drawn, when the Director has no view with a surface or no scene, the
    // scene is a transition, or commands already wait in its renderer (a capture asked of the next
    // frame, a script's own).
    static bool drawNextFrame(Director& director);

    // True while drawNextFrame draws: a node whose draw runs a script's handler queues nothing.
    static bool inProgress();
};

} // namespace tesmo
