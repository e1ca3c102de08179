#include "key_holds.h"

namespace varenta {

bool KeyHolds::Press(std::uint64_t key, bool autoRepeat, std::uint64_t timestamp)
{
    Hold& hold = holds_[key];
    bool continues = autoRepeat;
    if (hold.down) {
        // The same press seen again, or a repeat without releases; a new
        // press only when the key's release was lost long ago.
        const bool lost = timestamp != 0 && hold.lastSeen != 0 && timestamp > hold.lastSeen &&
                          timestamp - hold.lastSeen > kLostReleaseMs;
        continues = autoRepeat || !lost;
    } else if (hold.releasePending) {
        // The press half of a repeat pair, or a bounce.
        continues = autoRepeat || (timestamp != 0 && hold.releasedAt != 0 &&
                                   timestamp >= hold.releasedAt &&
                                   timestamp - hold.releasedAt <= kRepeatPairMs);
    } else if (autoRepeat) {
        // Repeats of a key that went down before anything here saw it.
        hold.stale = true;
    }
    if (!continues)
        hold.stale = false;
    hold.down = true;
    hold.releasePending = false;
    if (timestamp != 0)
        hold.lastSeen = timestamp;
    return !hold.stale;
}

bool KeyHolds::Release(std::uint64_t key, bool autoRepeat, std::uint64_t timestamp)
{
    const auto [found, added] = holds_.try_emplace(key);
    Hold& hold = found->second;
    if (added) {
        // Its press never came here: the key went down before anything
        // here saw it, or its press was lost on the way.
        hold.stale = true;
    }
    if (timestamp != 0)
        hold.lastSeen = timestamp;
    if (!autoRepeat && (hold.down || hold.releasePending || added)) {
        // A release after a release: the press between them was lost (Qt
        // drops the key events that come while its focus window is blocked
        // by a modal one, as when the item form is shown anew), so the key
        // was down until now.
        hold.down = false;
        hold.releasePending = true;
        hold.releasedAt = timestamp;
    }
    return !hold.stale;
}

void KeyHolds::NewScreen()
{
    for (auto& [key, hold] : holds_)
        if (hold.down || hold.releasePending)
            hold.stale = true;
}

}  // namespace varenta
