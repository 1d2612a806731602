#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// What the model asks of the desktop around it. The shell gives the real one; tests give a fake
// that records calls and answers the open panel without showing it.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Open the file with its default application; the reply is not looked at.
    virtual void openFile(const QString& path) = 0;
    // Show the folder that holds the file, with the file selected. `failed` runs, perhaps later,
    // when neither a file manager answered nor the folder could be opened.
    virtual void showFile(const QString& path, std::function<void()> failed) = 0;
    // Run the open panel modally: several items, files always, folders only when `folders`.
    // Gives the chosen URLs, or nothing when the user cancels.
    virtual std::optional<QList<QUrl>> chooseFiles(bool folders, const QString& confirm) = 0;
};
