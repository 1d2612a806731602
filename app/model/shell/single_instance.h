#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

// One Tolvane per user: a launch either becomes the running instance, which listens for later
// launches, or hands its files to the running one. The channel lives in the user's own runtime
// folder and answers only peers of the same user.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    enum class Launch {
        first,      // this launch runs Tolvane (alone, when no private channel can be had)
        handedOff,  // the running Tolvane took the files
        unanswered  // a running Tolvane took the connection but never confirmed
    };

    explicit SingleInstance(QObject* parent = nullptr);

    // Called once, early. `paths` are absolute; `token` is the launcher's activation token.
    Launch start(const QStringList& paths, const QString& token);

    // Stops listening: a later launch becomes the running Tolvane itself.
    void stop();

    // Where the channel lives for this user, or nothing when there is no private place for it.
    static QString channelPath();

signals:
    // A later launch handed over its files (possibly none) and its activation token.
    void received(const QStringList& paths, const QString& token);

private:
    void accepted();

    QLocalServer server_;
};
