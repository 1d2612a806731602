#pragma once

#include <QWidget>

class Model;
class QVBoxLayout;
class SealForm;

namespace sealing {
struct Busy;
struct Done;
struct Form;
struct Ready;
struct Trouble;
}  // namespace sealing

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
    // One for each of the model's sealing states, each putting its content on the page.
    void present(const sealing::Ready&);
    void present(const sealing::Form& state);
    void present(const sealing::Busy&);
    void present(const sealing::Trouble& state);
    void present(const sealing::Done& state);

    Model& m_;
    QVBoxLayout* stack_;
    QWidget* content_ = nullptr;
    SealForm* form_ = nullptr;
};
