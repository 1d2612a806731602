#pragma once

#include <QWidget>

class Model;

// The company setup page: reads a pasted setup line, shows what it would do, and joins.
class Join final : public QWidget {
    Q_OBJECT

public:
    explicit Join(Model& m, QWidget* parent = nullptr);

private:
    Model& m_;
};
