#pragma once

#include "desktop.h"

#include <QStringList>

// The desktop around the model, recording what it was asked to open or show.
struct RecordingDesktop final : Desktop {
    QStringList opened;
    QStringList shown;

    void openFile(const QString& path) override { opened << path; }
    void showFile(const QString& path, std::function<void()>) override { shown << path; }
    std::optional<QList<QUrl>> chooseFiles(bool, const QString&) override { return std::nullopt; }
};
