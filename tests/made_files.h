#pragma once

#include <QByteArray>
#include <QImage>
#include <QStringList>

// Files a person might have made: a one-page PDF of text lines and a PNG picture, written here
// so that the tests depend on nothing but Qt.
QByteArray onePagePdf(const QStringList& lines);
// `quality` as Qt takes it: 0 compresses most, 100 not at all, -1 as usual.
QByteArray png(const QImage& picture, int quality = -1);
