#pragma once

#include <QWidget>

class Model;
class Trouble2;

// What the window shows while this computer cannot be asked for its state: the sentence, and
// a way to ask again.
class TroublePage final : public QWidget {
    Q_OBJECT

public:
    explicit TroublePage(Model& m, QWidget* parent = nullptr);

private:
    Model& m_;
    Trouble2* words_;
};
