#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The files a launch names on its command line, as URLs: paths (relative ones taken from
// `folder`) and URLs as given. Options are skipped; after "--" every argument is a path. Paths
// and the folder are strings of path bytes (path_bytes.h), and their URLs keep those bytes.
QList<QUrl> launchFiles(const QStringList& arguments, const QString& folder);

