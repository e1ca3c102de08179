// KeyHolds: each shape in which a window system delivers a key held down is
// one hold, which acts only on the screen where it began.
#include "varenta/administration/key_holds.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

namespace varenta {
namespace {

// A row's events, in the order the window system delivers them:
//   N          a new item is shown (NewScreen)
//   yP1000     a press of key y at 1000 ms; R a release
//   ...r       flagged as auto-repeat
//   ...*       expected to act (Press or Release returns true); without
//              it, expected to be held back
// Timestamp 0 is "not known".
struct Row {
    const char* name;
    const char* events;
};

const Row kRows[] = {
    {"a tap acts, press and release", "N yP1000* yR1080*"},
    {"held from the item before: X11 repeat pairs flagged",
     "N yP1000* N yR1660r yP1660r yR1700r yP1700r yR2500"},
    {"held: repeat pairs unflagged (Qt did not see the press queued)",
     "N yP1000* N yR1660 yP1660 yR1700 yP1700 yR2500"},
    {"held: flagged and unflagged pairs mixed",
     "N yP1000* N yR1660r yP1660r yR1700 yP1700 yR1740r yP1740r yR2500"},
    {"held: presses only (detectable auto-repeat)", "N yP1000* N yP1660 yP1700 yP1740 yR2500"},
    {"held: presses only, flagged", "N yP1000* N yP1660r yP1700r yR2500"},
    {"a press seen twice (Qt's shortcut check, then the press)",
     "N yP1000* yP1000* N yP1660r yP1660r yR2500"},
    {"held: a repeat's press lost on the way", "N yP1000* N yR1660 yR1700 yP1700 yR2500"},
    {"held through several items", "N yP1000* N yR1660 yP1660 N yR1700 yP1700 N yR2500 yP2600*"},
    {"held, let go, pressed anew", "N yP1000* N yR1660 yP1660 yR2500 yP2600* yR2680*"},
    {"a switch bouncing within 20 ms is one press", "N yP1000* N yR1100 yP1115 yR1300"},
    {"pressed again 21 ms after its release", "N yP1000* N yR1100 yP1121*"},
    {"let go just before the item came up", "yP1000* yR1050* N yP1300*"},
    {"its release lost: a press 2 s later is new", "N yP1000* N yP3001*"},
    {"its release lost: a press within 2 s is not", "N yP1000* N yP2900"},
    {"another key pressed anew while one is held",
     "N yP1000* N yR1660 yP1660 nP1680* nR1750* yR1760 yP1760 yR2500"},
    {"repeats of a key never seen going down", "N yP1660r yR1700r yP1700r yR2500 yP2600*"},
    {"a release of a key never seen going down", "N yR1660 yP1660 yR2500 yP2600*"},
    {"Space acts on its release; the repeat's press after it does not",
     "N sP1000* sR1660* N sP1660 sR1700 sP1700 sR2500 sP2700* sR2760*"},
    {"timestamps not known: only the flags tell", "N yP0* N yR0r yP0r yR0 yP0*"},
};

TEST(KeyHoldsTest, ShapesOfAKeyHeldDown)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        KeyHolds holds;
        std::istringstream tokens(row.events);
        std::string token;
        while (tokens >> token) {
            SCOPED_TRACE(token);
            if (token == "N") {
                holds.NewScreen();
                continue;
            }
            ASSERT_GE(token.size(), 3u);
            const std::uint64_t key = static_cast<unsigned char>(token[0]);
            const bool press = token[1] == 'P';
            std::size_t end = 2;
            while (end < token.size() && std::isdigit(static_cast<unsigned char>(token[end])))
                ++end;
            const std::uint64_t at = std::stoull(token.substr(2, end - 2));
            const std::string flags = token.substr(end);
            const bool autoRepeat = flags.find('r') != std::string::npos;
            const bool expected = flags.find('*') != std::string::npos;
            const bool acted =
                press ? holds.Press(key, autoRepeat, at) : holds.Release(key, autoRepeat, at);
            EXPECT_EQ(acted, expected);
        }
    }
}

}  // namespace
}  // namespace varenta
