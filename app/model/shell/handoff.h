#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What one launch tells the running one: its activation token and its files. On the wire it is
// a 4-byte big-endian length, then that many bytes: the fields in UTF-8, each ended by a NUL,
// which no path or token can hold.
struct Handoff {
    QString token;
    QStringList paths;

    // The largest message read; a longer one is refused.
    static constexpr quint32 maxBytes = 16 * 1024 * 1024;

    QByteArray encode() const;
    // Reads one message from the front of `buffer`, removing it; nothing while it is incomplete.
    // `broken` is set when the bytes can never become a message.
    static std::optional<Handoff> take(QByteArray& buffer, bool& broken);
};
