#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class Pill;

// The large dashed card that invites people to drop files on the window or to choose them.
// Its button is pressed by the Open key (Ctrl+O here) whenever the card is shown, unless the
// page holds that key itself. The card is not a drop target itself: the whole window is.
class DropPanel final : public QWidget {
    Q_OBJECT

public:
    enum class OpenKey { card, page };

    DropPanel(const QString& title, const QString& words, const QString& button,
              std::function<void()> action, OpenKey key = OpenKey::card, QWidget* parent = nullptr);

    Pill* button() const { return button_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Pill* button_;
};
