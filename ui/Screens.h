#pragma once

class QWidget;

// Moves a window, and if need be shrinks it, so that all of it, its frame
// included, lies on the screen it is on: a designed position can lie partly
// off a small screen or one with a high scale factor.
void KeepOnScreen(QWidget* window);
