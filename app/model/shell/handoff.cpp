/*
 * Packs a launch's token and paths into one length-prefixed message and unpacks it again. `take`
 * may be called on the same growing buffer: it leaves a partial message alone, and cuts off a
 * whole one so that any bytes behind it stay for the next call.
 */
#include "handoff.h"

#include "path_bytes.h"

#include <QtEndian>

QByteArray Handoff::encode() const {
    QByteArray body = token.toUtf8() + '\0';
    for (const QString& path : paths) {
        body += paths::toBytes(path) + '\0';
    }
    QByteArray message(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), message.data());
    return message + body;
}

std::optional<Handoff> Handoff::take(QByteArray& buffer, bool& broken) {
    broken = false;
    if (buffer.size() < 4) {
        return std::nullopt;
    }
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    // Judged from the header alone, so an oversized message is refused before its body arrives.
    if (length > maxBytes || length == 0) {
        broken = true;
        return std::nullopt;
    }
    if (quint32(buffer.size() - 4) < length) {
        return std::nullopt;
    }
    const QByteArray body = buffer.mid(4, length);
    buffer.remove(0, 4 + length);
    if (!body.endsWith('\0')) {
        broken = true;
        return std::nullopt;
    }
    // The final NUL is cut first, or split would add an empty path at the end. A body of one NUL
    // still gives one empty field, the token.
    QList<QByteArray> fields = body.chopped(1).split('\0');
    Handoff handoff;
    handoff.token = QString::fromUtf8(fields.takeFirst());
    for (const QByteArray& field : fields) {
        handoff.paths.append(paths::fromBytes(field));
    }
    return handoff;
}
