#pragma once

#include <QWidget>

class Heading;
class Model;
class Pill;
class QTimer;
class Text;
class Trouble2;

// Shows this computer's key while its department approves it, and asks for the state again
// every few seconds, for as long as it is on screen, until the approval arrives.
class Waiting final : public QWidget {
    Q_OBJECT

public:
    explicit Waiting(Model& m, QWidget* parent = nullptr);

    Text* key() const { return key_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();
    void copyKey();
    void look();

    Model& m_;
    // Each time the page is shown it watches anew; a load that returns after the page was
    // hidden belongs to an earlier watch and starts no further wait.
    int watches_ = 0;
    QTimer* wait_;

    Heading* heading_;
    Text* key_;
    Trouble2* note_;
    Pill* copy_;
};
