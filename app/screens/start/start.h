#pragma once

#include <QWidget>

class Model;
class Pill;

// The first-run page: try the practice company first, or set up with a real company.
class Start final : public QWidget {
    Q_OBJECT

public:
    explicit Start(Model& m, QWidget* parent = nullptr);

    Pill* practice() const { return practice_; }

private:
    void follow();

    Model& m_;
    Pill* practice_;
};
