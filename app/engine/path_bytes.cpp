/*
 * Converts file names between raw bytes and strings, giving each byte that is not part of
 * well-formed UTF-8 a code unit of its own, escapeBase plus the byte. fromBytes and toBytes are
 * the two directions; toUrl and fromUrl build on them, so that a URL carries the percent-encoded
 * bytes of the name. No state is kept between calls.
 */
#include "path_bytes.h"

#include <algorithm>

namespace paths {
namespace {

constexpr char16_t escapeBase = 0xDC00;

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the byte there starts none:
// no overlong forms, no surrogates, nothing past U+10FFFF.
qsizetype sequenceAt(QByteArrayView bytes, qsizetype at) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    const qsizetype left = bytes.size() - at;
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return left >= 2 && continuation(byte(at + 1)) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !continuation(byte(at + 1)) || !continuation(byte(at + 2))) {
            return 0;
        }
        const unsigned char second = byte(at + 1);
        // ED A0 80 would decode to the surrogate U+D800, so it yields 0 here and its three bytes
        // are escaped one by one.
        return (lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ? 0 : 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !continuation(byte(at + 1)) || !continuation(byte(at + 2)) || !continuation(byte(at + 3))) {
            return 0;
        }
        const unsigned char second = byte(at + 1);
        return (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F) ? 0 : 4;
    }
    return 0;
}

}  // namespace

QString fromBytes(QByteArrayView bytes) {
    QString path;
    path.reserve(bytes.size());
    qsizetype run = 0;  // the start of the well-formed bytes not yet added
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype length = sequenceAt(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        // Bytes 61 FF 62 become a, U+DCFF, b: the run before the bad byte is decoded in one piece,
        // and the next run starts after it.
        path += QString::fromUtf8(bytes.sliced(run, at - run));
        path += QChar(char16_t(escapeBase + static_cast<unsigned char>(bytes[at])));
        run = ++at;
    }
    if (run == 0) {
        return QString::fromUtf8(bytes);
    }
    path += QString::fromUtf8(bytes.sliced(run));
    return path;
}

QByteArray toBytes(QStringView path) {
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype run = 0;
    for (qsizetype at = 0; at < path.size(); ++at) {
        const char16_t unit = path[at].unicode();
        // A pair is skipped whole, since its second half can look like an escape: U+1F480 is D83D
        // DC80.
        if (QChar::isHighSurrogate(unit) && at + 1 < path.size() && path[at + 1].isLowSurrogate()) {
            ++at;
        } else if (unit >= escapeBase + 0x80 && unit <= escapeBase + 0xFF) {
            bytes += path.sliced(run, at - run).toUtf8();
            bytes += char(unit - escapeBase);
            run = at + 1;
        }
    }
    bytes += path.sliced(run).toUtf8();
    return bytes;
}

QUrl toUrl(const QString& path) {
    // The low half of a pair may match too; such a path just takes the longer way below, where
    // toBytes keeps pairs whole.
    const bool text = std::none_of(path.cbegin(), path.cend(), [](QChar c) {
        return c.unicode() >= escapeBase + 0x80 && c.unicode() <= escapeBase + 0xFF;
    });
    if (text) {
        return QUrl::fromLocalFile(path);
    }
    // Every byte but those a path may hold as they are is percent-encoded, as Qt would.
    return QUrl::fromEncoded("file://" + toBytes(path).toPercentEncoding("/!$&'()*+,;=:@"), QUrl::StrictMode);
}

QString fromUrl(const QUrl& url) {
    // Percent-decoding comes first, so %FF reaches fromBytes as the byte FF and becomes U+DCFF.
    return fromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

}  // namespace paths
