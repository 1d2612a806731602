#pragma once

#include <QApplication>
#include <QWidget>

#include <functional>

class Model;

// The application: the light look whatever the desktop's theme, one Tolvane per user, the one
// window around the content it is given. Closing the window stops what only reads; the
// application ends once what writes (a seal, a join, a practice change) has ended, and leaves
// no engine behind.
class Tolvane final : public QApplication {
    Q_OBJECT

public:
    // Makes the window's content for the one model.
    using Content = std::function<QWidget*(Model&)>;

    Tolvane(int& argc, char** argv);

    // The whole program: returns its exit status.
    static int run(int argc, char** argv, const Content& content);

signals:
    // The window has gone: from now on the application only finishes what writes.
    void leaving();

private:
    void leave();
};
