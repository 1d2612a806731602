#pragma once

#include "records.h"

#include <QString>
#include <QWidget>

#include <optional>

class Card;
class Chevron;
class Label2;
class Model;
class QVariantAnimation;
class QVBoxLayout;
class Text;

// Whether `answers` hold files of more than one folder.
bool severalFolders(const QList<Answer>& answers);

// One file of a check of several: a card with its name, a line on why, its label and a
// chevron; pressing the card opens the explanation and the buttons below it. A long list shows
// other answers on the same row as it scrolls.
class Row final : public QWidget {
    Q_OBJECT

public:
    // `severalFolders`: the check holds files of more than one folder, so each row says where
    // its file is.
    Row(Model& m, const Answer& answer, bool severalFolders, QWidget* parent = nullptr);

    // Shows another answer, open or closed at once.
    void setAnswer(const Answer& answer, bool open);

    const Answer& answer() const { return answer_; }
    bool open() const { return open_; }
    Card* card() const { return card_; }
    Chevron* chevron() const { return chevron_; }
    Text* name() const { return name_; }
    Text* line() const { return line_; }
    // The explanation and buttons while open, else nothing.
    QWidget* below() const { return below_; }

    // Whether the second line had to cut the reason short.
    bool reasonCut() const;
    // Where the file is, when the check holds files of several folders.
    std::optional<QString> folder() const;
    // The card's tooltip: the whole second line, and the folder as in `folder`.
    QString tip() const;

signals:
    // The card was pressed: the row opens or closes.
    void toggled(bool open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A press of the card: the explanation is made and revealed, or hidden and then dropped.
    void startOpening();
    void startClosing();
    // The motion's end, open or closed.
    void settleOpen();
    void settleClosed();
    // How far the explanation shows now, from 0 (closed) to 1, mid-motion or at rest.
    qreal shownPart() const;
    void animate(qreal from, qreal to);
    // Shows the chevron turned and the explanation revealed by `part`, from 0 (closed) to 1.
    void reveal(qreal part);
    // The explanation leaves the screen at once and is deleted once the event is over.
    void dropBelow();
    QWidget* makeBelow();

    Model& m_;
    Answer answer_;
    bool open_ = false;
    bool severalFolders_;
    Card* card_;
    Chevron* chevron_;
    Text* name_;
    Text* line_;
    Label2* label_;
    QWidget* below_ = nullptr;
    QVBoxLayout* stack_;
    QVariantAnimation* motion_;
};
