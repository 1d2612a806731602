#pragma once

#include "model.h"

#include <QString>

#include <functional>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// Runs the event loop until `condition` holds; false when it still does not after a minute, a
// limit that only an engine that hangs can reach.
bool eventually(const std::function<bool()>& condition);

// The answers of the check the model runs, once it has ended; nothing when it ended otherwise.
std::optional<checking::Answers> answersOf(Model& model);
// The records of the seal the model runs, once it has ended; nothing when it ended otherwise.
std::optional<QList<Sealed>> sealedOf(Model& model);
// Loads the desk again and waits until the model has written it.
void reload(Model& model);

// The value of a row of facts with this label, or nothing.
std::optional<QString> fact(const std::optional<Rows>& rows, const QString& label);
