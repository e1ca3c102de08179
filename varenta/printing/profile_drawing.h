#pragma once
// The graphic profile drawing, shared by the profile window (a 480 x 480
// picture saved as a bitmap) and the printed copy (vector drawing on a page
// of its own). Draws in the picture's pixel coordinates (profile_layout.h);
// a caller that wants another size scales the painter.
#include "varenta/core/run_state.h"

#include <QFont>

class QPainter;

namespace varenta::printing {

// Draws the profile of state's scores, sex and code type. font is the
// fixed-pitch font of the picture's texts (12 pixels high in the window).
void DrawProfile(QPainter& painter, const RunState& state, const QFont& font);

// The picture's Japanese texts, for a caller that must know every character
// it draws (the PDF's font copy): the sex label and the code line.
QString ProfileSexLabel(const RunState& state);
QString ProfileCodeLine(const RunState& state);

}  // namespace varenta::printing
