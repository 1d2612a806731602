#pragma once

#include <QWidget>

class Model;

// Shows this computer's key while its department approves it, and asks for the state again
// every few seconds until the approval arrives.
class Waiting final : public QWidget {
    Q_OBJECT

public:
    explicit Waiting(Model& m, QWidget* parent = nullptr);

private:
    Model& m_;
};
