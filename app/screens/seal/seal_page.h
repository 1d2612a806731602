#pragma once

#include <QWidget>

class Model;

// The page of the seal tab: one of six states, chosen from the desk and the model's sealing state.
class SealPage final : public QWidget {
    Q_OBJECT

public:
    explicit SealPage(Model& m, QWidget* parent = nullptr);

private:
    Model& m_;
};
