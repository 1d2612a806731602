#pragma once

#include <QList>
#include <QUrl>

class Model;

// The application's delegate: it owns the one Model and passes on the files Tolvane is opened with.
class Delegate final {
public:
    // The one Model of the application, made on first use and never released.
    static Model& model();

    // Files opened with the application: the file URLs among `urls` go to the model, in order.
    static void opened(const QList<QUrl>& urls);
};
