#pragma once

// Exceptions never cross Qt's own frames: every handler of the windows runs
// through Dispatch, and what escapes it is shown in an error box captioned
// with the application's name, after which the program goes on.

// Shows the exception being handled; call it only from a catch block.
void ShowException() noexcept;

template <class Handler> void Dispatch(Handler&& handler) noexcept {
    try {
        handler();
    } catch (...) {
        ShowException();
    }
}
