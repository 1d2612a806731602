#pragma once

#include "desktop.h"

// The desktop Tolvane runs on: default applications, the file manager and the open panel.
class SystemDesktop final : public Desktop {
public:
    void openFile(const QString& path) override;
    void showFile(const QString& path, std::function<void()> failed) override;
    std::optional<QList<QUrl>> chooseFiles(bool folders, const QString& confirm) override;
};
