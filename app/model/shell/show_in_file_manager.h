#pragma once

#include <QString>

#include <functional>

// Shows the folder that holds `path` with the file selected; when no file manager takes the
// request, opens the folder instead, and runs `failed` when that does not open either. Returns
// at once.
void showInFileManager(const QString& path, std::function<void()> failed);
