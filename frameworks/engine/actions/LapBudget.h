#pragma once

namespace tesmo
{

// Bounds the laps that repeats finish in one step of an action, on this thread. A repeat whose
// laps take no time (instant actions, or a duration far below the frame's) would finish all of
// them in one frame, a billion calls for a count a script chose; past kLapsPerStep the laps left
// wait for the next step, none lost, so the total stays exact. The outermost budget opened (a
// step of an interval action, or a repeat updated directly) is the one all repeats inside share.
class LapBudget
{
public:
    // Enough for any burst a game means (a hundred bullets at once), small enough for a frame.
    static constexpr unsigned int kLapsPerStep = 10000;

    // Opens a budget of kLapsPerStep laps unless one is open already.
    LapBudget();
    ~LapBudget();
    LapBudget(const LapBudget&) = delete;
    LapBudget& operator=(const LapBudget&) = delete;

    // Takes one lap; false once the budget is spent, when the lap must wait for the next step.
    static bool takeLap();

    // Tells whether a lap was refused since it was made: the call it watched left laps owed,
    // so the work it began is not finished yet.
    class Watch
    {
    public:
        Watch() : _refusalsBefore(t_refusals) {}
        bool lapsOwed() const { return t_refusals != _refusalsBefore; }

    private:
        unsigned long _refusalsBefore;
    };

private:
    static thread_local bool t_open;
    static thread_local unsigned int t_lapsLeft;
    static thread_local unsigned long t_refusals;
    bool _opened;
};

} // namespace tesmo
