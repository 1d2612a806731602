#pragma once

#include <QString>
#include <QWidget>

class Words;

// The red box that shows a sentence about what went wrong, unchanged.
class Trouble2 final : public QWidget {
    Q_OBJECT

public:
    explicit Trouble2(const QString& words, QWidget* parent = nullptr);

    void setWords(const QString& words);
    Words* words() const { return words_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Words* words_;
};
