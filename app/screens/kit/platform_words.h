#pragma once

#include <QString>

// The words that name the desktop's own things. Every screen takes them from here, so that the
// texts say "Mac" and "Show in Finder" on macOS and "computer" and "Show in folder" elsewhere,
// and every other word stays the same on all of them.
namespace PlatformWords {

// What this machine is called, as in "this Mac".
const QString& computer();
// The button that shows a file in the file manager.
const QString& showFile();

}  // namespace PlatformWords
