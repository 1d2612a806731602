/*
 * Passes each desktop request on to Qt's URL opener, `showInFileManager` or `OpenPanel`.
 */
#include "system_desktop.h"

#include "open_panel.h"
#include "path_bytes.h"
#include "show_in_file_manager.h"

#include <QApplication>
#include <QDesktopServices>

void SystemDesktop::openFile(const QString& path) {
    QDesktopServices::openUrl(paths::toUrl(path));
}

void SystemDesktop::showFile(const QString& path, std::function<void()> failed) {
    showInFileManager(path, std::move(failed));
}

std::optional<QList<QUrl>> SystemDesktop::chooseFiles(bool folders, const QString& confirm) {
    // With no active window the parent is null, and the panel stands on its own.
    return OpenPanel::run(folders, confirm, QApplication::activeWindow());
}
