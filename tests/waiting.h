#pragma once

#include "fake_engine.h"
#include "model.h"

#include <QString>

#include <optional>

// Runs the event loop until `condition` holds; false when it still does not after a minute.
using fake::eventually;

// The answers of the check the model runs, once it has ended; nothing when it ended otherwise.
std::optional<checking::Answers> answersOf(Model& model);
// The records of the seal the model runs, once it has ended; nothing when it ended otherwise.
std::optional<QList<Sealed>> sealedOf(Model& model);
// Loads the desk again and waits until the model has written it.
void reload(Model& model);

// The value of a row of facts with this label, or nothing.
std::optional<QString> fact(const std::optional<Rows>& rows, const QString& label);
std::optional<QString> fact(const Boxed<Rows>& rows, const QString& label);
