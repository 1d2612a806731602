#pragma once

// What the kit's own widgets tell assistive technologies: a text is static text or a heading,
// named by what it says. Installed once, by the first kit widget made.
namespace Access {
void install();
}
