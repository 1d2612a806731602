#pragma once

#include <QString>
#include <QWidget>

// The one window: "Tolvane", 760 by 700 at start and never smaller than its content allows.
// Closing it quits the application.
class Window final : public QWidget {
    Q_OBJECT

public:
    explicit Window(QWidget* content);

    // Shows the window in front, with the activation token of the launch that asked for it.
    void bringToFront(const QString& token);
};
