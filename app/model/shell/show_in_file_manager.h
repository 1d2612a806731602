#pragma once

#include <QString>

// Shows the folder that holds `path` with the file selected; when no file manager takes the
// request, opens the folder instead. Returns at once.
void showInFileManager(const QString& path);
