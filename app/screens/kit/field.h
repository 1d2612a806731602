#pragma once

#include <QString>
#include <QWidget>

class InputBox;
class QLineEdit;

// A named single-line input: the name above, the input in its rounded box below. Its text is
// the caller's: read it with text(), follow it with `edited`, set it with setText().
class Field final : public QWidget {
    Q_OBJECT

public:
    Field(const QString& name, const QString& hint = {}, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    bool focused() const;
    QLineEdit* input() const { return input_; }
    InputBox* box() const { return box_; }

signals:
    // Every change of the text, typed or set.
    void edited(const QString& text);

private:
    QLineEdit* input_;
    InputBox* box_;
};
