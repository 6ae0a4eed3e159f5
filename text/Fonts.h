#pragma once

// The forms name the Windows fonts they were designed with; this maps those
// names onto fonts a Debian desktop has. Call before a form is built; calling
// again does nothing.
void SubstituteWindowsFonts();
