#pragma once

#include "call.h"
#include "failure.h"
#include "records.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The application's only door to the engine. Every operation starts its own engine process on a
// worker thread and hands its outcome to `done` on the thread of `receiver` (the main thread).
// `done` is not called when `receiver` is gone. The returned Call cancels the operation: its
// engine is terminated at once and `done` receives Cancelled.
namespace Core {

// Where the engine is: the bundle's root plus "Contents/Helpers/corvellseal".
const QString& program();

// The generic sentence, used whenever the engine gave no usable answer.
const Trouble& nothing();
// The sentence for a line of the engine's longer than the application takes in: most often the
// file list of a very large check.
const Trouble& tooLong();
// The sentence for files too many to hand to the engine at once.
const Trouble& tooManyFiles();

template <class T>
using Done = std::function<void(Result<T>)>;

Call state(QObject* receiver, Done<Desk> done);
Call practice(bool on, QObject* receiver, Done<Desk> done);
Call plan(const QString& line, QObject* receiver, Done<Plan> done);
Call join(const QString& line, const QString& department, QObject* receiver, Done<Desk> done);

struct Checked {
    QList<Answer> answers;
    QString summary;
};

// `progress` gets (answers accepted so far, files in the engine's list), each report posted to
// the receiver's thread as its own call, in order and always before `done`.
using Progress = std::function<void(int done, int total)>;

Call check(const QStringList& files, Progress progress, QObject* receiver, Done<Checked> done);
Call seal(const QStringList& files, const std::optional<QString>& what, const QString& madeFor,
          const QString& madeBy, QObject* receiver, Done<QList<Sealed>> done);

}  // namespace Core
