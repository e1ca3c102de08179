#pragma once
// Which keys are held down, and since when: the keyboard as the item form
// needs it, so that a key answers an item only with a press that began
// while that item was on screen.
//
// Fed with every key event of the program's windows as the window system
// delivers it (a press may be seen twice: once as Qt's shortcut check, once
// as the press itself). A key held down comes in one of these shapes, all
// taken as one hold:
//   - X11 auto-repeat as pairs: a release and a press with the same
//     timestamp, flagged as auto-repeat when Qt saw the press already
//     queued, unflagged when it did not;
//   - detectable auto-repeat (XKB) and Wayland: presses only, flagged or
//     not, then one release;
//   - a key switch that bounces: a release and a press within a few
//     milliseconds.
// A release not followed at once by a press of the same key ends the hold.
// Events may be lost on the way (Qt drops those that come while its focus
// window is blocked by a modal one, as in the moment an item form is shown
// anew): a second release without a press between them moves the end of
// the hold to the later one, and a key that stays "down" without any event
// for a long time lost its release, so its next unflagged press is a new
// one.
//
// Plain C++ without Qt; timestamps are the window system's milliseconds, 0
// when unknown (then only the auto-repeat flags tell).
#include <cstdint>
#include <map>

namespace varenta {

class KeyHolds {
public:
    // A release and a press of one key at most this far apart are one hold.
    static constexpr std::uint64_t kRepeatPairMs = 20;
    // A key down with no event for longer than this lost its release.
    static constexpr std::uint64_t kLostReleaseMs = 2000;

    // A press of `key` (any number naming a physical key). True when the
    // hold it belongs to began after the last NewScreen(): the press may act.
    bool Press(std::uint64_t key, bool autoRepeat, std::uint64_t timestamp);

    // A release of `key`. True when the hold it ends began after the last
    // NewScreen() (a release may act, as Space does on a button); false for
    // a key not seen going down.
    bool Release(std::uint64_t key, bool autoRepeat, std::uint64_t timestamp);

    // Something new is on screen: every key down now, or released with no
    // press since (its release may be half of a repeat pair), was pressed
    // before it and may not act on it until pressed anew.
    void NewScreen();

private:
    struct Hold {
        bool down = false;
        bool releasePending = false;  // released; a press at once continues the hold
        bool stale = false;           // began before the last NewScreen()
        std::uint64_t releasedAt = 0;
        std::uint64_t lastSeen = 0;
    };
    std::map<std::uint64_t, Hold> holds_;
};

}  // namespace varenta
