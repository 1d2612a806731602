#pragma once

#include <QWidget>

class Model;
class QVBoxLayout;
class SealForm;

// The page of the seal tab: one of six states, chosen from the desk and the model's sealing
// state, and redrawn whenever either changes.
class SealPage final : public QWidget {
    Q_OBJECT

public:
    explicit SealPage(Model& m, QWidget* parent = nullptr);

private:
    void follow();
    void replace(QWidget* content);
    QWidget* cannotSeal();
    QWidget* ready();
    QWidget* busy();
    QWidget* trouble(const QString& words);

    Model& m_;
    QVBoxLayout* stack_;
    QWidget* content_ = nullptr;
    SealForm* form_ = nullptr;
};
