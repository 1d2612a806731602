#pragma once

#include <QMargins>
#include <QWidget>

// The white rounded box behind an input, outlined `brand` 2 wide while the input has keyboard
// focus and `line2` 1 wide otherwise. Field puts a line edit in it; a multi-line editor can
// sit in one too.
class InputBox final : public QWidget {
    Q_OBJECT

public:
    InputBox(QWidget* input, QMargins padding, QWidget* parent = nullptr);

    QWidget* input() const { return input_; }
    bool focused() const { return focused_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* input_;
    bool focused_ = false;
};
