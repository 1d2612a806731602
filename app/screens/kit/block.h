#pragma once

#include <QString>
#include <QWidget>

class Words;

// A short text on a shaded rounded block, as wide as its text.
class Block final : public QWidget {
    Q_OBJECT

public:
    explicit Block(const QString& text, QWidget* parent = nullptr);

    Words* words() const { return words_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Words* words_;
};
