#pragma once

#include <functional>

namespace calyra {

// What a desktop service may ask of the main window.
struct WindowActions
{
    // Brings the window to the front, out of minimised state.
    std::function<void()> raise;
    // Ends the run as closing the window would.
    std::function<void()> quit;
};

} // namespace calyra
