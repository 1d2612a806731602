#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class Pill;
class Text;

// The progress card: a title, a bar and, when there is a way to stop, a "Stop" button. Without
// a known fraction the bar shows a steady short stub.
class Busy final : public QWidget {
    Q_OBJECT

public:
    Busy(const QString& words, std::optional<qreal> part = std::nullopt,
         std::function<void()> stop = {}, QWidget* parent = nullptr);

    void setWords(const QString& words);
    void setPart(std::optional<qreal> part);
    Text* words() const { return words_; }
    // The filled width of the bar, in points.
    qreal fill() const;
    qreal track() const;
    QWidget* bar() const;
    Pill* stop() const { return stop_; }

private:
    class Bar;
    Text* words_;
    Bar* bar_;
    Pill* stop_ = nullptr;
};
