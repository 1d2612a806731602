#pragma once

#include <QWidget>

// A line one point high across the width it is given, in `line`.
class Rule final : public QWidget {
    Q_OBJECT

public:
    explicit Rule(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
