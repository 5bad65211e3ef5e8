// MessageBoxFont: the font the video library's X11 message box draws in, measured as the box will
// load it, so that a box's text is fitted to the lines the box really takes.
#pragma once

#include "MessageBoxText.h"

#include <string>
#include <vector>

namespace vsm {

// What the box's font makes of `lines` (the tallest) and of `buttons`, and whether a window
// manager runs on the display (which frames the box); an unmeasured MessageBoxMetrics (a line
// height of 0) and false where the display is not an X11 one, the font cannot be had, or the
// measuring does not answer within a few seconds. `frame` is left 0.
struct MeasuredMessageBox {
    MessageBoxMetrics metrics;
    bool windowManager = false;
};
MeasuredMessageBox MeasureMessageBoxFont(const std::vector<std::string>& lines,
                                         const std::vector<std::string>& buttons);

} // namespace vsm
