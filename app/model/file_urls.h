#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

// The paths of the URLs among `urls` that name a file on this computer, in order: file URLs
// with no host (or "localhost") and an absolute path. A file URL of another host would name a
// different file here, so it is left out with every other URL. Paths keep their bytes.
QStringList localPaths(const QList<QUrl>& urls);
