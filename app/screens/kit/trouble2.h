#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class Words;

// The red box that shows a sentence about what went wrong, unchanged.
class Trouble2 final : public QWidget {
    Q_OBJECT

public:
    explicit Trouble2(const QString& words, QWidget* parent = nullptr);

    // A box that takes no room until what `sayer` gives is called.
    static Trouble2* later();

    void setWords(const QString& words);
    // Shows the box with the words it is given, for something that went wrong after the page
    // was shown; does nothing once the box is gone.
    std::function<void(const QString&)> sayer();
    Words* words() const { return words_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Words* words_;
};
