#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUrl>

// A file name on Linux is bytes, not text. Paths travel through the application as strings in
// which the bytes that are not UTF-8 each stand as a lone surrogate, U+DC80 to U+DCFF (as the
// engine writes them in its answers), so that every path comes back to the very bytes it was.
// Every door a path comes in or goes out by uses these: the command line, drops and the open
// panel, the hand-over to the window already open, the engine's arguments, opening and showing.
namespace paths {

QString fromBytes(QByteArrayView bytes);
QByteArray toBytes(QStringView path);

// The file URL of a path, its bytes percent-encoded as they are.
QUrl toUrl(const QString& path);
// The path of a local file URL, byte for byte.
QString fromUrl(const QUrl& url);

}  // namespace paths
